// Line primitives against plain byte-by-byte references written from their
// definitions, on inputs whose last byte is the last readable byte before a
// PROT_NONE page. Lengths 0 to 70 cover, for the 32-byte blocks of the AVX2
// build and the 16-byte blocks of the baseline build, the empty input, a
// short final block, exactly one block, and blocks plus a short tail, with
// every terminator, '[' and needle position inside them; every start
// position is tried, so the distance to `end` takes every value too.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "base/line_scan.h"
#include "support/guarded_buffer.h"
#include "variant_suite.h"

namespace zembra {
namespace {

using zembra_test::GuardedBuffer;
using zembra_test::printable;

constexpr size_t kMaxLength = 70;

// ---- references ----

bool ref_is_terminator(char c) { return c == '\n' || c == '\r'; }

const char* ref_find_line_end(const char* p, const char* end) {
    for (; p < end; ++p) {
        if (ref_is_terminator(*p)) return p;
    }
    return end;
}

const char* ref_next_line(const char* eol, const char* end) {
    if (eol == end) return end;
    if (*eol == '\r' && eol + 1 < end && eol[1] == '\n') return eol + 2;
    return eol + 1;
}

bool ref_is_section_header(const char* p, const char* eol) {
    std::string line(p, eol);
    if (line.empty() || line[0] != '[') return false;
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
    return line.size() >= 2 && line.back() == ']';
}

bool ref_is_blank_or_comment(const char* p, const char* eol) {
    std::string line(p, eol);
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || (line[i] >= 0x09 && line[i] <= 0x0D))) ++i;
    return i == line.size() || line.compare(i, 2, "//") == 0;
}

const char* ref_skip_section(const char* begin, const char* end) {
    for (const char* q = begin; q < end; ++q) {
        const bool line_start = q == begin || ref_is_terminator(q[-1]);
        if (line_start && ref_is_section_header(q, ref_find_line_end(q, end))) return q;
    }
    return end;
}

const char* ref_find_byte(const char* begin, const char* end, char b) {
    for (const char* q = begin; q < end; ++q) {
        if (*q == b) return q;
    }
    return end;
}

const char* ref_find_bytes(const char* begin, const char* end, std::string_view needle) {
    if (needle.empty()) return begin;
    for (const char* q = begin; end - q >= static_cast<ptrdiff_t>(needle.size()); ++q) {
        if (*q == needle[0] && std::string_view(q, needle.size()) == needle) return q;
    }
    return end;
}

uint64_t ref_byte_mask64(const char* begin, const char* end, char b) {
    uint64_t mask = 0;
    for (ptrdiff_t i = 0; i < end - begin && i < 64; ++i) {
        if (begin[i] == b) mask |= uint64_t{1} << i;
    }
    return mask;
}

// ---- comparison at every start position ----

// Collects mismatches of one sweep; reports the first few in full and the
// total at the end, so a fault in one block position does not flood the log.
struct Mismatches {
    size_t count = 0;
    void note(const GuardedBuffer& buf, size_t start, const char* what, ptrdiff_t got,
              ptrdiff_t want) {
        if (++count <= 10) {
            ADD_FAILURE() << what << " on \"" << printable(buf.view()) << "\" (length "
                          << buf.size() << ") from " << start << ": got " << got << ", want "
                          << want;
        }
    }
    ~Mismatches() { EXPECT_EQ(count, 0u) << "mismatches in this sweep"; }
};

void check_line_ends(const GuardedBuffer& buf, Mismatches& bad) {
    const char* b = buf.data();
    const char* e = buf.end();
    for (size_t s = 0; s <= buf.size(); ++s) {
        const char* want = ref_find_line_end(b + s, e);
        const char* got = find_line_end(b + s, e);
        if (got != want) bad.note(buf, s, "find_line_end", got - b, want - b);
        const char* next = next_line(want, e);
        if (next != ref_next_line(want, e)) {
            bad.note(buf, s, "next_line", next - b, ref_next_line(want, e) - b);
        }
    }
}

