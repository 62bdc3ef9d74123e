// The helper's one-line error messages, written into the caller's buffer.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

#include "zembra_host.h"

namespace zembra_host {

// A path or a system's message as the helper quotes it in a message: whole
// up to kQuotedLimit bytes, else "..." and its last bytes (where the file
// name is), starting on a whole UTF-8 character. So every message fits in
// ZEMBRA_ERROR_SIZE bytes however long the paths are.
inline constexpr size_t kQuotedLimit = 256;
inline std::string quoted(const std::string& text) {
    if (text.size() <= kQuotedLimit) return text;
    size_t from = text.size() - (kQuotedLimit - 3);
    while (from < text.size() && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80) ++from;
    return "..." + text.substr(from);
}

inline ZembraStatus report(ZembraStatus status, const std::string& message, char* buffer, size_t size) {
    if (buffer != nullptr && size != 0) {
        const size_t n = message.size() < size - 1 ? message.size() : size - 1;
        std::memcpy(buffer, message.data(), n);
        buffer[n] = '\0';
    }
    return status;
}

}  // namespace zembra_host
