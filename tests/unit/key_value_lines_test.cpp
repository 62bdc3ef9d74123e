// Key-value lines: Unicode trimming, splitting at the first colon, dispatch
// through a key table, the section walk, and named enumeration values.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "section_run.h"
#include "sections/key_value_lines.h"
#include "sections/section_readers.h"
#include "support/guarded_buffer.h"

namespace zembra {
namespace {

using zembra_test::GuardedBuffer;
using zembra_test::SectionRun;

// Every character with the White_Space property, in UTF-8.
const std::vector<std::string> kWhiteSpace = {
    "\x09", "\x0A", "\x0B", "\x0C", "\x0D", " ",
    "\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80",
    "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84",
    "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89",
    "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F",
    "\xE3\x80\x80",
};

struct Trimmed {
    // A copy, because the buffer the view points into is gone once trim returns.
    std::string text;
    ptrdiff_t offset;  // of the result's first byte in the input
};

// trim_space over the whole of `text`, placed at the very end of readable
// memory so that a look past the view faults.
Trimmed trim(const std::string& text) {
    GuardedBuffer buf(text);
    const StrView v = trim_space({buf.data(), buf.size()});
    // The result must be a window into the input, empty or not; the offset below is only
    // meaningful if it is.
    EXPECT_TRUE(v.data >= buf.data() && v.data + v.size <= buf.end());
    return {std::string(v.data, v.size), v.data - buf.data()};
}

TEST(TrimSpace, EveryWhiteSpaceCharacterAtBothEndsAndInside) {
    for (const std::string& ws : kWhiteSpace) {
        // The character is printed in a readable form, since raw white space would be invisible in
        // a failure message.
        SCOPED_TRACE(testing::PrintToString(ws));
        EXPECT_EQ(trim(ws + "a" + ws).text, "a") << "one at each end";
        EXPECT_EQ(trim(ws + ws + "ab" + ws + ws).text, "ab") << "runs at each end";
        EXPECT_EQ(trim("a" + ws + "b").text, "a" + ws + "b") << "inside stays";
        EXPECT_EQ(trim(ws + "\xC2\xA0" + "x" + "\xE3\x80\x80" + ws).text, "x")
            << "mixed with other white space";
        const Trimmed only = trim(ws + ws);
        EXPECT_EQ(only.text, "") << "white space alone";
        // The front trim runs first and eats everything, so the empty result sits at the end of
        // the input. For the three-byte E3 80 80 given twice, that is offset 6, not 0.
        EXPECT_EQ(only.offset, static_cast<ptrdiff_t>(2 * ws.size()))
            << "empty result points where the front trim stopped";
    }
}

TEST(TrimSpace, NearMissesStay) {
    struct Case {
        std::string text;
        std::string expected;
        const char* why;
    };
    // Many literals are split before an 'a' because a hex escape takes every hex digit that
    // follows: "\x8Ba" would be one oversized escape. The rows with stray continuation bytes fix
    // how the back trim groups bytes: "a \xA0" stays whole, since the space is not the last
    // character, while "\x80 " loses its space.
    const Case cases[] = {
        {"", "", "empty view"},
        {"abc", "abc", "nothing to trim"},
        {"\xE2\x80\x8B" "a\xE2\x80\x8B", "\xE2\x80\x8B" "a\xE2\x80\x8B", "zero width space is not white space"},
        {"\xE2\x80\xAE" "a", "\xE2\x80\xAE" "a", "E2 80 AE is outside the list"},
        {"a\xE2\x81\x9E", "a\xE2\x81\x9E", "E2 81 9E is outside the list"},
        {"\xE3\x80\x81" "a", "\xE3\x80\x81" "a", "ideographic comma"},
        {"\xC2\xA1" "a\xC2\xA1", "\xC2\xA1" "a\xC2\xA1", "C2 A1 is not white space"},
        {"\xE1\x9A\x81" "a", "\xE1\x9A\x81" "a", "E1 9A 81"},
        {"\xE1\x80\x80" "a", "\xE1\x80\x80" "a", "E1 80 80"},
        {"\xE2\x80" "Aa", "\xE2\x80" "Aa", "E2 80 before an ASCII byte"},
        {"\xE4\xB8\x80" "a", "\xE4\xB8\x80" "a", "a lead byte above E3 starts no white space"},
        {"a\xA0", "a\xA0", "a lone continuation byte is not a no-break space"},
        {"a \xA0", "a \xA0", "space then continuation byte is one malformed character"},
        {"a\xC2\xA0\x80", "a\xC2\xA0\x80", "no-break space with a stray continuation byte"},
        {"a\xE2\x80", "a\xE2\x80", "truncated sequence at the end"},
        {"\xE2\x80", "\xE2\x80", "truncated sequence filling the view"},
        {"\xC2", "\xC2", "lead byte alone"},
        {"\x80\x80\x80\x80", "\x80\x80\x80\x80", "continuation bytes only"},
        {"\x80 ", "\x80", "space after continuation bytes is still trimmed"},
        {std::string("\x00 a\x00", 4), std::string("\x00 a\x00", 4), "NUL is not white space"},
        {"\x1C" "a", "\x1C" "a", "file separator is not White_Space"},
    };
    for (const Case& c : cases) EXPECT_EQ(trim(c.text).text, c.expected) << c.why;
}

TEST(TrimSpace, SequenceCutByTheViewEndIsNotTrimmed) {
    // The view ends between C2 and A0: only the bytes inside it count.
    GuardedBuffer buf("a\xC2\xA0");
    // A0 is readable here, so the guard page cannot catch a look past the view; only the size can.
    // A trimmer that peeked would see C2 A0 and return size 1.
    EXPECT_EQ(trim_space({buf.data(), 2}).size, 2u);
    GuardedBuffer front("\xE3\x80\x80");
    EXPECT_EQ(trim_space({front.data(), 2}).size, 2u);
}

// ---- Dispatch through the [General] table ----

SectionRun general(std::string_view text, int32_t version = 14) {
    // The result is built directly in the caller's variable, without a copy or move. The lambda
    // adapts the reader to the three arguments used here and passes null as the fourth.
    return SectionRun(
        text,
        [](const char* b, const char* e, Beatmap* m) { return read_general_section(b, e, m, nullptr); },
        {}, version);
}

TEST(DispatchKeyLine, SplitsTrimsAndLooksUp) {
    struct Case {
        std::string_view line;
        std::string_view audio;  // expected AudioFilename; empty = untouched
        uint32_t rejected;
        const char* why;
    };
    // AudioFilename serves as the probe for the whole split because its value is kept as text. The
    // rows also separate ignored from rejected: a line with no colon or an unknown key leaves the
    // count at 0, and only a known key with a refused value raises it.
    const Case cases[] = {
        {"AudioFilename:a.mp3", "a.mp3", 0, "key right before the colon"},
        {"AudioFilename \t:\t a.mp3 \t", "a.mp3", 0, "blanks on both sides of the colon"},
        {"  AudioFilename: a.mp3", "a.mp3", 0, "leading blanks before the key"},
        {"\xC2\xA0" "AudioFilename\xE3\x80\x80:\xC2\xA0" "a b.mp3\xE2\x80\xAF", "a b.mp3", 0,
         "Unicode white space around key and value"},
        {"AudioFilename: a:b:c", "a:b:c", 0, "later colons belong to the value"},
        {"AudioFilename                                   : long.mp3", "long.mp3", 0,
         "colon past the first 32 bytes"},
        {"audiofilename: x", "", 0, "other letter case is ignored"},
        {"AudioFilename x.mp3", "", 0, "no colon: ignored, not counted"},
        {"AudioFilenameX: x", "", 0, "unknown key"},
        {"SamplesMatchPlaybackRateX: 1", "", 0, "one byte past the longest key"},
        {"Audio Filename: x", "", 0, "blank inside the key"},
        {": x", "", 0, "empty key"},
    };
    for (const Case& c : cases) {
        SectionRun run(general(c.line));
        if (c.audio.empty()) {
            // Compares pointers, because an accepted empty value would also have no text. Only a
            // field that was never assigned still holds the sentinel's address.
            EXPECT_EQ(run.map().AudioFilename.data,
                      zembra_test::sentinel_value<StrView>().data)
                << c.why;
        } else {
            EXPECT_EQ(run.text(run.map().AudioFilename), c.audio) << c.why;
        }
        EXPECT_EQ(run.map().RejectedLines, c.rejected) << c.why;
        // An ignored line must not end the walk early.
        EXPECT_EQ(run.stop, run.input.end()) << c.why;
    }
}

TEST(DispatchKeyLine, RefusedValueIsCountedAndKeepsTheEarlierValue) {
    // 2 is accepted, then 4 and x are both refused, which leaves Mode at 2 and the count at 2.
    SectionRun run(general("Mode: 2\nMode: 4\nMode: x\n"));
    EXPECT_EQ(run.map().Mode, 2);
    EXPECT_EQ(run.map().RejectedLines, 2u);
}

TEST(DispatchKeyLine, LastAcceptedValueStays) {
    // A repeated key is no error: the second line simply overwrites the first.
    SectionRun run(general("AudioFilename: a\nAudioFilename: b\n"));
    EXPECT_EQ(run.text(run.map().AudioFilename), "b");
}

TEST(DispatchKeyLine, ValueOfWhiteSpaceIsEmptyAtTheEndOfTheFrontTrim) {
    const std::string line = "AudioFilename: \xC2\xA0\t";
    SectionRun run(general(line));
    EXPECT_EQ(run.map().AudioFilename.size, 0u);
    // The line has 18 bytes: 13 for the key, then the colon, a space, the two bytes C2 A0 and a
    // tab. The empty value points behind all of them.
    EXPECT_EQ(run.offset(run.map().AudioFilename), static_cast<ptrdiff_t>(line.size()));
    SectionRun empty(general("AudioFilename:\r\nMode: 1"));
    EXPECT_EQ(empty.map().AudioFilename.size, 0u);
    // The line ends before the CR, so there is nothing to trim and the value starts at 14, after
    // 13 key bytes and the colon.
    EXPECT_EQ(empty.offset(empty.map().AudioFilename), 14) << "right after the colon";
}

// ---- The section walk ----

TEST(ReadKeyValueSection, HandsOverEveryOtherLineAndStopsAtAHeader) {
    // "[Next" lacks its closing bracket and is handed over like any other line, and the lone CR
    // after "c:3" ends that line. "[Next]" counts as a header despite its trailing blanks, so "d:
    // 4" is never reached.
    const std::string text =
        "a: 1\r\n"
        "\r\n"
        "   \t\n"
        "// comment: x\n"
        "  // indented comment\n"
        "  b\n"
        "[Next\n"
        "c:3\r"
        "[Next]  \n"
        "d: 4\n";
    GuardedBuffer buf(text);
    std::vector<std::string> lines;
    // The callback ignores its map argument, so the walk can run with a null one.
    const char* stop = read_key_value_section(
        buf.data(), buf.end(), nullptr,
        [&](Beatmap*, StrView line) { lines.emplace_back(line.data, line.size); });
    // "  b" keeps its leading blanks: the walk hands over untrimmed lines, and trimming belongs to
    // the later split.
    const std::vector<std::string> expected = {"a: 1", "  b", "[Next", "c:3"};
    EXPECT_EQ(lines, expected);
    // The walk stops on the '[' itself, leaving the header line unread for whoever continues from
    // there. The search for "[Next]" passes over the earlier "[Next", which has no bracket.
    EXPECT_EQ(stop - buf.data(), static_cast<ptrdiff_t>(text.find("[Next]")));
}

TEST(ReadKeyValueSection, LastLineWithoutTerminator) {
    GuardedBuffer buf("x\nlast:1");
    std::vector<std::string> lines;
    const char* stop = read_key_value_section(
        buf.data(), buf.end(), nullptr,
        [&](Beatmap*, StrView line) { lines.emplace_back(line.data, line.size); });
    EXPECT_EQ(lines, (std::vector<std::string>{"x", "last:1"}));
    // With no header in the input, the walk ends at the end of the buffer, and the unterminated
    // line is still delivered.
    EXPECT_EQ(stop, buf.end());
}

// ---- Named values ----

TEST(ReadNamedValue, NumbersNamesAndLists) {
    struct Case {
        std::string_view text;
        bool present;
        int32_t value;
        const char* why;
    };
    // Names combine by OR, not by addition: "HalfSpeed, DoubleSpeed" is 2 | 3 = 3, and
    // "Normal,Normal" is 1 | 1 = 1. A plain number need not match any name, so 7 is accepted. The
    // number range is the full 32 bits, so -2147483648 passes here although parse_int_field
    // refuses it.
    const Case cases[] = {
        {"Normal", true, 1, "one name"},
        {"DoubleSpeed", true, 3, "longest name"},
        {"HalfSpeed, DoubleSpeed", true, 3, "OR of two names"},
        {"None,Normal", true, 1, "None adds nothing"},
        {"Normal,Normal", true, 1, "a name twice"},
        {" \tNormal \v, HalfSpeed\r ", true, 3, "line blanks around items"},
        {"2", true, 2, "plain number"},
        {" +7 ", true, 7, "signed number with blanks"},
        {"-2147483648", true, INT32_MIN, "smallest 32-bit number"},
        {"2147483647", true, INT32_MAX, "largest 32-bit number"},
        {"2147483648", false, 0, "number past 32 bits"},
        {"2,Normal", false, 0, "a number is not a list item"},
        {"", false, 0, "empty value"},
        {"   ", false, 0, "blanks only"},
        {"Normal,", false, 0, "trailing comma"},
        {"Normal, ", false, 0, "trailing comma and blank"},
        {",Normal", false, 0, "empty first item"},
        {"Normal,,Normal", false, 0, "empty middle item"},
        {"normal", false, 0, "other letter case"},
        {"Normal Soft", false, 0, "two names without a comma"},
        {"DoubleSpeedX", false, 0, "longer than the longest name"},
        {"Soft", false, 0, "a name of the other table"},
        {"12ab", false, 0, "number followed by text"},
    };
    for (const Case& c : cases) {
        // The trim also changes what some rows test: "Normal, " arrives as "Normal,", and the row
        // of blanks arrives empty.
        GuardedBuffer buf(c.text);
        // Trimmed, as split_key_line hands every value over.
        const StrView value = trim_space({buf.data(), buf.size()});
        const OptionalInt32 r = read_named_value(value, kCountdownNames);
        EXPECT_EQ(r.present, c.present) << c.why;
        // A refused value is judged by its flag alone; the 0 in those rows is only a filler.
        if (c.present) {
            EXPECT_EQ(r.value, c.value) << c.why;
        }
    }
}

}  // namespace
}  // namespace zembra