void check_line_kinds(const GuardedBuffer& buf, Mismatches& bad) {
    const char* b = buf.data();
    const char* e = buf.end();
    for (size_t s = 0; s <= buf.size(); ++s) {
        const char* eol = ref_find_line_end(b + s, e);
        if (is_section_header(b + s, eol) != ref_is_section_header(b + s, eol)) {
            bad.note(buf, s, "is_section_header", is_section_header(b + s, eol),
                     ref_is_section_header(b + s, eol));
        }
        if (is_blank_or_comment(b + s, eol) != ref_is_blank_or_comment(b + s, eol)) {
            bad.note(buf, s, "is_blank_or_comment", is_blank_or_comment(b + s, eol),
                     ref_is_blank_or_comment(b + s, eol));
        }
    }
}

void check_skip_section(const GuardedBuffer& buf, Mismatches& bad) {
    const char* b = buf.data();
    const char* e = buf.end();
    for (size_t s = 0; s <= buf.size(); ++s) {
        const char* got = skip_section(b + s, e);
        const char* want = ref_skip_section(b + s, e);
        if (got != want) bad.note(buf, s, "skip_section", got - b, want - b);
    }
}

void check_find_byte(const GuardedBuffer& buf, char c, Mismatches& bad) {
    const char* b = buf.data();
    const char* e = buf.end();
    for (size_t s = 0; s <= buf.size(); ++s) {
        const char* got = find_byte(b + s, e, c);
        const char* want = ref_find_byte(b + s, e, c);
        if (got != want) bad.note(buf, s, "find_byte", got - b, want - b);
    }
}

void check_find_bytes(const GuardedBuffer& buf, std::string_view needle, Mismatches& bad) {
    const char* b = buf.data();
    const char* e = buf.end();
    for (size_t s = 0; s <= buf.size(); ++s) {
        const char* got = find_bytes(b + s, e, needle.data(), needle.size());
        const char* want = ref_find_bytes(b + s, e, needle);
        if (got != want) bad.note(buf, s, "find_bytes", got - b, want - b);
    }
}

// The searches inside one line that may load up to the input end: every
// line [s, t) of the input, so the line end and the input end take every
// distance from each other and from a block boundary.
void check_searches_in_lines(const GuardedBuffer& buf, char c, Mismatches& bad) {
    const char* b = buf.data();
    const char* e = buf.end();
    for (size_t s = 0; s <= buf.size(); ++s) {
        for (size_t t = s; t <= buf.size(); ++t) {
            const char* got = find_byte_in_line(b + s, b + t, e, c);
            const char* want = ref_find_byte(b + s, b + t, c);
            const std::string line_end = " (line end " + std::to_string(t) + ")";
            if (got != want) bad.note(buf, s, ("find_byte_in_line" + line_end).c_str(), got - b, want - b);
            const uint64_t mask = byte_mask64(b + s, b + t, e, c);
            const uint64_t want_mask = ref_byte_mask64(b + s, b + t, c);
            if (mask != want_mask) {
                bad.note(buf, s, ("byte_mask64" + line_end).c_str(), static_cast<ptrdiff_t>(mask),
                         static_cast<ptrdiff_t>(want_mask));
            }
        }
    }
}

// Filler that is no terminator, no '[' and no needle byte, but sits next to
// them in value (0x0B, 0x0C, 0x8A, 0x8D, 0xDB) or is a zero byte, the value a
// padded final block is filled with.
std::string filler(size_t n) {
    static const char kBytes[] = {'x', '\x0b', '\x0c', ']', '\x8a', '\x8d', '\xdb', '\0', ' ', '\t'};
    std::string s(n, 'x');
    for (size_t i = 0; i < n; ++i) s[i] = kBytes[(i * 7 + n) % sizeof kBytes];
    return s;
}

// ---- sweeps over lengths and positions ----

