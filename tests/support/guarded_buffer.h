// Test inputs that end exactly at the edge of readable memory: the last byte
// of the input is the last byte of a readable page, and the page after it is
// PROT_NONE. Any read at or past the end faults at once.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace zembra_test {

class GuardedBuffer {
public:
    explicit GuardedBuffer(std::string_view bytes) { assign(bytes); }
    GuardedBuffer() = default;
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;
    ~GuardedBuffer() { release(); }

    void assign(std::string_view bytes) {
        release();
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        const size_t data_pages = (bytes.size() + page - 1) / page + 1;
        map_size_ = (data_pages + 1) * page;
        void* m = mmap(nullptr, map_size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED) std::abort();
        map_ = static_cast<char*>(m);
        char* guard = map_ + data_pages * page;
        if (mprotect(guard, page, PROT_NONE) != 0) std::abort();
        data_ = guard - bytes.size();
        if (!bytes.empty()) std::memcpy(data_, bytes.data(), bytes.size());
        size_ = bytes.size();
        // The input is only read by the engine: make that a hardware fact.
        if (mprotect(map_, data_pages * page, PROT_READ) != 0) std::abort();
    }

    const char* data() const { return data_; }
    const char* end() const { return data_ + size_; }
    size_t size() const { return size_; }
    std::string_view view() const { return {data_, size_}; }

private:
    void release() {
        if (map_ != nullptr) munmap(map_, map_size_);
        map_ = nullptr;
    }

    char* map_ = nullptr;
    size_t map_size_ = 0;
    char* data_ = nullptr;
    size_t size_ = 0;
};

}  // namespace zembra_test
