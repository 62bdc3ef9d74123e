// The helper's one-line error messages, written into the caller's buffer.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

#include "zembra_host.h"

namespace zembra_host {

inline ZembraStatus report(ZembraStatus status, const std::string& message, char* buffer, size_t size) {
    if (buffer != nullptr && size != 0) {
        const size_t n = message.size() < size - 1 ? message.size() : size - 1;
        std::memcpy(buffer, message.data(), n);
        buffer[n] = '\0';
    }
    return status;
}

}  // namespace zembra_host