TEST(VARIANT_SUITE(LinePrimitivesGuarded), EveryTerminatorAtEveryPosition) {
    Mismatches bad;
    GuardedBuffer buf;
    for (size_t len = 0; len <= kMaxLength; ++len) {
        buf.assign(filler(len));  // no terminator at all
        check_line_ends(buf, bad);
        check_line_kinds(buf, bad);
        for (size_t t = 0; t < len; ++t) {
            for (const char* term : {"\n", "\r", "\r\n", "\n\r"}) {
                std::string text = filler(len);
                text.replace(t, std::min(std::strlen(term), len - t), term,
                             std::min(std::strlen(term), len - t));
                buf.assign(text);
                check_line_ends(buf, bad);
                check_line_kinds(buf, bad);
            }
        }
    }
}

TEST(VARIANT_SUITE(LinePrimitivesGuarded), HeaderAndCommentLinesOfEveryLength) {
    // Lines that are (or nearly are) section headers and comments, ending at
    // every distance from the end of the input, with and without a
    // terminator after them.
    Mismatches bad;
    GuardedBuffer buf;
    const char* shapes[] = {"[", "[]", "[ab]", "[ab] \t", "[ab]x", "[ab", " [ab]", "//", "/", " \t// c", "\v\f\r"};
    for (size_t len = 0; len <= kMaxLength; ++len) {
        for (const char* shape : shapes) {
            const std::string body(shape);
            for (const std::string tail : {"", "\n", "\r\n"}) {
                if (body.size() + tail.size() > len) continue;
                const size_t at = len - body.size() - tail.size();
                std::string text = std::string(at, 'a') + body + tail;
                // The shape starts a line: put a terminator right before it.
                if (at > 0) text[at - 1] = '\n';
                buf.assign(text);
                check_line_kinds(buf, bad);
                check_skip_section(buf, bad);
            }
        }
    }
}

TEST(VARIANT_SUITE(LinePrimitivesGuarded), SkipSectionWithABracketAtEveryPosition) {
    Mismatches bad;
    GuardedBuffer buf;
    for (size_t len = 0; len <= kMaxLength; ++len) {
        buf.assign(filler(len));
        check_skip_section(buf, bad);
        for (size_t t = 0; t < len; ++t) {
            // 0: a header line starting at t and running to the end of the
            //    input (no terminator after it);
            // 1: the same '[' mid-line (no terminator before it);
            // 2: a header line at t closed two bytes later, then CR;
            // 3: a '[' at a line start whose line has no ']'.
            for (int variant = 0; variant < 4; ++variant) {
                std::string text(len, 'y');
                text[t] = '[';
                if (t > 0 && variant != 1) text[t - 1] = (t % 2 == 0) ? '\n' : '\r';
                if (variant == 0 || variant == 1) text[len - 1] = len - 1 > t ? ']' : text[len - 1];
                if (variant == 2) {
                    if (t + 2 < len) text[t + 2] = ']';
                    if (t + 3 < len) text[t + 3] = '\r';
                }
                buf.assign(text);
                check_skip_section(buf, bad);
            }
        }
    }
}

TEST(VARIANT_SUITE(LinePrimitivesGuarded), FindByteAtEveryPosition) {
    Mismatches bad;
    GuardedBuffer buf;
    // ',' and ':' are what the readers look for; 0x80 and 0xFF test that
    // bytes compare as bytes, and 0 is the padding value of a short block.
    const char wanted[] = {',', ':', '\x80', '\xff', '\0'};
    for (size_t len = 0; len <= kMaxLength; ++len) {
        for (char c : wanted) {
            buf.assign(std::string(len, 'q'));
            check_find_byte(buf, c, bad);
            for (size_t t = 0; t < len; ++t) {
                std::string text(len, 'q');
                text[t] = c;
                if (t + 33 < len) text[t + 33] = c;  // a second hit one block on
                buf.assign(text);
                check_find_byte(buf, c, bad);
            }
        }
    }
}

