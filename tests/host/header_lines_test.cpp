// Whether an input is a beatmap by its header line: the helper's answer
// (zembra_has_format_header, the owned result's flag) on hand-made inputs,
// files that are no maps at all, and against the engine itself, whose
// format version moves exactly when the helper finds a header line with a
// number.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>

#include "header_lines.h"
#include "support/guarded_buffer.h"
#include "zembra_host.hpp"

namespace {

const zembra::Engine& engine() {
    static const zembra::Engine loaded = zembra::Engine::load(ZEMBRA_ENGINE_PATH);
    return loaded;
}

bool helper_finds_header(std::string_view text) {
    const zembra_test::GuardedBuffer buf(text);
    return zembra_has_format_header(buf.data(), buf.size()) == 1;
}

TEST(FormatHeader, FoundOnlyOnAHeaderLineBeforeTheFirstSection) {
    const struct {
        const char* why;
        std::string text;
        bool found;
    } cases[] = {
        {"the usual first line", "osu file format v14\n\n[General]\nMode: 0\n", true},
        {"after a byte-order mark", "\xEF\xBB\xBFosu file format v14\r\n", true},
        {"anywhere on its line, after blank lines, without a terminator", "\n\r\n \t\nxx osu file format v128 yy",
         true},
        {"without a number after it", "osu file format v\n[HitObjects]\n", true},
        {"a section header with a leading blank is an ordinary line", " [General]\nosu file format v3\n", true},
        {"empty", "", false},
        {"text without it", "just some notes\nabout a song\n", false},
        {"as a comment", "// osu file format v14\n[General]\n", false},
        {"after the first section header", "[General]\nosu file format v14\n", false},
        {"after an empty section header", "[]\nosu file format v14\n", false},
        {"in other letter case", "Osu File Format v14\n", false},
        {"cut by a line end", "osu file\rformat v14\n", false},
        {"without the v", "osu file format 14\n", false},
        {"a byte-order mark not at the start is text", "x\n\xEF\xBB\xBF[General]\n", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(helper_finds_header(c.text), c.found) << c.why;
        EXPECT_EQ(engine().parse_bytes(c.text).has_format_header(), c.found) << c.why << " (owned result)";
    }
    EXPECT_EQ(zembra_has_format_header(nullptr, 0), 0);
}

TEST(FormatHeader, FilesThatAreNoMaps) {
    std::mt19937_64 rng(3);
    std::string noise(1 << 20, '\0');
    for (char& c : noise) c = static_cast<char>(rng());
    EXPECT_FALSE(helper_finds_header(noise));
    EXPECT_FALSE(engine().parse_bytes(noise).has_format_header());
#if !defined(_WIN32)
    const zembra::Result null_device = engine().parse_file("/dev/null");
    EXPECT_FALSE(null_device.has_format_header());
    EXPECT_EQ(null_device->FormatVersion, 14) << "the engine parses it all the same, with the defaults";
#endif
    EXPECT_TRUE(engine().parse_file(ZEMBRA_SOURCE_DIR "/examples/example_map.txt").has_format_header());
}

// The engine writes FormatVersion from a header line with a number and
// leaves the caller's value otherwise: on random texts made of the pieces
// that matter, the helper's reading of the header lines must agree with it
// line for line.
TEST(FormatHeader, TheHelperReadsTheHeaderLinesAsTheEngineDoes) {
    static const char* const kPieces[] = {
        "osu file format v", "14", "-3", "+99999999999", "x", " ", "\t", "\n", "\r", "\r\n", "//",
        "/", "[General]", "[", "]", "[x] ", "\xEF\xBB\xBF", "osu file format v2147483648", "o"};
    constexpr int32_t kSentinel = INT32_MIN + 7;
    const zembra::SectionMask no_section = 0;
    std::mt19937_64 rng(19);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const size_t pieces = rng() % 12;
        for (size_t i = 0; i < pieces; ++i) text += kPieces[rng() % (sizeof kPieces / sizeof kPieces[0])];
        const zembra_test::GuardedBuffer buf(text);

        zembra::Record record;
        record.prepare();
        record.map().FormatVersion = kSentinel;
        const zembra::StrView input{buf.data(), buf.size()};
        engine().interface_record()->parse(&input, &record.map(), &no_section);

        const char* begin = buf.data();
        if (text.rfind("\xEF\xBB\xBF", 0) == 0) begin += 3;
        const zembra_host::HeaderLines h = zembra_host::read_header_lines(begin, buf.end());
        const std::string what = zembra_test::printable(text);
        EXPECT_EQ(record.map().FormatVersion != kSentinel, h.has_version) << what;
        if (h.has_version) {
            EXPECT_EQ(record.map().FormatVersion, h.version) << what;
        }
        EXPECT_TRUE(h.has_format_header || !h.has_version) << what;
        EXPECT_EQ(zembra_has_format_header(buf.data(), buf.size()), h.has_format_header ? 1 : 0) << what;
    }
}

}  // namespace
