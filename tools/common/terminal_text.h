// Text from files and file names made safe for a terminal, as the tools'
// human-readable output shows it (docs/tools.md, "Text and file names"):
// read under the text rule (one U+FFFD per maximal ill-formed UTF-8
// subsequence), with every control character escaped so that none reaches
// the terminal: NUL as \0, tab, newline and carriage return as \t, \n, \r,
// the other C0 controls and DEL as \xHH (ESC is \x1b), the C1 controls
// (U+0080 to U+009F) as \u0080 to \u009f. Everything else, the backslash
// included, is written as it is: this form is for reading; the JSON keeps
// the exact text.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace zembra_tools {

void append_terminal_text(std::string& out, std::string_view text);
std::string terminal_text(std::string_view text);

// Human-readable output written in blocks with checked writes, so that text
// of any length (past INT_MAX bytes too) is written whole or the failure is
// known.
class TerminalWriter {
public:
    explicit TerminalWriter(std::FILE* out) : out_(out) {}
    ~TerminalWriter() { flush(); }
    TerminalWriter(const TerminalWriter&) = delete;
    TerminalWriter& operator=(const TerminalWriter&) = delete;

    // Text of the program's own, written as it is.
    void plain(std::string_view text);
    // Text from a file or a file name, made safe as above.
    void text(std::string_view text);

    // Writes out what is held; false if any write so far failed.
    bool flush();

private:
    void drain_if_full();

    std::FILE* out_;
    std::string buffer_;
    bool ok_ = true;
};

}  // namespace zembra_tools