TEST(VARIANT_SUITE(LinePrimitivesGuarded), SearchesInsideALineAtEveryLineStartAndEnd) {
    // Random mixtures of the byte searched for, its neighbours in value and
    // the zero byte a padded block is filled with.
    Mismatches bad;
    GuardedBuffer buf;
    std::mt19937 rng(20240917);
    const char alphabet[] = {',', '-', '+', 'x', '\0', '\n'};
    std::uniform_int_distribution<size_t> pick(0, sizeof alphabet - 1);
    for (size_t len = 0; len <= kMaxLength; ++len) {
        for (int round = 0; round < 6; ++round) {
            std::string text(len, ' ');
            for (char& c : text) c = alphabet[pick(rng)];
            buf.assign(text);
            check_searches_in_lines(buf, ',', bad);
        }
        buf.assign(std::string(len, ','));
        check_searches_in_lines(buf, ',', bad);
    }
}

TEST(VARIANT_SUITE(LinePrimitivesGuarded), FindBytesAtEveryPosition) {
    Mismatches bad;
    GuardedBuffer buf;
    const std::string_view needles[] = {"", "k", "kk", "kkl", "klmnopqrstuvwxyz{"};
    for (size_t len = 0; len <= kMaxLength; ++len) {
        for (std::string_view needle : needles) {
            buf.assign(std::string(len, 'j'));
            check_find_bytes(buf, needle, bad);
            for (size_t t = 0; t < len; ++t) {
                // The needle at t, cut short by the end of the input when it
                // does not fit, after a run of its first byte (partial
                // matches before the real one).
                std::string text(len, 'j');
                for (size_t i = 0; i < needle.size() && t + i < len; ++i) text[t + i] = needle[i];
                if (!needle.empty() && t >= 2) text[t - 2] = text[t - 1] = needle[0];
                buf.assign(text);
                check_find_bytes(buf, needle, bad);
            }
        }
    }
}

TEST(VARIANT_SUITE(LinePrimitivesGuarded), RandomMixturesOfEveryLength) {
    // Dense mixtures of every byte the primitives care about.
    Mismatches bad;
    GuardedBuffer buf;
    std::mt19937 rng(20240611);
    const char alphabet[] = {'\n', '\r', '[', ']', ' ', '\t', '/', 'k', 'l', '\v', '\0', '\x80', ','};
    std::uniform_int_distribution<size_t> pick(0, sizeof alphabet - 1);
    for (size_t len = 0; len <= kMaxLength; ++len) {
        for (int round = 0; round < 40; ++round) {
            std::string text(len, ' ');
            for (char& c : text) c = alphabet[pick(rng)];
            buf.assign(text);
            check_line_ends(buf, bad);
            check_line_kinds(buf, bad);
            check_skip_section(buf, bad);
            check_find_byte(buf, ',', bad);
            check_find_bytes(buf, "kl", bad);
        }
    }
}

// ---- the definitions' edge cases, as tables ----

TEST(VARIANT_SUITE(LinePrimitiveCases), LineEnds) {
    struct Case {
        std::string_view text;
        size_t eol, next;
        const char* why;
    } cases[] = {
        {"ab\nc", 2, 3, "LF ends a line"},
        {"ab\rc", 2, 3, "a lone CR ends a line"},
        {"ab\r\nc", 2, 4, "CR LF is one terminator"},
        {"ab\n\rc", 2, 3, "LF CR is two terminators: an empty line follows"},
        {"\rc", 0, 1, "an empty line ended by the CR of LF CR"},
        {"ab\r\r\nc", 2, 3, "CR CR LF: the first CR alone"},
        {"\r\nc", 0, 2, "the CR LF after it"},
        {"abc", 3, 3, "last line without terminator ends at the end"},
        {"ab\r", 2, 3, "CR as the last byte"},
        {"", 0, 0, "empty input"},
    };
    for (const Case& c : cases) {
        GuardedBuffer buf(c.text);
        const char* eol = find_line_end(buf.data(), buf.end());
        EXPECT_EQ(static_cast<size_t>(eol - buf.data()), c.eol) << c.why;
        EXPECT_EQ(static_cast<size_t>(next_line(eol, buf.end()) - buf.data()), c.next) << c.why;
    }
}

