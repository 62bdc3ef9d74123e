// Text from files and file names in the tools' human-readable output: the
// text rule's decoding, every control character escaped, and the block
// writer that takes text of any length with checked writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "terminal_text.h"

namespace {

TEST(TerminalText, ControlCharactersNeverReachTheTerminal) {
    const std::string fffd = "\xEF\xBF\xBD";
    const struct {
        std::string_view text;
        std::string shown;
        const char* reason;
    } cases[] = {
        {"Title [Hard] by me", "Title [Hard] by me", "plain text as it is"},
        {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC", "valid UTF-8 as it is"},
        {"\x1b]0;pwned\x07\x1b[2J\x1b[31m", "\\x1b]0;pwned\\x07\\x1b[2J\\x1b[31m", "retitle, clear, colour"},
        {std::string_view("a\0b", 3), "a\\0b", "NUL no longer cuts the text"},
        {"row\nsplit\r\tx", "row\\nsplit\\r\\tx", "newline, return, tab"},
        {"del\x7f", "del\\x7f", "DEL"},
        {"\xC2\x9B" "2J", "\\u009b2J", "a C1 control (CSI) as its code point"},
        {"x\xFFy\xE2\x82", "x" + fffd + "y" + fffd, "ill-formed sequences: one U+FFFD each"},
        {"C:\\maps\\a.txt", "C:\\maps\\a.txt", "a backslash is left alone"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zembra_tools::terminal_text(c.text), c.shown) << c.reason;
    }
}

std::string written(const std::string& text) {
    std::FILE* f = std::tmpfile();
    EXPECT_NE(f, nullptr);
    {
        zembra_tools::TerminalWriter w(f);
        w.plain("<");
        w.text(text);
        w.plain(">");
        EXPECT_TRUE(w.flush());
    }
    std::rewind(f);
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
}

// Text longer than a block is written in pieces; no piece boundary may split
// a character or change how an ill-formed sequence reads.
TEST(TerminalText, LongTextIsWrittenWholeAcrossBlocks) {
    const std::string pieces[] = {"\xE2\x82\xAC", "\xE2\x82", "\x80\x80\x80\x80\x80", "\x1b", "a"};
    for (const std::string& piece : pieces) {
        for (size_t lead = 0; lead < 4; ++lead) {
            std::string text(lead, 'x');
            while (text.size() < 200000) text += piece;
            std::string expected = "<";
            zembra_tools::append_terminal_text(expected, text);
            expected += '>';
            EXPECT_EQ(written(text), expected)
                << "piece " << zembra_tools::terminal_text(piece) << ", lead " << lead;
        }
    }
}

#if !defined(_WIN32)
TEST(TerminalText, AFailedWriteIsReported) {
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    zembra_tools::TerminalWriter w(full);
    w.text(std::string(300000, 't'));
    EXPECT_FALSE(w.flush());
    std::fclose(full);
}
#endif

}  // namespace
