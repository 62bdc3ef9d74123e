/*
 * Builds the text a batch prints for each file and handles its way to the stream. The row and
 * record functions only append to the caller's string, so they can run away from the printing
 * thread; write_text does the output, and report_output_error takes the errno its caller saved
 * after a failure.
 */
#include "batch_output.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>

#include "json_writer.h"
#include "terminal_text.h"

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#endif

namespace zembra_dump {

namespace {

// These widths are repeated with numeric conversions in append_summary_row; change both together
// or the figures drift from their headings.
constexpr const char* kRowFormat = "%7s %6s %4s %9s %8s %7s %6s %8s %7s  ";

}  // namespace

std::string summary_header() {
    char buf[128];
    std::snprintf(buf, sizeof buf, kRowFormat, "version", "header", "mode", "objects", "sliders", "timing",
                  "breaks", "rejected", "skipped");
    return std::string(buf) + "path\n";
}

void append_summary_row(std::string& text, std::string_view path, const FileFigures& f) {
    // Large enough for the widest figures: 11 characters for each 32-bit number and 20 for each
    // 64-bit one, with the gaps, stay under 160.
    char buf[192];
    std::snprintf(buf, sizeof buf,
                  "%7" PRId32 " %6s %4" PRId32 " %9" PRIu64 " %8" PRIu64 " %7" PRIu64 " %6" PRIu64 " %8" PRIu64
                  " %7" PRIu64 "  ",
                  f.format_version, f.format_header ? "yes" : "no", f.mode, f.objects, f.slider_records,
                  f.timing_points, f.breaks, f.rejected_lines, f.skipped_lines);
    text += buf;
    zembra_tools::append_terminal_text(text, path);
    text += '\n';
}

void append_summary_error_row(std::string& text, std::string_view path, std::string_view error) {
    char buf[128];
    std::snprintf(buf, sizeof buf, kRowFormat, "-", "-", "-", "-", "-", "-", "-", "-", "-");
    text += buf;
    zembra_tools::append_terminal_text(text, path);
    text += "  error: ";
    zembra_tools::append_terminal_text(text, error);
    text += '\n';
}

void append_error_record(std::string& text, std::string_view path, std::string_view error) {
    zembra_json::JsonWriter w(text, zembra_json::JsonLayout::one_line);
    w.begin_object();
    w.path_members(path);
    w.member("error", error);
    w.end_object();
    w.finish();
}

bool write_text(std::FILE* out, std::string_view text) {
    // With an element size of 1, fwrite returns bytes, so a partial write shows as a smaller
    // count. Empty text counts as success.
    return std::fwrite(text.data(), 1, text.size(), out) == text.size();
}

void report_output_error(int error_number) {
    if (error_number == EPIPE) return;
#if defined(_WIN32)
    // The C runtime reports a write to a pipe whose reader has gone as
    // EINVAL as often as EPIPE.
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdout)));
    if (error_number == EINVAL && GetFileType(handle) == FILE_TYPE_PIPE) return;
#endif
    // An errno of 0 means the failed call left no cause; EIO then stands in, so the message does
    // not describe a success.
    std::fprintf(stderr, "zembra-dump: cannot write the output: %s\n",
                 std::strerror(error_number != 0 ? error_number : EIO));
}

}  // namespace zembra_dump
