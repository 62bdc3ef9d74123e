// Test inputs that end exactly at the edge of readable memory: the last byte
// of the input is the last byte of a readable page, and the page after it is
// PROT_NONE. Any read at or past the end faults at once.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace zembra_test {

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

}  // namespace zembra_test

namespace zembra_test {

// `before`, then one PROT_NONE page, then `after`, with a guard page after
// that too: one input whose middle cannot be read. A parse that must stop
// before the hole (the early stop of the section walk) proves it by not
// faulting; one that walks on faults in the hole.
class HoledBuffer {
public:
    HoledBuffer(std::string_view before, std::string_view after) {
        page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        const size_t before_pages = (before.size() + page_ - 1) / page_ + 1;
        const size_t after_pages = (after.size() + page_ - 1) / page_ + 1;
        map_size_ = (before_pages + 1 + after_pages + 1) * page_;
        void* m = mmap(nullptr, map_size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED) std::abort();
        map_ = static_cast<char*>(m);
        char* hole = map_ + before_pages * page_;
        data_ = hole - before.size();
        if (!before.empty()) std::memcpy(data_, before.data(), before.size());
        if (!after.empty()) std::memcpy(hole + page_, after.data(), after.size());
        size_ = before.size() + page_ + after.size();
        if (mprotect(hole, page_, PROT_NONE) != 0) std::abort();
        if (mprotect(hole + page_ + after_pages * page_, page_, PROT_NONE) != 0) std::abort();
    }
    HoledBuffer(const HoledBuffer&) = delete;
    HoledBuffer& operator=(const HoledBuffer&) = delete;
    ~HoledBuffer() { munmap(map_, map_size_); }

    std::string_view view() const { return {data_, size_}; }

private:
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