TEST(VARIANT_SUITE(LinePrimitiveCases), LineKinds) {
    struct Case {
        std::string_view line;
        bool header, blank_or_comment;
        const char* why;
    } cases[] = {
        {"[Events]", true, false, "plain header"},
        {"[Events] \t ", true, false, "trailing spaces and tabs are cut"},
        {" [Events]", false, false, "no leading blank before '['"},
        {"[Events", false, false, "no closing bracket"},
        {"[Events]x", false, false, "text after the bracket"},
        {"[Events]\v", false, false, "only space and tab are trailing blanks"},
        {"[]", true, false, "empty name is still a header"},
        {"[", false, false, "a lone '[' is not"},
        {"[ \t", false, false, "'[' and blanks only"},
        {"]", false, false, "no opening bracket"},
        {"", false, true, "empty line"},
        {" \t", false, true, "spaces and tabs only"},
        {"\v\f", false, true, "every line blank counts"},
        {"//", false, true, "bare comment"},
        {"  \t// note", false, true, "blanks then a comment"},
        {"/", false, false, "a single slash is text"},
        {"/ /", false, false, "slashes apart are text"},
        {"a // note", false, false, "text before the slashes"},
    };
    for (const Case& c : cases) {
        GuardedBuffer buf(c.line);
        EXPECT_EQ(is_section_header(buf.data(), buf.end()), c.header) << c.why;
        EXPECT_EQ(is_blank_or_comment(buf.data(), buf.end()), c.blank_or_comment) << c.why;
    }
}

TEST(VARIANT_SUITE(LinePrimitiveCases), SkipSection) {
    struct Case {
        std::string_view text;
        size_t begin, want;
        const char* why;
    } cases[] = {
        {"a=1\n[Next]\n", 0, 4, "header after a line"},
        {"a=[x]\n", 0, 6, "'[' mid-line is no header"},
        {"[x\n[y\n", 0, 6, "'[' without ']' is no header"},
        {"a\nb\n", 0, 4, "no header: end"},
        {"a\r[Next]", 0, 2, "line start after a lone CR; header without terminator"},
        {"a\n [Next]\n", 0, 10, "a blank before '[' is no line start"},
        {"a[Next]\n", 1, 1, "begin counts as a line start"},
        {"[One]\n[Two]\n", 1, 6, "search starts at begin"},
        {"[x]y\n[Next] \n", 0, 5, "text after ']' is no header; trailing blank is"},
    };
    for (const Case& c : cases) {
        GuardedBuffer buf(c.text);
        EXPECT_EQ(static_cast<size_t>(skip_section(buf.data() + c.begin, buf.end()) - buf.data()),
                  c.want)
            << c.why;
    }
}

TEST(VARIANT_SUITE(LinePrimitiveCases), FindBytes) {
    struct Case {
        std::string_view hay, needle;
        size_t want;
        const char* why;
    } cases[] = {
        {"abc", "", 0, "empty needle: begin"},
        {"", "", 0, "empty needle on empty range"},
        {"ab", "abc", 2, "needle longer than the range"},
        {"xxab", "abc", 4, "a match cut by the end is none"},
        {"aaab", "aab", 1, "after a partial match"},
        {"abcabc", "bc", 1, "first of two"},
        {"ab\nc", "b\nc", 1, "terminators are plain bytes here"},
    };
    for (const Case& c : cases) {
        GuardedBuffer buf(c.hay);
        EXPECT_EQ(static_cast<size_t>(find_bytes(buf.data(), buf.end(), c.needle.data(), c.needle.size()) -
                                      buf.data()),
                  c.want)
            << c.why;
    }
}

}  // namespace
}  // namespace zembra
