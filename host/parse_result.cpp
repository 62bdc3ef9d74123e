// One call from a file or a byte range to an owned result: the input bytes,
// the record and its arrays, in two blocks freed together.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <sys/stat.h>

#include "host_error.h"
#include "zembra_host.h"

// Both parse entry points fill a heap-allocated result with their own copy of the input, then pass
// it to one shared routine that sizes the arrays from those bytes, allocates them, attaches them
// to the record and runs the engine. That order is fixed, since each step uses what the one before
// it left in the result. The accessors hand out pointers and views into the result, so they hold
// only until zembra_result_free.
struct ZembraResult {
    zembra::Beatmap map;
    ZembraCapacities capacities;
    char* input = nullptr;  // malloc'd; may be null for an empty input
    uint64_t input_size = 0;
    void* arrays = nullptr;  // malloc'd, every array in one block
};

namespace {

using zembra_host::report;

// Also takes a half-built result: the pointers start null and std::free ignores null, so the
// failure paths can call this at any stage.
void free_result(ZembraResult* r) {
    if (r == nullptr) return;
    std::free(r->input);
    std::free(r->arrays);
    delete r;
}

// The block is not cleared: the engine writes every element it counts, and
// pages that no element reaches are never touched, so a generous capacity
// costs address space, not memory.
bool allocate_arrays(ZembraResult* r) {
    const uint64_t bytes = zembra_capacity_bytes(&r->capacities);
    // Keeps the addition below from wrapping to a tiny allocation, and the cast from cutting the
    // count short where size_t has 32 bits.
    if (bytes > SIZE_MAX - 8) return false;
    // The extra 8 bytes keep the request above zero: malloc(0) may return null, which would read
    // as out of memory.
    r->arrays = std::malloc(static_cast<size_t>(bytes) + 8);
    if (r->arrays == nullptr) return false;
    zembra_attach_arrays(&r->map, &r->capacities, r->arrays);
    return true;
}

// Takes ownership of r: it is either handed out through *result or freed here, so callers return
// the status without cleaning up.
ZembraStatus parse_owned_input(const ZembraEngine* engine, ZembraResult* r, zembra::SectionMask sections,
                               ZembraResult** result, char* error, size_t error_size) {
    zembra_size_arrays(r->input, r->input_size, sections, &r->capacities);
    zembra_set_defaults(&r->map);
    if (!allocate_arrays(r)) {
        free_result(r);
        return report(ZEMBRA_ERROR_MEMORY, "out of memory for the arrays", error, error_size);
    }
    const zembra::StrView input{r->input, r->input_size};
    zembra_engine_interface(engine)->parse(&input, &r->map, &sections);
    *result = r;
    return ZEMBRA_OK;
}

// Reads the whole stream: one read of the size the file reports, then more
// only if it has grown in the meantime (or is a pipe).
bool read_stream(std::FILE* f, char** data, uint64_t* size) {
    uint64_t capacity = 0;
#if defined(_WIN32)
    struct _stat64 st;
    if (_fstat64(_fileno(f), &st) == 0 && (st.st_mode & _S_IFREG) && st.st_size > 0) {
        // One byte more than the file holds lets the first read come up short and end the loop: a
        // 1000-byte file gets room for 1001, fread returns 1000, and no second read is needed.
        capacity = static_cast<uint64_t>(st.st_size) + 1;
    }
#else
    struct stat st;
    if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        capacity = static_cast<uint64_t>(st.st_size) + 1;
    }
#endif
    // Pipes, empty files and files that report no size start with 64 KiB.
    if (capacity == 0) capacity = 1 << 16;
    char* buf = nullptr;
    uint64_t used = 0;
    for (;;) {
        if (capacity > SIZE_MAX) {
            std::free(buf);
            return false;
        }
        char* grown = static_cast<char*>(std::realloc(buf, static_cast<size_t>(capacity)));
        // A failed realloc leaves the old block allocated, so it is freed here.
        if (grown == nullptr) {
            std::free(buf);
            return false;
        }
        buf = grown;
        used += std::fread(buf + used, 1, static_cast<size_t>(capacity - used), f);
        // A full buffer may mean more data. If a pipe delivers exactly 65536 bytes, the room
        // doubles, the next fread returns 0 and the loop ends.
        if (used < capacity) break;  // end of file or an error, told apart by the caller
        capacity *= 2;
    }
    *data = buf;
    *size = used;
    return true;
}

}  // namespace

