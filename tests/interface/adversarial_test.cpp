// Hostile files through the export: inputs that end at an unreadable page,
// cut at every block boundary, absurdly long lines and digit runs, huge
// sliders, starved arrays and odd section orders. Whatever the engine makes
// of them, every call must keep the record contract (check_contract) and the
// AVX2 and baseline libraries must write the same bytes (compare_calls).
//
// These cases hold for every reader, finished or not; what a reader makes of
// each line is tested beside that reader.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "support/beatmap_fixture.h"
#include "support/engine_loader.h"
#include "support/guarded_buffer.h"
#include "support/library_pair.h"
#include "support/record_checks.h"
#include "support/sample_beatmap.h"

namespace zembra_test {
namespace {

// Builds beatmap texts of awkward shape and size and runs each through two engine libraries,
// expecting intact records and equal output. Most tests go through run_case, which places the text
// before an unreadable page and hands it to one LibraryPair kept for the whole process. Tests that
// look at particular values, or pass storage a normal host would not, set up a BeatmapFixture and
// call an engine directly. The line generators draw from a seeded Lcg, and the length test joins
// their lines and cuts the text at chosen lengths.
constexpr zembra::SectionMask kAllKnown = 0x1FE;
// Masks are built as 1u << section id. 0x1FE sets bits 1 to 8, and 0x3FE adds bit 9 to them.
constexpr zembra::SectionMask kEverything = 0x3FE;

// One case on both libraries, each on a freshly sentinel-filled record;
// the input ends at a PROT_NONE page. Returns the first fault. `counts`, if
// given, receives the AVX2 library's element counts.
CheckResult run_case(std::string_view text, zembra::SectionMask mask, const Capacities& caps,
                     const RecordInit& init = nullptr, uint64_t* counts = nullptr) {
    // Static, so the pair is set up on the first case and reused by the thousands that follow. Its
    // records stay readable after parse returns, which the copy of the counts below depends on.
    static LibraryPair pair;
    const GuardedBuffer input(text);
    const CheckResult r = pair.parse(input, mask, caps, init);
    if (counts != nullptr) {
        for (size_t i = 0; i < kArrayCount; ++i) {
            // The count sits 8 bytes past the start of each array member in the record. Copying
            // raw bytes lets one loop serve arrays of different element types. The caller's buffer
            // needs kArrayCount entries, and it is filled even when the check found a fault.
            std::memcpy(&counts[i], record_bytes(pair.fast.map) + kArrays[i].offset + 8, 8);
        }
    }
    return r;
}

// Reserving the exact size first means one allocation, even for the million-fold repeats used
// below.
std::string repeat(std::string_view s, size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}

// A small deterministic generator, so every run sees the same texts.
struct Lcg {
    // The whole state is this one number, so equal seeds followed by equal calls give equal texts.
    // Adding or removing a draw in a generator changes everything drawn after it.
    uint64_t state;
    uint32_t next() {
        state = state * 6364136223846793005u + 1442695040888963407u;
        // The state advances modulo 2^64, and only its top 31 bits are returned, because the low
        // bits of such a generator repeat with short periods.
        return static_cast<uint32_t>(state >> 33);
    }
    // Gives 0 to n - 1. n must not be zero, since it is the divisor.
    uint32_t below(uint32_t n) { return next() % n; }
    // The first digit is 1 to 9, so the number has no leading zero and exactly n digits. At least
    // one digit is written even for n = 0, which is why callers pass 1 plus a draw.
    std::string digits(uint32_t n) {
        std::string s;
        s += static_cast<char>('1' + below(9));
        for (uint32_t i = 1; i < n; ++i) s += static_cast<char>('0' + below(10));
        return s;
    }
};

// ---------------------------------------------------------------------------
// Bodies of every section kind, long enough to be cut anywhere below 4096
// bytes, whose lines have many different lengths so that line ends fall at
// every position of a 32- and a 64-byte block.

std::vector<std::string> header_lines(Lcg& g) {
    std::vector<std::string> lines;
    // Every pass adds one line, so this makes 200 lines, 40 of each kind: a version with up to 39
    // bytes of text in front, a comment, blanks, a negative version, and a header with no digit
    // after it.
    for (uint32_t i = 0; lines.size() < 200; ++i) {
        switch (i % 5) {
            case 0: lines.push_back(std::string(g.below(40), 'x') + "osu file format v" + g.digits(1 + g.below(12))); break;
            case 1: lines.push_back("// " + std::string(g.below(70), 'c')); break;
            case 2: lines.push_back(std::string(g.below(6), ' ')); break;
            case 3: lines.push_back("osu file format v-" + g.digits(1 + g.below(3)) + std::string(g.below(30), ' ')); break;
            default: lines.push_back("osu file format " + std::string(g.below(20), 'v')); break;
        }
    }
    return lines;
}

std::vector<std::string> general_lines(Lcg& g) {
    static const char* const kKeys[] = {
        "AudioFilename", "AudioLeadIn", "PreviewTime", "Countdown", "SampleSet", "StackLeniency",
        "Mode", "LetterboxInBreaks", "WidescreenStoryboard", "EpilepsyWarning", "SpecialStyle",
        "UseSkinSprites", "SamplesMatchPlaybackRate", "CountdownOffset", "SampleVolume",
        "OverlayPosition", "SkinPreference"};
    std::vector<std::string> lines;
    for (uint32_t i = 0; i < 300; ++i) {
        // The key follows the line number while the kind of value is drawn, so each of the 17 keys
        // comes up at least 17 times and meets values of the wrong type as well, such as a file
        // name for a numeric key.
        const std::string key = kKeys[i % 17];
        std::string value;
        switch (g.below(5)) {
            // Up to 12 digits, so some values lie beyond the 32-bit range, whose largest number,
            // 2147483647, has 10.
            case 0: value = g.digits(1 + g.below(12)); break;
            case 1: value = "-" + g.digits(1 + g.below(4)) + "." + g.digits(1 + g.below(8)); break;
            case 2: value = std::string(g.below(60), 'n'); break;
            case 3: value = "Soft"; break;
            default: value = std::to_string(g.below(4)); break;
        }
        // Blanks before the key, on both sides of the colon and tabs after the value shift the
        // line ends and exercise trimming. Each run may also be empty.
        lines.push_back(std::string(g.below(3), ' ') + key + std::string(g.below(3), ' ') + ":" +
                        std::string(g.below(3), ' ') + value + std::string(g.below(3), '\t'));
    }
    return lines;
}

std::vector<std::string> editor_lines(Lcg& g) {
    static const char* const kKeys[] = {"Bookmarks", "DistanceSpacing", "BeatDivisor",
                                        "GridSize", "TimelineZoom", "VelocityPresets"};
    std::vector<std::string> lines;
    for (uint32_t i = 0; i < 300; ++i) {
        std::string value;
        // Every key gets a list of 1 to 12 numbers, including keys that take a single value, as in
        // "GridSize: 4,2.5,31".
        const uint32_t items = 1 + g.below(12);
        for (uint32_t k = 0; k < items; ++k) {
            if (k != 0) value += ",";
            value += g.digits(1 + g.below(3));
            if (g.below(2) != 0) value.append(".").append(g.digits(1 + g.below(5)));
        }
        lines.push_back(std::string(kKeys[i % 6]) + ": " + value);
    }
    return lines;
}

std::vector<std::string> metadata_lines(Lcg& g) {
    static const char* const kKeys[] = {"Title", "TitleUnicode", "Artist", "ArtistUnicode",
                                        "Creator", "Version", "Source", "Tags", "BeatmapID",
                                        "BeatmapSetID"};
    std::vector<std::string> lines;
    for (uint32_t i = 0; i < 300; ++i) {
        // Relies on the order of kKeys: the last two of the ten, at positions 8 and 9, are the
        // numeric ids. Their values reach 11 digits, one more than a 32-bit integer can need, and
        // the text values may be empty.
        const bool numeric = i % 10 >= 8;
        lines.push_back(std::string(kKeys[i % 10]) + ":" +
                        (numeric ? g.digits(1 + g.below(11)) : std::string(g.below(70), 't')));
    }
    return lines;
}

std::vector<std::string> difficulty_lines(Lcg& g) {
    static const char* const kKeys[] = {"HPDrainRate",  "CircleSize",       "OverallDifficulty",
                                        "ApproachRate", "SliderMultiplier", "SliderTickRate"};
    std::vector<std::string> lines;
    for (uint32_t i = 0; i < 300; ++i) {
        // The fraction has up to 20 digits, more than the 17 that identify a double, so the tail
        // goes past the precision of the result.
        lines.push_back(std::string(kKeys[i % 6]) + ":" + g.digits(1 + g.below(3)) + "." +
                        g.digits(1 + g.below(20)) + std::string(g.below(4), ' '));
    }
    return lines;
}

std::vector<std::string> events_lines(Lcg& g) {
    std::vector<std::string> lines;
    for (uint32_t i = 0; i < 300; ++i) {
        switch (i % 6) {
            case 0: lines.push_back("0,0,\"" + std::string(g.below(50), 'b') + ".jpg\",0,0"); break;
            case 1: lines.push_back("Video," + g.digits(1 + g.below(5)) + "," + std::string(g.below(40), 'v')); break;
            // Start and end are drawn independently, so many of these breaks end before they
            // begin.
            case 2: lines.push_back("2," + g.digits(1 + g.below(9)) + "," + g.digits(1 + g.below(9))); break;
            // Blanks surround both numbers here, as in "Break, 12.5 , 37", and the start has a
            // fraction while the end has none.
            case 3: lines.push_back("Break, " + g.digits(1 + g.below(5)) + "." + g.digits(1 + g.below(9)) + " , " + g.digits(2)); break;
            case 4: lines.push_back("Sprite,Background,Centre,\"" + std::string(g.below(30), 's') + "\",320,240"); break;
            default: lines.push_back(" F,0," + g.digits(1 + g.below(6)) + ",1000,0,1"); break;
        }
    }
    return lines;
}

std::vector<std::string> timing_lines(Lcg& g) {
    std::vector<std::string> lines;
    for (uint32_t i = 0; i < 300; ++i) {
        std::string line = g.digits(1 + g.below(9)) + ",";
        // Every third line has a negative second column, so positive and negative beat lengths are
        // mixed within one block.
        if (i % 3 == 1) line += "-";
        line += g.digits(1 + g.below(8));
        if (g.below(2) != 0) line += "." + g.digits(g.below(14) + 1);
        // Six further columns make a full line of eight. Every seventh line gets only 0 to 5 of
        // them and so stops after two to seven columns.
        const uint32_t columns = i % 7 == 0 ? g.below(6) : 6;
        for (uint32_t c = 0; c < columns; ++c) line.append(",").append(g.digits(1 + g.below(4)));
        if (i % 11 == 0) line += ",extra" + std::string(g.below(40), 'e');
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> colours_lines(Lcg& g) {
    std::vector<std::string> lines;
    for (uint32_t i = 0; i < 300; ++i) {
        // Every fifth line is the slider border; the others use Combo1 to Combo9, so the same
        // colour is given many times over.
        const std::string key = i % 5 == 4 ? "SliderBorder" : "Combo" + std::to_string(1 + i % 9);
        // The first component runs to 299, so values above 255 turn up there, while the other two
        // stay within a byte.
        lines.push_back(key + std::string(g.below(3), ' ') + ":" + std::string(g.below(3), ' ') +
                        std::to_string(g.below(300)) + "," + std::to_string(g.below(256)) + "," +
                        std::to_string(g.below(256)) + std::string(g.below(5), ' '));
    }
    return lines;
}

std::string point_list(Lcg& g, uint32_t n, bool segment_letters) {
    std::string s;
    for (uint32_t k = 0; k < n; ++k) {
        // No letter goes before the first point, because the caller has already written the
        // slider's opening letter. Three points may give "|12:34|B3|5:6|70:8.1". With n = 0 the
        // result is empty.
        if (segment_letters && k != 0 && g.below(3) == 0) {
            s += "|";
            // Indexes the literal itself. A draw below 4 picks one of the letters and never the
            // terminating zero.
            s += "BCLP"[g.below(4)];
            if (g.below(2) != 0) s += g.digits(1);
        }
        s += "|" + g.digits(1 + g.below(3)) + ":" + g.digits(1 + g.below(3));
        if (g.below(4) == 0) s += "." + g.digits(1 + g.below(3));
    }
    return s;
}

std::vector<std::string> hit_object_lines(Lcg& g, bool segment_letters) {
    std::vector<std::string> lines;
    for (uint32_t i = 0; i < 300; ++i) {
        // The three columns every kind of object starts with. The third has up to 10 digits, so
        // some times exceed the 32-bit range.
        std::string head = g.digits(1 + g.below(3)) + "," + g.digits(1 + g.below(3)) + "," +
                           g.digits(1 + g.below(10)) + ",";
        switch (i % 6) {
            // The type column is 1 or 5, that is, bit 0 alone or together with bit 2.
            case 0: lines.push_back(head + std::to_string(1 + 4 * g.below(2)) + "," + g.digits(1 + g.below(2))); break;
            case 1: lines.push_back(head + "1,0,0:0:0:0:" + std::string(g.below(40), 'w') + ".wav"); break;
            case 2:
                // The slider has 0 to 11 points, so one with just its letter occurs too. Half of
                // them carry the trailing edge columns, written for two edges whatever the drawn
                // slide count is.
                lines.push_back(head + "2,0," + std::string(1, "BCLP"[g.below(4)]) +
                                point_list(g, g.below(12), segment_letters) + "," + g.digits(1) + "," +
                                g.digits(1 + g.below(3)) + (g.below(2) ? ",2|0,0:0|1:0,0:0:0:0:" : ""));
                break;
            case 3: lines.push_back(head + "12,0," + g.digits(1 + g.below(8)) + ",0:0:0:0:"); break;
            case 4: lines.push_back(head + "128,0," + g.digits(1 + g.below(8)) + ":0:0:0:0:"); break;
            // A leading blank and then up to 59 ones as the last column, which puts both an
            // untrimmed start and a long digit run near block boundaries.
            default: lines.push_back(" " + head + "1,0," + std::string(g.below(60), '1')); break;
        }
    }
    return lines;
}

// Unknown sections, '[' inside lines and broken headers around a requested
// section, for the skipping search.
std::vector<std::string> skipping_lines(Lcg& g) {
    std::vector<std::string> lines;
    for (uint32_t i = 0; i < 300; ++i) {
        switch (i % 8) {
            case 0: lines.push_back("[Section " + std::string(g.below(40), 'u') + "]"); break;
            case 1: lines.push_back("text [with] brackets " + std::string(g.below(30), '[')); break;
            case 2: lines.push_back("[" + std::string(g.below(20), 'x')); break;
            case 3: lines.push_back(" [Events]"); break;
            // i % 8 == 4 leaves i % 16 as 4 or 12, so the two headers alternate: an exact
            // "[HitObjects]", then "[General]" with 0 to 2 blanks after it.
            case 4: lines.push_back(i % 16 == 4 ? "[HitObjects]" : "[General]" + std::string(g.below(3), ' ')); break;
            // Has the form of a hit object, so the lines following a requested header include some
            // that parse while the rest are noise.
            case 5: lines.push_back(g.digits(3) + ",1," + g.digits(4) + ",1,0"); break;
            case 6: lines.push_back("[]"); break;
            default: lines.push_back(std::string(g.below(70), '-')); break;
        }
    }
    return lines;
}

// One row of the length test. The generator is a plain function pointer taking just the Lcg, and
// own_mask asks for the section the row is about, or for none in the header row.
struct Body {
    const char* name;
    std::string prelude;  // header and section header lines
    std::vector<std::string> (*lines)(Lcg&);
    zembra::SectionMask own_mask;
};

// These two fix the flag of hit_object_lines, since the function pointer in Body has no place for
// an extra argument.
std::vector<std::string> hit_objects_v14(Lcg& g) { return hit_object_lines(g, false); }
std::vector<std::string> hit_objects_v128(Lcg& g) { return hit_object_lines(g, true); }

// The last line gets a line end as well, so the joined text never stops in the middle of a line.
// The tests cut it to create that case.
std::string join(const std::vector<std::string>& lines, std::string_view eol) {
    std::string s;
    for (const std::string& l : lines) {
        s += l;
        s += eol;
    }
    return s;
}

// Every length 0..130, then lengths within one byte of each multiple of 32
// up to 4096 (which covers the multiples of 64), on every section kind and
// with LF, CR LF and CR line ends. The mask changes with the length so that
// every kind is also seen skipped and unrequested.
TEST(AdversarialLengths, EveryBlockBoundaryLengthOfEverySectionKind) {
    const Body bodies[] = {
        {"header", "", header_lines, 0},
        {"General", "osu file format v4\n[General]\n", general_lines, 1u << zembra::SectionGeneral},
        {"Editor", "osu file format v14\n[Editor]\n", editor_lines, 1u << zembra::SectionEditor},
        {"Metadata", "osu file format v14\n[Metadata]\n", metadata_lines, 1u << zembra::SectionMetadata},
        {"Difficulty", "osu file format v14\n[Difficulty]\n", difficulty_lines, 1u << zembra::SectionDifficulty},
        {"Events", "osu file format v3\n[Events]\n", events_lines, 1u << zembra::SectionEvents},
        {"TimingPoints", "osu file format v14\n[TimingPoints]\n", timing_lines, 1u << zembra::SectionTimingPoints},
        {"Colours", "osu file format v14\n[Colours]\n", colours_lines, 1u << zembra::SectionColours},
        {"HitObjects v14", "osu file format v14\n[HitObjects]\n", hit_objects_v14, 1u << zembra::SectionHitObjects},
        {"HitObjects v128", "osu file format v128\n[HitObjects]\n", hit_objects_v128, 1u << zembra::SectionHitObjects},
        {"unknown sections", "osu file format v14\n[General]\n", skipping_lines,
         (1u << zembra::SectionHitObjects) | (1u << zembra::SectionUnknown)},
    };
    const std::string_view line_ends[] = {"\n", "\r\n", "\r"};
    Capacities caps;
    // A point takes at least four bytes, as in "|1:1", so 4096 bytes hold about a thousand and
    // this leaves ample room. The other capacities keep their defaults.
    caps.path_points = 8192;
    for (const Body& body : bodies) {
        // Mixing the name into the seed gives each kind its own sequence, so the two HitObjects
        // rows do not share their numbers.
        Lcg g{0x5eed ^ std::hash<std::string_view>{}(body.name)};
        // Generated once per kind, so the three line-end styles are compared on the same lines.
        const std::vector<std::string> lines = body.lines(g);
        for (std::string_view eol : line_ends) {
            std::string prelude = body.prelude;
            // The search resumes after the inserted line end. With CR LF at position p the new LF
            // is at p + 1, and starting there would find it again and grow the text forever; p + 2
            // is past it.
            for (size_t p = prelude.find('\n'); p != std::string::npos; p = prelude.find('\n', p + eol.size())) {
                prelude.replace(p, 1, eol);
            }
            const std::string text = prelude + join(lines, eol);
            // substr quietly shortens a request beyond the end, so a text that is too short would
            // repeat one input under many lengths. Being longer than 4096 also makes the last
            // length a real cut.
            ASSERT_GT(text.size(), 4096u) << body.name;
            for (size_t n = 0; n <= 4096; ++n) {
                const size_t r = n % 32;
                // After 130 the lengths go 159, 160, 161, 191, 192, 193 and so on up to 4095 and
                // 4096.
                if (n > 130 && r != 0 && r != 1 && r != 31) continue;
                // n % 3 picks the mask, so the three lengths around a multiple of 32 use all
                // three: 159 takes kEverything, 160 own_mask and 161 kAllKnown.
                const zembra::SectionMask masks[] = {kEverything, body.own_mask, kAllKnown};
                const CheckResult result =
                    run_case(std::string_view(text).substr(0, n), masks[n % 3], caps);
                ASSERT_TRUE(result.ok()) << body.name << ", line end " << (eol.size() == 2 ? "CRLF" : eol == "\n" ? "LF" : "CR")
                                         << ", length " << n << ": " << result.message;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Sizes far beyond any real file.

const char* const kSectionHeaders[] = {"[General]", "[Editor]",  "[Metadata]",     "[Difficulty]",
                                       "[Events]",  "[Colours]", "[TimingPoints]", "[HitObjects]"};

TEST(AdversarialSizes, LineOfSeveralMegabytesInEverySection) {
    constexpr size_t kLine = 4u << 20;
    // The piece is 11 bytes, so 381300 copies give 4194300 bytes, just under 4 MiB. Nearly every
    // second byte is a separator, the opposite extreme to the two uniform lines below.
    const std::string separators = repeat("1,2:3|4 .5[", kLine / 11);
    const std::string text_value = "Tags:" + std::string(kLine, 'a');
    const std::string digits = std::string(kLine, '7');
    for (const std::string* line : {&separators, &text_value, &digits}) {
        // On the header lines, with no section at all.
        ASSERT_TRUE(run_case(*line, kEverything, {}).ok());
        // "Tags:" is a key in [Metadata] and unfitting text elsewhere. Each long line is tried
        // under every header, whether or not it suits the section.
        for (const char* header : kSectionHeaders) {
            // Without a tail the input ends inside the long line. With one, its end has to be
            // found and a short line read after it.
            for (const char* tail : {"", "\n1,1,1,1,0"}) {
                const std::string text = "osu file format v14\n" + std::string(header) + "\n" + *line + tail;
                const CheckResult r = run_case(text, kEverything, {});
                ASSERT_TRUE(r.ok()) << header << ": " << r.message;
            }
        }
    }
}

TEST(AdversarialSizes, MillionEmptyLines) {
    constexpr size_t kLines = 1000000;
    // Repeating LF CR does not give two line ends per pair: each CR joins the LF that follows it,
    // leaving one LF, 999999 CR LF pairs and a final lone CR.
    for (std::string_view eol : {std::string_view("\n"), std::string_view("\r\n"), std::string_view("\r"),
                                 std::string_view("\n\r")}) {
        const std::string empty = repeat(eol, kLines);
        // Ten runs of a million line ends in all: before and after the format line and after each
        // of the eight section headers. The only element line comes last.
        std::string text = empty + "osu file format v14" + empty;
        for (const char* header : kSectionHeaders) text += std::string(header) + empty;
        text += "1,1,1,1,0";
        const CheckResult r = run_case(text, kEverything, {}, [](zembra::Beatmap& m) { m.FormatVersion = 3; });
        ASSERT_TRUE(r.ok()) << r.message;

        // The header after a million empty lines is still found.
        BeatmapFixture f;
        // Starting from 3 means that a final 14 can only have come from the format line.
        f.map.FormatVersion = 3;
        const GuardedBuffer input(text);
        // run_case reports faults but not field values, hence this second parse. One engine is
        // enough, as the comparison above already requires both libraries to write the same bytes.
        f.parse(avx2_engine(), input.view(), kEverything);
        EXPECT_EQ(f.map.FormatVersion, 14);
    }
}

TEST(AdversarialSizes, SliderWithHundredThousandPoints) {
    constexpr uint32_t kPoints = 100000;
    std::string plain;
    std::string typed;
    for (uint32_t k = 0; k < kPoints; ++k) {
        std::string point = "|";
        point.append(std::to_string(k % 512)).append(":").append(std::to_string((k * 7) % 384));
        plain += point;
        // A letter goes before every tenth point except the first: "|B3" at 10, 30, 50 and "|L" at
        // 20, 40, 60. That is 9999 letters, so with the opening one a slider has 10000 typed runs.
        if (k != 0 && k % 10 == 0) typed += k % 20 == 0 ? "|L" : "|B3";
        typed += point;
    }
    struct Case {
        const char* name;
        std::string text;
    };
    // The v14 rows vary what follows the points: another object, the end of the input, or the end
    // before the slide count. The v128 rows put many typed runs in one slider and then in two.
    const Case cases[] = {
        {"v14", "osu file format v14\n[HitObjects]\n1,1,1,2,0,B" + plain + ",1,100\n1,1,2,1,0"},
        {"v14 at end of input", "osu file format v14\n[HitObjects]\n1,1,1,2,0,B" + plain + ",1,100"},
        {"v14 without slide count", "osu file format v14\n[HitObjects]\n1,1,1,2,0,B" + plain},
        {"v128 typed runs", "osu file format v128\n[HitObjects]\n1,1,1,2,0,B2" + typed + ",2,300,2|0,0:0|0:0,0:0:0:0:"},
        {"v128 two sliders", "osu file format v128\n[HitObjects]\n1,1,1,2,0,P" + typed + ",1\r\n2,2,2,6,0,C" + typed + ",1"},
    };
    Capacities ample;
    // Sized for the row with two sliders: 200000 points and 20000 typed runs, with 8 to spare in
    // each array.
    ample.path_points = 2 * kPoints + 8;
    ample.path_segments = kPoints / 5 + 8;
    Capacities one_short = ample;
    // 99999 points, one fewer than a single slider lists, so room runs out at the last point of
    // the first slider.
    one_short.path_points = kPoints - 1;
    Capacities few_segments = ample;
    // Ten segments against the 10000 runs of a typed slider, so this array runs out early while
    // points are still plentiful.
    few_segments.path_segments = 10;
    for (const Case& c : cases) {
        for (const Capacities* caps : {&ample, &one_short, &few_segments}) {
            const CheckResult r = run_case(c.text, kEverything, *caps);
            ASSERT_TRUE(r.ok()) << c.name << ": " << r.message;
        }
    }
}

// ---------------------------------------------------------------------------
// Digit runs of thousands of bytes in every numeric field. Each template
// marks its numeric fields with '#'; one field at a time gets the long run,
// the others a plain 1.

const char* const kNumericTemplates[] = {
    "osu file format v#\n",
    "osu file format v14\n[General]\nAudioLeadIn: #\nPreviewTime: #\nCountdown: #\nSampleSet: #\n"
    "StackLeniency: #\nMode: #\nLetterboxInBreaks: #\nWidescreenStoryboard: #\nEpilepsyWarning: #\n"
    "SpecialStyle: #\nUseSkinSprites: #\nSamplesMatchPlaybackRate: #\nCountdownOffset: #\n"
    "SampleVolume: #\n",
    "osu file format v14\n[Editor]\nBookmarks: #,#\nDistanceSpacing: #\nBeatDivisor: #\nGridSize: #\n"
    "TimelineZoom: #\nVelocityPresets: #,#,#\n",
    "osu file format v14\n[Metadata]\nBeatmapID: #\nBeatmapSetID: #\n",
    "osu file format v14\n[Difficulty]\nHPDrainRate: #\nCircleSize: #\nOverallDifficulty: #\n"
    "ApproachRate: #\nSliderMultiplier: #\nSliderTickRate: #\n",
    "osu file format v3\n[Events]\n0,#,\"bg.jpg\",#,#\nVideo,#,\"v.avi\"\n2,#,#\nBreak,#,#\n",
    "osu file format v14\n[TimingPoints]\n#,#,#,#,#,#,#,#\n#,-#,#,#,#,#,#,#\n",
    "osu file format v14\n[Colours]\nCombo#: #,#,#\nSliderBorder: #,#,#\n",
    "osu file format v14\n[HitObjects]\n#,#,#,1,#,#:#:#:#:\n#,#,#,#,#\n#,#,#,12,#,#,#:#:#:#:\n"
    "#,#,#,128,#,#:#:#:#:#:\n",
    "osu file format v14\n[HitObjects]\n#,#,#,2,#,B#|#:#|#:#,#,#,#|#,#:#|#:#,#:#:#:#:\n",
    "osu file format v128\n[HitObjects]\n#,#,#,2,#,B#|#:#|B#|#:#|L|#:#,#,#,#|#,#:#|#:#,#:#:#:#:\n",
};

TEST(AdversarialNumbers, DigitRunsInEveryNumericField) {
    constexpr size_t kRun = 5000;
    const std::string nines(kRun, '9');
    // 5000 digits are far beyond a double, whose largest value has 309. The others bury a 7 under
    // leading zeros, add signs, underflow to zero with a 1 after 4999 zeros, and use an exponent
    // that overflows by itself. Where a template already has a minus, the signed runs give "--9"
    // or "-+1".
    const std::string runs[] = {
        nines,
        std::string(kRun - 1, '0') + "7",
        "-" + nines,
        "+" + std::string(kRun, '1'),
        "1." + std::string(kRun, '0'),
        "0." + std::string(kRun - 1, '0') + "1",
        nines + "." + nines,
        "1" + std::string(kRun, '0') + "e-" + std::string(kRun, '9'),
        std::string(kRun, '0'),
    };
    for (const char* tmpl : kNumericTemplates) {
        const std::string t = tmpl;
        size_t fields = 0;
        // The comparison yields 0 or 1, so the sum is the number of marks.
        for (char c : t) fields += c == '#';
        for (size_t field = 0; field < fields; ++field) {
            for (const std::string& run : runs) {
                std::string text;
                size_t seen = 0;
                for (char c : t) {
                    if (c != '#') {
                        text += c;
                    } else {
                        // seen numbers the marks from left to right, and the increment happens at
                        // every mark. With field 1, "Combo#: #,#,#" becomes "Combo1: ", the run,
                        // then ",1,1".
                        text += seen++ == field ? run : "1";
                    }
                }
                for (std::string_view ending : {std::string_view("\n"), std::string_view("")}) {
                    // Also with the long field at the very end of the input.
                    const std::string input = ending.empty() ? text.substr(0, text.size() - 1) : text;
                    const CheckResult r = run_case(input, kEverything, {});
                    ASSERT_TRUE(r.ok()) << "field " << field << " of:\n" << t << "\nrun of " << run.size()
                                        << " bytes starting '" << run.substr(0, 3) << "': " << r.message;
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Capacities and initial records.

// Every kind of element several times over, in both position formats.
std::string rich_map(int32_t version) {
    // The first line ends in CR LF and the others in LF, so each map mixes two line-end styles.
    std::string s = ZEMBRA_TEST_FORMAT_HEADER + std::to_string(version) + "\r\n";
    s += "[General]\nMode: 0\nAudioFilename: a.mp3\n";
    s += "[Editor]\nVelocityPresets: 0.5,1,1.5,2\nBookmarks: 1,2,3\n";
    s += "[Metadata]\nTitle:t\nBeatmapID:5\n";
    s += "[Difficulty]\nCircleSize:5\nApproachRate:7\n";
    s += "[Events]\n0,0,\"bg.jpg\"\n";
    for (int i = 0; i < 6; ++i) s += "2," + std::to_string(i * 1000) + "," + std::to_string(i * 1000 + 500) + "\n";
    s += "[TimingPoints]\n";
    for (int i = 0; i < 6; ++i) s += std::to_string(i * 100) + ",500,4,2,1,60,1,0\n";
    s += "[Colours]\n";
    for (int i = 1; i <= 6; ++i) s += "Combo" + std::to_string(i) + ": 1,2,3\n";
    s += "[HitObjects]\n";
    // Four rounds of six lines sharing one time: a plain object, three sliders with different
    // curve forms, and types 12 and 128. That makes 24 objects, 12 of them sliders, at times 1000
    // to 1030.
    for (int i = 0; i < 4; ++i) {
        const std::string t = std::to_string(1000 + i * 10);
        s += "256,192," + t + ",1,0\n";
        s += "100,100," + t + ",2,0,B|1:1|L|2:2|3:3,1,100,2|0,0:0|0:0,0:0:0:0:\n";
        s += "100,100," + t + ",2,0,B4|1:1|2:2,1\n";
        s += "100,100," + t + ",6,0,P|5:5|6:6|7:7,2\n";
        s += "1,2," + t + ",12,0,5000\n";
        s += "1,2," + t + ",128,0,5000:0:0:0:0:\n";
    }
    return s;
}

// Goes from nothing requested to all 32 bits set, which includes bit 0 and bits 10 and up that
// kEverything leaves clear. The single-section masks have everything around their section skipped.
const zembra::SectionMask kMaskVariety[] = {kEverything,
                                            kAllKnown,
                                            0,
                                            0xFFFFFFFFu,
                                            1u << zembra::SectionEditor,
                                            1u << zembra::SectionHitObjects,
                                            (1u << zembra::SectionHitObjects) | (1u << zembra::SectionUnknown)};

TEST(AdversarialCapacities, EveryCapacityZero) {
    for (int32_t version : {14, 128}) {
        const std::string text = rich_map(version);
        for (zembra::SectionMask mask : kMaskVariety) {
            const CheckResult r = run_case(text, mask, Capacities::all(0));
            ASSERT_TRUE(r.ok()) << "v" << version << " mask " << mask << ": " << r.message;
        }
    }
}

TEST(AdversarialCapacities, EveryArrayWithoutStorage) {
    // A host that wants none of the arrays may pass no storage at all.
    const GuardedBuffer input(rich_map(128));
    for (const zembra::EngineInterface* engine : {avx2_engine(), baseline_engine()}) {
        // Zero capacity has to go together with the null pointers set below: the capacity is what
        // tells the engine not to write through them.
        BeatmapFixture f(Capacities::all(0));
        f.map.Breaks.items = nullptr;
        f.map.ComboColours.items = nullptr;
        f.map.TimingPoints.items = nullptr;
        f.map.HitObjects.items = nullptr;
        f.map.Sliders.items = nullptr;
        f.map.PathSegments.items = nullptr;
        f.map.PathPoints.items = nullptr;
        f.map.VelocityPresets.items = nullptr;
        f.parse(engine, input.view(), kEverything);
        // One sum covers all eight counts. They are unsigned, so a nonzero count cannot be
        // cancelled by a negative one.
        EXPECT_EQ(f.map.Breaks.count + f.map.ComboColours.count + f.map.TimingPoints.count +
                      f.map.HitObjects.count + f.map.Sliders.count + f.map.PathSegments.count +
                      f.map.PathPoints.count + f.map.VelocityPresets.count,
                  0u);
    }
}

TEST(AdversarialCapacities, EveryCapacityOneLessThanNeeded) {
    for (int32_t version : {14, 128}) {
        const std::string text = rich_map(version);
        // What each array needs, from a run with room to spare.
        uint64_t needed[kArrayCount];
        // The needs are measured and not written down, so rich_map can change without edits here.
        // They come from the AVX2 library, and the same call checks that the baseline agrees.
        ASSERT_TRUE(run_case(text, kEverything, {}, nullptr, needed).ok());
        // The three default presets need room for three.
        ASSERT_TRUE(run_case("osu file format v14\n[Editor]\n", kEverything, Capacities::all(2)).ok());

        Capacities all_short;
        // Listed in the order of kArrays, because needed[i] and kArrays[i].name use the same
        // index. A different order would shrink one array by another's count.
        uint64_t* all_fields[kArrayCount] = {&all_short.breaks,        &all_short.colours,
                                             &all_short.timing_points, &all_short.hit_objects,
                                             &all_short.sliders,       &all_short.path_segments,
                                             &all_short.path_points,   &all_short.velocity_presets};
        for (size_t i = 0; i < kArrayCount; ++i) {
            // Zero minus one would wrap to the largest 64-bit number and offer boundless room in
            // place of a short array.
            if (needed[i] == 0) continue;
            *all_fields[i] = needed[i] - 1;
            // A fresh set of default capacities for each array, so just one is short: an array
            // that needs 6 gets 5 while the others have room to spare.
            Capacities one{};
            uint64_t* fields[kArrayCount] = {&one.breaks,      &one.colours,       &one.timing_points,
                                             &one.hit_objects, &one.sliders,       &one.path_segments,
                                             &one.path_points, &one.velocity_presets};
            *fields[i] = needed[i] - 1;
            for (zembra::SectionMask mask : {kEverything, kAllKnown}) {
                const CheckResult r = run_case(text, mask, one);
                ASSERT_TRUE(r.ok()) << "v" << version << " " << kArrays[i].name << " capacity "
                                    << needed[i] - 1 << ": " << r.message;
            }
        }
        // Now all arrays are short together, so running out in one has to work while others, such
        // as points and segments of the same slider, run out too.
        const CheckResult r = run_case(text, kEverything, all_short);
        ASSERT_TRUE(r.ok()) << "v" << version << " every array one short: " << r.message;
    }
}

TEST(AdversarialCapacities, RoomPastWhatThirtyTwoBitIndicesReach) {
    // A host may offer more room than the 32-bit index fields can address:
    // the parse is the one with ample room (only the elements written need
    // storage behind them).
    const GuardedBuffer input(rich_map(128));
    for (const zembra::EngineInterface* engine : {avx2_engine(), baseline_engine()}) {
        BeatmapFixture ample;
        ample.parse(engine, input.view(), kEverything);
        BeatmapFixture vast;
        // count carries the capacity into the call and the number of elements out of it. Only the
        // claim grows to 2^40 here; the storage stays at the fixture's default size.
        vast.map.Sliders.count = uint64_t{1} << 40;
        vast.map.PathSegments.count = uint64_t{1} << 40;
        vast.map.PathPoints.count = uint64_t{1} << 40;
        vast.parse(engine, input.view(), kEverything);
        // Without this the comparisons below could pass with both runs having written nothing.
        ASSERT_GT(ample.map.PathPoints.count, 0u);
        EXPECT_EQ(vast.map.Sliders.count, ample.map.Sliders.count);
        EXPECT_EQ(vast.map.PathSegments.count, ample.map.PathSegments.count);
        EXPECT_EQ(vast.map.PathPoints.count, ample.map.PathPoints.count);
        // Compares just the sliders that were written, byte for byte, so an index field that came
        // out differently under the huge capacity would show up.
        EXPECT_EQ(std::memcmp(vast.sliders.storage.data(), ample.sliders.storage.data(),
                              ample.map.Sliders.count * sizeof(zembra::Slider)),
                  0);
        // With the claimed capacity far beyond the storage, the canaries are what reveals a write
        // outside the real arrays.
        EXPECT_TRUE(vast.canaries_intact());
    }
}

TEST(AdversarialRecords, InitialMembersAtTheirExtremes) {
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    // Static, so that the lambda below can read them without a capture.
    static int32_t version;
    static int32_t mode;
    // Cuts away the format line and the original [General] section with its Mode line. Nothing in
    // the text then sets FormatVersion or Mode, and the caller's values stay in force for the
    // whole parse.
    const std::string text = "[General]\nAudioLeadIn: 1\n" + rich_map(14).substr(rich_map(14).find("[Editor]"));
    for (int32_t v : {kMin, -1, 0, 4, 5, 127, 128, kMax}) {
        for (int32_t m : {kMin, -1, 3, 4, kMax}) {
            version = v;
            mode = m;
            const CheckResult r = run_case(text, kEverything, {}, [](zembra::Beatmap& map) {
                map.FormatVersion = version;
                map.Mode = mode;
                // The text has a CircleSize line but none for OverallDifficulty, so the NaN meets
                // a later assignment while the infinity is still there when the parse finishes.
                map.CircleSize = std::numeric_limits<double>::quiet_NaN();
                map.OverallDifficulty = -std::numeric_limits<double>::infinity();
            });
            ASSERT_TRUE(r.ok()) << "FormatVersion " << v << " Mode " << m << ": " << r.message;
        }
    }
}

// ---------------------------------------------------------------------------
// Structure.

TEST(AdversarialStructure, RepeatedSections) {
    std::string once = rich_map(128);
    // Drops the format line, so the joined text has it once at the top and repeats only the
    // sections.
    once = once.substr(once.find("[General]"));
    // Four copies, with an empty line before the third and an unknown section before the fourth,
    // so known sections are entered again both directly and after a skipped one.
    const std::string text = "osu file format v128\n" + once + once + "\r\n" + once + "[Mystery]\nx\n" + once;
    for (zembra::SectionMask mask : kMaskVariety) {
        const CheckResult r = run_case(text, mask, {});
        ASSERT_TRUE(r.ok()) << "mask " << mask << ": " << r.message;
        // One copy already lists six breaks, timing points and colours, so 5 is too small from the
        // first copy on, and the later copies arrive when those arrays have no room.
        const CheckResult tight = run_case(text, mask, Capacities::all(5));
        ASSERT_TRUE(tight.ok()) << "mask " << mask << ", capacity 5: " << tight.message;
    }
}

TEST(AdversarialStructure, ByteOrderMarkAlone) {
    // Whole, cut short, doubled and missing its first byte, and followed by a header or by empty
    // lines. The shortest inputs end at the unreadable page before three bytes can be read.
    const std::string_view texts[] = {
        "\xEF\xBB\xBF", "\xEF", "\xEF\xBB", "\xEF\xBB\xBF\n", "\xEF\xBB\xBF\xEF\xBB\xBF",
        "\xEF\xBB\xBF[General]", "\xBB\xBF", "\xEF\xBB\xBF\r\n\r\n"};
    for (std::string_view text : texts) {
        for (zembra::SectionMask mask : kMaskVariety) {
            const CheckResult r = run_case(text, mask, {});
            ASSERT_TRUE(r.ok()) << r.message;
        }
        // No header: FormatVersion keeps the caller's value; the end step still
        // runs, since the input is not empty.
        for (const zembra::EngineInterface* engine : {avx2_engine(), baseline_engine()}) {
            // A new fixture for each engine, because the parse overwrites the starting values set
            // below.
            BeatmapFixture f;
            f.map.FormatVersion = 77;
            f.map.Mode = 0;
            f.map.CircleSize = 12.0;
            f.map.OverallDifficulty = 6.5;
            const GuardedBuffer input(text);
            f.parse(engine, input.view(), kEverything);
            EXPECT_EQ(f.map.FormatVersion, 77);
            // No line gives ApproachRate, so it takes the 6.5 of OverallDifficulty, and the
            // CircleSize of 12 is brought down to 10. Both numbers are exact in binary, so plain
            // equality works.
            EXPECT_EQ(f.map.ApproachRate, 6.5);
            EXPECT_EQ(f.map.CircleSize, 10.0);
            // The presets are the three defaults, present although the text has no [Editor]
            // section.
            EXPECT_EQ(f.map.VelocityPresets.count, 3u);
            EXPECT_EQ(f.map.HitObjects.count, 0u);
        }
    }
}

}  // namespace
}  // namespace zembra_test
