// What a batch prints per file: a JSON Lines record or a row of the summary
// table, and an error record or row for a file that could not be read.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "batch_stats.h"

namespace zembra_dump {

// The table's header line, then one row per file: the figures in columns of
// fixed width (the "header" column: yes when the file has the format's
// header line), the path last (so a long path cannot break the columns).
// Paths and messages are made safe for a terminal (terminal_text.h).
std::string summary_header();
void append_summary_row(std::string& text, std::string_view path, const FileFigures& figures);
void append_summary_error_row(std::string& text, std::string_view path, std::string_view error);

// {"path":"...","error":"..."} and a newline, the path members as in a
// record (with "path_bytes" for a path that is not valid UTF-8).
void append_error_record(std::string& text, std::string_view path, std::string_view error);

// Writes all of `text`; false if the stream refused any of it.
bool write_text(std::FILE* out, std::string_view text);

// After a failed write to stdout: a closed pipe ends the tool quietly (the
// reader has all it wanted); any other failure is reported on stderr.
void report_output_error(int error_number);

}  // namespace zembra_dump
