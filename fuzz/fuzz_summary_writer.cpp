// Fuzz target: zembra-dump's human-readable output, the one-file summary and
// the rows of the --summary table (error rows too), with any bytes in the
// record's text members and in the path. Whatever the bytes, the output is
// valid UTF-8 and holds no control character but the newline that ends each
// line (no C1 control either), the summary has its fixed number of lines and
// a row is one line.
//
// Layout: fuzz/text_case.h (the path is the row's path, the title the error
// row's message).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "batch_output.h"
#include "beatmap_summary.h"
#include "fuzz_require.h"
#include "text_case.h"
#include "utf8_text.h"

namespace {

constexpr size_t kSummaryLines = 14;

// Valid UTF-8 with no control character (C0, DEL, C1) but '\n'; returns the
// number of lines.
size_t check_terminal_safe(std::string_view text) {
    REQUIRE(zembra_json::is_valid_utf8(text));
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    size_t lines = 0;
    for (size_t i = 0; i < text.size();) {
        const zembra_json::Utf8Unit unit = zembra_json::read_utf8(s + i, text.size() - i);
        const uint32_t cp = unit.code_point;
        if (cp == '\n') {
            ++lines;
        } else {
            REQUIRE(cp >= 0x20 && !(cp >= 0x7F && cp <= 0x9F));
        }
        i += unit.size;
    }
    REQUIRE(!text.empty() && text.back() == '\n');
    return lines;
}

std::string summary_of(const zembra_fuzz::TextCase& c) {
    std::FILE* f = std::tmpfile();
    REQUIRE(f != nullptr);
    REQUIRE(zembra_tools::write_beatmap_summary(f, c.map, (c.flags & 4) != 0));
    std::rewind(f);
    std::string out;
    char buf[1 << 14];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const zembra_fuzz::TextCase c = zembra_fuzz::read_text_case(data, size);
    REQUIRE(check_terminal_safe(summary_of(c)) == kSummaryLines);

    zembra_dump::FileFigures figures;
    figures.format_header = (c.flags & 4) != 0;
    figures.objects = c.flags;
    std::string row;
    zembra_dump::append_summary_row(row, c.path, figures);
    REQUIRE(check_terminal_safe(row) == 1);

    const std::string_view message(c.map.Title.data ? c.map.Title.data : "", c.map.Title.size);
    std::string error_row;
    zembra_dump::append_summary_error_row(error_row, c.path, message);
    REQUIRE(check_terminal_safe(error_row) == 1);
    return 0;
}
