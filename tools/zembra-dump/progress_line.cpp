#include "progress_line.h"

#include <cinttypes>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace zembra_dump {

namespace {

constexpr auto kFirstDraw = std::chrono::milliseconds(500);
constexpr auto kRedrawInterval = std::chrono::milliseconds(250);

// "1:05" or "2:03:04".
void format_duration(char* buf, size_t size, double seconds) {
    const auto s = static_cast<uint64_t>(seconds + 0.5);
    if (s >= 3600) {
        std::snprintf(buf, size, "%" PRIu64 ":%02u:%02u", s / 3600, static_cast<unsigned>(s / 60 % 60),
                      static_cast<unsigned>(s % 60));
    } else {
        std::snprintf(buf, size, "%u:%02u", static_cast<unsigned>(s / 60), static_cast<unsigned>(s % 60));
    }
}

// Columns of the terminal behind `stream`, asked at each redraw so that a
// resized window is followed; 80 when it cannot say.
int terminal_columns(std::FILE* stream) {
#if defined(_WIN32)
    CONSOLE_SCREEN_BUFFER_INFO info;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    if (GetConsoleScreenBufferInfo(handle, &info)) return info.srWindow.Right - info.srWindow.Left + 1;
#else
    winsize size{};
    if (ioctl(fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
#endif
    return 80;
}

}  // namespace

bool is_terminal(std::FILE* stream) {
#if defined(_WIN32)
    return _isatty(_fileno(stream)) != 0;
#else
    return isatty(fileno(stream)) != 0;
#endif
}

ProgressLine::ProgressLine(std::FILE* terminal, uint64_t total_files, uint64_t total_bytes)
    : terminal_(terminal), total_files_(total_files), total_bytes_(total_bytes), start_(Clock::now()), last_draw_(start_) {}

void ProgressLine::update(uint64_t files_done, uint64_t bytes_done) {
    if (terminal_ == nullptr) return;
    const Clock::time_point now = Clock::now();
    if (now - start_ < kFirstDraw || now - last_draw_ < kRedrawInterval) return;
    last_draw_ = now;

    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double rate = static_cast<double>(bytes_done) / 1e6 / seconds;
    // The time left from the bytes still to read, or from the files when the
    // sizes are unknown (standard input, pipes).
    double fraction = 0;
    if (total_bytes_ > 0) {
        fraction = static_cast<double>(bytes_done) / static_cast<double>(total_bytes_);
    } else if (total_files_ > 0) {
        fraction = static_cast<double>(files_done) / static_cast<double>(total_files_);
    }
    char left[32] = "?";
    if (fraction > 0 && fraction <= 1) format_duration(left, sizeof left, seconds / fraction - seconds);

    char line[160];
    int width = std::snprintf(line, sizeof line,
                              "%" PRIu64 "/%" PRIu64 " files, %.1f/%.1f MB, %.1f MB/s, %s left", files_done,
                              total_files_, static_cast<double>(bytes_done) / 1e6,
                              static_cast<double>(total_bytes_) / 1e6, rate, left);
    if (width < 0) return;
    if (width >= static_cast<int>(sizeof line)) width = static_cast<int>(sizeof line) - 1;
    // One column short of the terminal's width: a line that reached the last
    // column would wrap on some terminals, and '\r' would then redraw only
    // its second row, leaving the first behind. A narrow terminal gets the
    // short form, cut if need be.
    const int room = terminal_columns(terminal_) - 1;
    if (room < 1) return;
    if (width > room) {
        width = std::snprintf(line, sizeof line, "%" PRIu64 "/%" PRIu64 " files, %s left", files_done,
                              total_files_, left);
        if (width < 0) return;
        if (width >= static_cast<int>(sizeof line)) width = static_cast<int>(sizeof line) - 1;
    }
    if (width > room) width = room;
    if (drawn_width_ > room) drawn_width_ = room;
    line[width] = '\0';
    // Pads over what a longer previous line left on screen.
    std::fprintf(terminal_, "\r%s%*s", line, drawn_width_ > width ? drawn_width_ - width : 0, "");
    std::fflush(terminal_);
    if (width > drawn_width_) drawn_width_ = width;
}

void ProgressLine::clear() {
    if (terminal_ == nullptr || drawn_width_ == 0) return;
    const int room = terminal_columns(terminal_) - 1;
    std::fprintf(terminal_, "\r%*s\r", drawn_width_ < room ? drawn_width_ : room, "");
    std::fflush(terminal_);
    drawn_width_ = 0;
}

}  // namespace zembra_dump
