// zembra_write_json: the JSON form of a record (host/json/json_form.h) into
// one buffer from malloc, for hosts and bindings that print or compare what
// zembra-dump prints.
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "host_error.h"
#include "json/json_form.h"
#include "zembra_host.h"

namespace {

using zembra_host::quoted;
using zembra_host::report;

// The JSON grows in a malloc'd buffer, block by block from the writer, so
// that it is never held twice and the caller frees it with zembra_free. A
// write fails only when memory runs out.
class MallocSink final : public zembra_json::JsonSink {
public:
    ~MallocSink() { std::free(data_); }

    bool write(const char* data, size_t size) override {
        if (size + 1 > capacity_ - size_) {  // room for the bytes and the final NUL
            // A small document fits at its first block exactly; a large one
            // doubles its room.
            size_t capacity = capacity_ == 0 ? size + 1 : capacity_;
            while (capacity - size_ < size + 1) {
                if (capacity > SIZE_MAX / 2) return false;
                capacity *= 2;
            }
            void* grown = std::realloc(data_, capacity);
            if (grown == nullptr) return false;
            data_ = static_cast<char*>(grown);
            capacity_ = capacity;
        }
        std::memcpy(data_ + size_, data, size);
        size_ += size;
        data_[size_] = '\0';
        return true;
    }

    // Hands the buffer over: the caller owns it from here.
    char* release(uint64_t* size) {
        char* data = data_;
        *size = size_;
        data_ = nullptr;
        size_ = capacity_ = 0;
        return data;
    }

private:
    char* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

ZembraStatus out_of_memory(const char* path, uint64_t path_size, char* error, size_t error_size) {
    try {
        if (path == nullptr) return report(ZEMBRA_ERROR_MEMORY, "out of memory writing the JSON", error, error_size);
        return report(ZEMBRA_ERROR_MEMORY,
                      "out of memory writing the JSON of " + quoted(std::string(path, static_cast<size_t>(path_size))),
                      error, error_size);
    } catch (const std::bad_alloc&) {
        return report(ZEMBRA_ERROR_MEMORY, std::string(), error, error_size);
    }
}

}  // namespace

extern "C" ZembraStatus zembra_write_json(const ZembraBeatmap* map, int header_found, const char* path,
                                          uint64_t path_size, uint32_t flags, char** json, uint64_t* json_size,
                                          char* error, size_t error_size) {
    if (json != nullptr) *json = nullptr;
    if (json_size != nullptr) *json_size = 0;
    if (map == nullptr || json == nullptr || json_size == nullptr || (path == nullptr && path_size != 0)) {
        return report(ZEMBRA_ERROR_ARGUMENT, "null argument", error, error_size);
    }
    if ((flags & ~ZEMBRA_JSON_ONE_LINE) != 0) return report(ZEMBRA_ERROR_ARGUMENT, "unknown flags", error, error_size);
    if (path_size > SIZE_MAX / 2) return report(ZEMBRA_ERROR_ARGUMENT, "path too long", error, error_size);

    MallocSink sink;
    bool written = false;
    try {
        std::string block;
        zembra_json::JsonWriter w(block, (flags & ZEMBRA_JSON_ONE_LINE) != 0 ? zembra_json::JsonLayout::one_line
                                                                             : zembra_json::JsonLayout::indented,
                                  &sink);
        const std::string_view shown(path != nullptr ? path : "", static_cast<size_t>(path_size));
        written = zembra_json::write_beatmap_document(w, *map, header_found != 0, path != nullptr ? &shown : nullptr);
    } catch (const std::bad_alloc&) {
        written = false;
    }
    if (!written) return out_of_memory(path, path_size, error, error_size);
    *json = sink.release(json_size);
    return ZEMBRA_OK;
}