extern "C" ZembraStatus zembra_read_file(const char* path, char** data, uint64_t* size, char* error,
                                         size_t error_size) {
    if (path == nullptr || data == nullptr || size == nullptr) {
        return report(ZEMBRA_ERROR_ARGUMENT, "null argument", error, error_size);
    }
    *data = nullptr;
    *size = 0;
    const bool from_stdin = std::strcmp(path, "-") == 0;
    std::FILE* f = from_stdin ? stdin : std::fopen(path, "rb");
    if (f == nullptr) {
        return report(ZEMBRA_ERROR_IO, std::string("cannot open ") + path + ": " + std::strerror(errno), error,
                      error_size);
    }
    // Cleared so that an error number left by an earlier call is not reported as the cause of a
    // read failure.
    errno = 0;
    const bool read = read_stream(f, data, size);
    // Saved before fclose and free, which may change errno.
    const int saved_errno = errno;
    const bool failed = !read || std::ferror(f) != 0;
    if (!from_stdin) std::fclose(f);
    if (!failed) return ZEMBRA_OK;
    // After a stream error this holds the partial data; after a failed allocation it is still
    // null.
    std::free(*data);
    *data = nullptr;
    *size = 0;
    if (!read) return report(ZEMBRA_ERROR_MEMORY, std::string("out of memory reading ") + path, error, error_size);
    return report(ZEMBRA_ERROR_IO,
                  std::string("cannot read ") + path + ": " + std::strerror(saved_errno ? saved_errno : EIO), error,
                  error_size);
}

extern "C" void zembra_free(void* data) { std::free(data); }

extern "C" ZembraStatus zembra_parse_file(const ZembraEngine* engine, const char* path, zembra::SectionMask sections,
                                          ZembraResult** result, char* error, size_t error_size) {
    if (engine == nullptr || path == nullptr || result == nullptr) {
        return report(ZEMBRA_ERROR_ARGUMENT, "null argument", error, error_size);
    }
    *result = nullptr;
    ZembraResult* r = new (std::nothrow) ZembraResult;
    if (r == nullptr) return report(ZEMBRA_ERROR_MEMORY, "out of memory", error, error_size);
    // Reads straight into the result's fields, so free_result covers the buffer from here on.
    const ZembraStatus status = zembra_read_file(path, &r->input, &r->input_size, error, error_size);
    if (status != ZEMBRA_OK) {
        free_result(r);
        return status;
    }
    return parse_owned_input(engine, r, sections, result, error, error_size);
}

extern "C" ZembraStatus zembra_parse_bytes(const ZembraEngine* engine, const char* data, uint64_t size,
                                           zembra::SectionMask sections, ZembraResult** result, char* error,
                                           size_t error_size) {
    if (engine == nullptr || result == nullptr || (data == nullptr && size != 0)) {
        return report(ZEMBRA_ERROR_ARGUMENT, "null argument", error, error_size);
    }
    *result = nullptr;
    // Leaves room for the extra byte below and rejects sizes that size_t cannot hold.
    if (size > SIZE_MAX - 1) return report(ZEMBRA_ERROR_ARGUMENT, "input too large", error, error_size);
    ZembraResult* r = new (std::nothrow) ZembraResult;
    if (r == nullptr) return report(ZEMBRA_ERROR_MEMORY, "out of memory", error, error_size);
    r->input = static_cast<char*>(std::malloc(static_cast<size_t>(size) + 1));
    if (r->input == nullptr) {
        free_result(r);
        return report(ZEMBRA_ERROR_MEMORY, "out of memory for the input", error, error_size);
    }
    // An empty input may come with a null data pointer, which memcpy must not be given even for
    // zero bytes.
    if (size != 0) std::memcpy(r->input, data, static_cast<size_t>(size));
    r->input_size = size;
    return parse_owned_input(engine, r, sections, result, error, error_size);
}

extern "C" const zembra::Beatmap* zembra_result_beatmap(const ZembraResult* result) { return &result->map; }

extern "C" zembra::StrView zembra_result_input(const ZembraResult* result) {
    return zembra::StrView{result->input, result->input_size};
}

extern "C" const ZembraCapacities* zembra_result_capacities(const ZembraResult* result) {
    return &result->capacities;
}

extern "C" void zembra_result_free(ZembraResult* result) { free_result(result); }
