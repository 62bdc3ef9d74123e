// One line of progress on a terminal, redrawn in place with '\r': files and
// bytes done of the total, MB/s and the time left; on a terminal too narrow
// for that, files and the time left, never reaching the last column.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>

namespace zembra_dump {

// Whether the stream is a terminal (isatty, or _isatty on Windows).
bool is_terminal(std::FILE* stream);

class ProgressLine {
public:
    // With a null `terminal` every call does nothing.
    ProgressLine(std::FILE* terminal, uint64_t total_files, uint64_t total_bytes);
    ~ProgressLine() { clear(); }

    // Redraws, though not before half a second has passed since the start
    // (a short batch shows nothing) nor more than four times a second.
    void update(uint64_t files_done, uint64_t bytes_done);

    // Erases the line, if one is drawn, so that other text can take its place.
    void clear();

private:
    using Clock = std::chrono::steady_clock;

    std::FILE* terminal_;
    uint64_t total_files_;
    uint64_t total_bytes_;
    Clock::time_point start_;
    Clock::time_point last_draw_;
    int drawn_width_ = 0;
};

}  // namespace zembra_dump
