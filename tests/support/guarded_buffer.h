// Test inputs that end exactly at the edge of readable memory: the last byte
// of the input is the last byte of a readable page, and the page after it is
// inaccessible. Any read at or past the end faults at once.
#pragma once

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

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
        const size_t page = page_size();
        const size_t data_pages = (bytes.size() + page - 1) / page + 1;
        map_size_ = (data_pages + 1) * page;
        map_ = static_cast<char*>(map_pages(map_size_));
        char* guard = map_ + data_pages * page;
        protect(guard, page, Access::none);
        data_ = guard - bytes.size();
        if (!bytes.empty()) std::memcpy(data_, bytes.data(), bytes.size());
        size_ = bytes.size();
        // The input is only read by the engine: make that a hardware fact.
        protect(map_, data_pages * page, Access::read);
    }

    const char* data() const { return data_; }
    const char* end() const { return data_ + size_; }
    size_t size() const { return size_; }
    std::string_view view() const { return {data_, size_}; }

private:
    enum class Access { none, read };

#if defined(_WIN32)
    static size_t page_size() {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        return static_cast<size_t>(info.dwPageSize);
    }
    static void* map_pages(size_t n) {
        void* m = VirtualAlloc(nullptr, n, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        if (m == nullptr) std::abort();
        return m;
    }
    static void protect(char* at, size_t n, Access access) {
        DWORD old = 0;
        if (!VirtualProtect(at, n, access == Access::none ? PAGE_NOACCESS : PAGE_READONLY, &old)) std::abort();
    }
    void release() {
        if (map_ != nullptr) VirtualFree(map_, 0, MEM_RELEASE);
        map_ = nullptr;
    }
#else
    static size_t page_size() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }
    static void* map_pages(size_t n) {
        void* m = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED) std::abort();
        return m;
    }
    static void protect(char* at, size_t n, Access access) {
        if (mprotect(at, n, access == Access::none ? PROT_NONE : PROT_READ) != 0) std::abort();
    }
    void release() {
        if (map_ != nullptr) munmap(map_, map_size_);
        map_ = nullptr;
    }
#endif

    char* map_ = nullptr;
    size_t map_size_ = 0;
    char* data_ = nullptr;
    size_t size_ = 0;
};

}  // namespace zembra_test
