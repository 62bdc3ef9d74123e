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
#include <string>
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

    // The engine sees the bytes through a read-only view of a memory file
    // whose next page is PROT_NONE; the test writes them through a second,
    // writable view of the same file. Refilling a buffer of the same page
    // count therefore costs no system call (the sweeps assign tens of
    // thousands of short inputs).
    void assign(std::string_view bytes) {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        const size_t data_pages = (bytes.size() + page - 1) / page + 1;
        if (view_ == nullptr || data_pages != data_pages_) remap(data_pages, page);
        const size_t offset = data_pages * page - bytes.size();
        if (!bytes.empty()) std::memcpy(writer_ + offset, bytes.data(), bytes.size());
        data_ = view_ + offset;
        size_ = bytes.size();
    }

    const char* data() const { return data_; }
    const char* end() const { return data_ + size_; }
    size_t size() const { return size_; }
    std::string_view view() const { return {data_, size_}; }

private:
    void remap(size_t data_pages, size_t page) {
        release();
        const size_t data_size = data_pages * page;
        const int fd = memfd_create("guarded-input", MFD_CLOEXEC);
        if (fd < 0 || ftruncate(fd, static_cast<off_t>(data_size)) != 0) std::abort();
        void* w = mmap(nullptr, data_size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        // Reserve the data pages and the guard page as PROT_NONE, then put
        // the read-only view of the file over the data pages.
        void* v = mmap(nullptr, data_size + page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (w == MAP_FAILED || v == MAP_FAILED) std::abort();
        if (mmap(v, data_size, PROT_READ, MAP_SHARED | MAP_FIXED, fd, 0) == MAP_FAILED) std::abort();
        close(fd);
        writer_ = static_cast<char*>(w);
        view_ = static_cast<char*>(v);
        data_pages_ = data_pages;
        page_ = page;
    }

    void release() {
        if (view_ != nullptr) {
            munmap(writer_, data_pages_ * page_);
            munmap(view_, (data_pages_ + 1) * page_);
        }
        view_ = writer_ = nullptr;
    }

    char* view_ = nullptr;
    char* writer_ = nullptr;
    size_t data_pages_ = 0;
    size_t page_ = 0;
    char* data_ = nullptr;
    size_t size_ = 0;
};
#endif

}  // namespace zembra_test

namespace zembra_test {

// `before`, then one PROT_NONE page, then `after`, with a guard page after
// that too: one input whose middle cannot be read. A parse that must stop
// before the hole (the early stop of the section walk) proves it by not
// faulting; one that walks on faults in the hole.
class HoledBuffer {
public:
    HoledBuffer(std::string_view before, std::string_view after) {
#if defined(_WIN32)
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        page_ = static_cast<size_t>(info.dwPageSize);
#else
        page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
#endif
        const size_t before_pages = (before.size() + page_ - 1) / page_ + 1;
        const size_t after_pages = (after.size() + page_ - 1) / page_ + 1;
        map_size_ = (before_pages + 1 + after_pages + 1) * page_;
#if defined(_WIN32)
        void* m = VirtualAlloc(nullptr, map_size_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        if (m == nullptr) std::abort();
#else
        void* m = mmap(nullptr, map_size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED) std::abort();
#endif
        map_ = static_cast<char*>(m);
        char* hole = map_ + before_pages * page_;
        data_ = hole - before.size();
        if (!before.empty()) std::memcpy(data_, before.data(), before.size());
        if (!after.empty()) std::memcpy(hole + page_, after.data(), after.size());
        size_ = before.size() + page_ + after.size();
        no_access(hole);
        no_access(hole + page_ + after_pages * page_);
    }
    HoledBuffer(const HoledBuffer&) = delete;
    HoledBuffer& operator=(const HoledBuffer&) = delete;
#if defined(_WIN32)
    ~HoledBuffer() { VirtualFree(map_, 0, MEM_RELEASE); }
#else
    ~HoledBuffer() { munmap(map_, map_size_); }
#endif

    std::string_view view() const { return {data_, size_}; }

private:
    void no_access(char* at) const {
#if defined(_WIN32)
        DWORD old = 0;
        if (!VirtualProtect(at, page_, PAGE_NOACCESS, &old)) std::abort();
#else
        if (mprotect(at, page_, PROT_NONE) != 0) std::abort();
#endif
    }

    size_t page_ = 0;
    char* map_ = nullptr;
    size_t map_size_ = 0;
    char* data_ = nullptr;
    size_t size_ = 0;
};

// The bytes of s with control and non-ASCII bytes as \xNN, for messages.
inline std::string printable(std::string_view s) {
    static const char kHex[] = "0123456789abcdef";
    std::string r;
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F && u != '\\') {
            r += c;
        } else {
            r += "\\x";
            r += kHex[u >> 4];
            r += kHex[u & 15];
        }
    }
    return r;
}

}  // namespace zembra_test
