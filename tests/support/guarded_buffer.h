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

#if defined(_WIN32)
class GuardedBuffer {
public:
    explicit GuardedBuffer(std::string_view bytes) { assign(bytes); }
    GuardedBuffer() = default;
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;
    ~GuardedBuffer() { release(); }

    // Windows: one allocation of the data pages and a PAGE_NOACCESS guard
    // page, kept while the page count stays the same; the data pages are
    // made writable for the copy and read-only again after it.
    void assign(std::string_view bytes) {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        const size_t page = static_cast<size_t>(info.dwPageSize);
        const size_t data_pages = (bytes.size() + page - 1) / page + 1;
        if (map_ == nullptr || data_pages != data_pages_) remap(data_pages, page);
        const size_t data_size = data_pages * page;
        DWORD old = 0;
        if (!VirtualProtect(map_, data_size, PAGE_READWRITE, &old)) std::abort();
        data_ = map_ + data_size - bytes.size();
        if (!bytes.empty()) std::memcpy(data_, bytes.data(), bytes.size());
        size_ = bytes.size();
        if (!VirtualProtect(map_, data_size, PAGE_READONLY, &old)) std::abort();
    }

    const char* data() const { return data_; }
    const char* end() const { return data_ + size_; }
    size_t size() const { return size_; }
    std::string_view view() const { return {data_, size_}; }

private:
    void remap(size_t data_pages, size_t page) {
        release();
        void* m = VirtualAlloc(nullptr, (data_pages + 1) * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        if (m == nullptr) std::abort();
        map_ = static_cast<char*>(m);
        DWORD old = 0;
        if (!VirtualProtect(map_ + data_pages * page, page, PAGE_NOACCESS, &old)) std::abort();
        data_pages_ = data_pages;
    }

    void release() {
        if (map_ != nullptr) VirtualFree(map_, 0, MEM_RELEASE);
        map_ = nullptr;
    }

    char* map_ = nullptr;
    size_t data_pages_ = 0;
    char* data_ = nullptr;
    size_t size_ = 0;
};
#else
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
#endif

}  // namespace zembra_test
