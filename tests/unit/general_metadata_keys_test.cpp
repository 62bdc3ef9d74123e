// [General] and [Metadata] handlers, each run through its section reader.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "section_run.h"
#include "sections/section_readers.h"

namespace zembra {
namespace {

using zembra_test::SectionRun;
using zembra_test::sentinel_value;

// Runs small pieces of [General] or [Metadata] text through the section readers and checks what
// lands in the Beatmap. The helpers general and metadata pair the text with a reader in a
// SectionRun, and the tests then look at its map(). An accepted line must set its member and leave
// RejectedLines at 0, while a refused one must leave the member at its sentinel value and count 1.
// Table rows get a SectionRun of their own, so the counter can be compared with 0 or 1 and no row
// sees what another one wrote.
SectionRun general(std::string_view text, int32_t version = 14) {
    return SectionRun(
        text,
        [](const char* b, const char* e, Beatmap* m) { return read_general_section(b, e, m, nullptr); },
        {}, version);
}

// No version is passed here, so a metadata run uses whatever SectionRun takes by default, unlike
// general, which hands its version on.
SectionRun metadata(std::string_view text) {
    return SectionRun(text, [](const char* b, const char* e, Beatmap* m) {
        return read_metadata_section(b, e, m, nullptr);
    });
}

// A 32-bit member after one line: the value, or the sentinel when refused.
struct IntCase {
    std::string_view line;
    // A pointer to member lets one table cover different keys, as long as their members are
    // int32_t; the 64-bit identifiers need their own table below.
    int32_t Beatmap::*member;
    bool accepted;
    // Compared only when accepted is true. Refused rows put 0 here as a filler, and the sentinel
    // is expected instead.
    int32_t value;
    const char* why;
};

// Takes a half-open range of rows and reads them all with the same format version.
void check_int_cases(const IntCase* begin, const IntCase* end, int32_t version = 14) {
    for (const IntCase* c = begin; c != end; ++c) {
        SectionRun run(general(c->line, version));
        const int32_t expected = c->accepted ? c->value : sentinel_value<int32_t>();
        // The line is part of the failure message because many rows share a member and the reason
        // alone would not identify the row.
        EXPECT_EQ(run.map().*(c->member), expected) << c->line << ": " << c->why;
        EXPECT_EQ(run.map().RejectedLines, c->accepted ? 0u : 1u) << c->line << ": " << c->why;
    }
}

// The two name-or-number keys follow different rules. Countdown ORs a comma list, so "Normal,
// HalfSpeed" gives 3, the same number as DoubleSpeed alone, and it keeps a plain 7. SampleSet
// takes one name or a number from 0 to 3, and any comma refuses the line. For AudioLeadIn the
// limits have the same size on both sides, so -2147483648 is refused although an int32_t could
// hold it.
TEST(GeneralKeys, IntegerAndEnumerationKeys) {
    const IntCase cases[] = {
        {"AudioLeadIn: -500", &Beatmap::AudioLeadIn, true, -500, "negative allowed"},
        {"AudioLeadIn: 2147483648", &Beatmap::AudioLeadIn, false, 0, "past the field range"},
        {"AudioLeadIn: -2147483648", &Beatmap::AudioLeadIn, false, 0, "range is symmetric"},
        {"AudioLeadIn: 1.5", &Beatmap::AudioLeadIn, false, 0, "fraction"},
        {"AudioLeadIn:", &Beatmap::AudioLeadIn, false, 0, "empty value"},
        {"SampleVolume: 150", &Beatmap::SampleVolume, true, 150, "no range check"},
        {"CountdownOffset: 3", &Beatmap::CountdownOffset, true, 3, "plain"},
        {"Mode: 3", &Beatmap::Mode, true, 3, "highest mode"},
        {"Mode: 0", &Beatmap::Mode, true, 0, "lowest mode"},
        {"Mode: 4", &Beatmap::Mode, false, 0, "above 3"},
        {"Mode: -1", &Beatmap::Mode, false, 0, "negative"},
        {"Countdown: DoubleSpeed", &Beatmap::Countdown, true, 3, "name"},
        {"Countdown: 7", &Beatmap::Countdown, true, 7, "number outside 0..3 is kept"},
        {"Countdown: Normal, HalfSpeed", &Beatmap::Countdown, true, 3, "names are ORed"},
        {"Countdown: doublespeed", &Beatmap::Countdown, false, 0, "lower case name"},
        {"Countdown: Normal,", &Beatmap::Countdown, false, 0, "trailing comma"},
        {"SampleSet: Soft", &Beatmap::SampleSet, true, 2, "name"},
        {"SampleSet: None", &Beatmap::SampleSet, true, 0, "name with value 0"},
        {"SampleSet: 3", &Beatmap::SampleSet, true, 3, "number"},
        {"SampleSet: 4", &Beatmap::SampleSet, false, 0, "past 3"},
        {"SampleSet: -1", &Beatmap::SampleSet, false, 0, "negative"},
        {"SampleSet: Normal,Soft", &Beatmap::SampleSet, false, 0, "a comma anywhere"},
        {"SampleSet: None,", &Beatmap::SampleSet, false, 0, "a trailing comma"},
        {"SampleSet: HalfSpeed", &Beatmap::SampleSet, false, 0, "a Countdown name"},
    };
    check_int_cases(std::begin(cases), std::end(cases));
}

// Below version 5 the reader adds 24 to the value, except to -1, which is kept as it is. So -2
// becomes 22, and 2147483647 + 24 = 2147483671 wraps by 2^32 to -2147483625 and is still accepted.
TEST(GeneralKeys, PreviewTimeShiftFollowsTheFormatVersion) {
    struct Case {
        std::string_view line;
        int32_t version;
        int32_t value;
        const char* why;
    };
    const Case cases[] = {
        {"PreviewTime: 1000", 4, 1024, "version 4 is shifted"},
        {"PreviewTime: 1000", 5, 1000, "version 5 is not"},
        {"PreviewTime: 1000", -3, 1024, "negative versions are below 5"},
        {"PreviewTime: -1", 4, -1, "-1 is never shifted"},
        {"PreviewTime: -2", 4, 22, "other negatives are"},
        {"PreviewTime: 2147483647", 4, -2147483625, "the sum wraps in 32 bits"},
    };
    for (const Case& c : cases) {
        SectionRun run(general(c.line, c.version));
        EXPECT_EQ(run.map().PreviewTime, c.value) << c.why;
        EXPECT_EQ(run.map().RejectedLines, 0u) << c.why;
    }
    // Version 4 is chosen so that a shift would be due. The member must still equal the sentinel
    // exactly, which shows that a refused value is neither stored nor shifted.
    SectionRun refused(general("PreviewTime: soon", 4));
    EXPECT_EQ(refused.map().PreviewTime, sentinel_value<int32_t>());
    EXPECT_EQ(refused.map().RejectedLines, 1u);
}

TEST(GeneralKeys, Flags) {
    // Runs parallel to keys: entry k here is the member that key k writes. Both arrays must be
    // extended together and in the same order, since the loop takes its length from this one
    // alone.
    uint8_t Beatmap::*const flags[] = {
        &Beatmap::LetterboxInBreaks, &Beatmap::WidescreenStoryboard, &Beatmap::EpilepsyWarning,
        &Beatmap::SpecialStyle, &Beatmap::SamplesMatchPlaybackRate,
    };
    const char* const keys[] = {"LetterboxInBreaks", "WidescreenStoryboard", "EpilepsyWarning",
                                "SpecialStyle", "SamplesMatchPlaybackRate"};
    struct Case {
        std::string_view value;
        bool accepted;
        uint8_t flag;
        const char* why;
    };
    // The value must be a number, but only 1 sets the flag: 2 and -1 store 0 and the line still
    // counts as accepted.
    const Case cases[] = {
        {"1", true, 1, "one sets the flag"},
        {"0", true, 0, "zero clears it"},
        {"2", true, 0, "other numbers clear it and are accepted"},
        {"-1", true, 0, "negative clears it"},
        {" 1 ", true, 1, "blanks around"},
        {"true", false, 0, "a word is refused"},
        {"", false, 0, "empty is refused"},
    };
    for (size_t k = 0; k < std::size(flags); ++k) {
        for (const Case& c : cases) {
            // The key and value are joined with a bare colon, so the empty row tests "Key:" and
            // the row with blanks brings its own.
            SectionRun run(general(std::string(keys[k]) + ":" + std::string(c.value)));
            const uint8_t expected = c.accepted ? c.flag : sentinel_value<uint8_t>();
            EXPECT_EQ(run.map().*flags[k], expected) << keys[k] << ": " << c.why;
            EXPECT_EQ(run.map().RejectedLines, c.accepted ? 0u : 1u) << keys[k] << ": " << c.why;
        }
    }
}

// Unlike the flags above, this key is not read as a number. "10" and "1x" set it because the first
// byte after the blank is 1, while "01" clears it. An empty value stores 0 rather than leaving the
// sentinel.
TEST(GeneralKeys, UseSkinSpritesLooksAtTheFirstByteAndNeverRefuses) {
    struct Case {
        std::string_view line;
        uint8_t flag;
    };
    const Case cases[] = {
        {"UseSkinSprites: 1", 1}, {"UseSkinSprites: 10", 1}, {"UseSkinSprites: 1x", 1},
        {"UseSkinSprites: 0", 0}, {"UseSkinSprites: yes", 0}, {"UseSkinSprites:", 0},
        {"UseSkinSprites: 01", 0},
    };
    for (const Case& c : cases) {
        SectionRun run(general(c.line));
        EXPECT_EQ(run.map().UseSkinSprites, c.flag) << c.line;
        EXPECT_EQ(run.map().RejectedLines, 0u) << c.line;
    }
}

// The value is read in float precision and then stored as a double, so 0.7 must come back as the
// widened 0.7f, not as the double 0.7. The bound 2147483648 is a power of two, which a float holds
// exactly.
TEST(GeneralKeys, StackLeniencyIsAFloatWidened) {
    struct Case {
        std::string_view line;
        bool accepted;
        double value;
        const char* why;
    };
    const Case cases[] = {
        {"StackLeniency: 0.7", true, static_cast<double>(0.7f), "float precision"},
        {"StackLeniency: -0.5", true, -0.5, "no clamp"},
        {"StackLeniency: 2147483648", true, 2147483648.0, "at the bound"},
        {"StackLeniency: 0.7x", false, 0, "letter after the number"},
        {"StackLeniency: 0.7 x", false, 0, "word after the number"},
        {"StackLeniency: 3e9", false, 0, "past the bound"},
        {"StackLeniency: nan", false, 0, "NaN never passes the bound"},
        {"StackLeniency:", false, 0, "empty"},
        {"StackLeniency: 0,7", false, 0, "decimal comma"},
    };
    for (const Case& c : cases) {
        SectionRun run(general(c.line));
        if (c.accepted) {
            // An exact comparison is right here, because widening a float to a double loses
            // nothing.
            EXPECT_EQ(run.map().StackLeniency, c.value) << c.why;
        } else {
            EXPECT_EQ(run.map().RejectedLines, 1u) << c.why;
            EXPECT_EQ(run.map().StackLeniency, sentinel_value<double>()) << c.why;
        }
    }
}

// Blanks on both sides and the carriage return are cut off, but the blank inside "my song.mp3"
// stays.
TEST(GeneralKeys, TextKeysKeepTheTrimmedView) {
    SectionRun run(general(
        "AudioFilename:  my song.mp3 \r\n"
        "OverlayPosition: Above\n"
        "SkinPreference:\n"));
    EXPECT_EQ(run.text(run.map().AudioFilename), "my song.mp3");
    EXPECT_EQ(run.text(run.map().OverlayPosition), "Above");
    // A text key with nothing after the colon is accepted as an empty view, where the numeric keys
    // refuse an empty value.
    EXPECT_EQ(run.map().SkinPreference.size, 0u);
    EXPECT_EQ(run.map().RejectedLines, 0u);
}

TEST(MetadataKeys, TextKeys) {
    StrView Beatmap::*const members[] = {&Beatmap::Title,   &Beatmap::TitleUnicode,
                                         &Beatmap::Artist,  &Beatmap::ArtistUnicode,
                                         &Beatmap::Creator, &Beatmap::Version,
                                         &Beatmap::Source,  &Beatmap::Tags};
    const char* const keys[] = {"Title", "TitleUnicode", "Artist", "ArtistUnicode",
                                "Creator", "Version", "Source", "Tags"};
    for (size_t k = 0; k < std::size(keys); ++k) {
        // The value is wrapped in a UTF-8 no-break space and an ideographic space as well as plain
        // blanks. Trimming must remove all of them and keep the comma and blank inside "a, b".
        SectionRun run(metadata(std::string(keys[k]) + ":\xC2\xA0 a, b \xE3\x80\x80"));
        EXPECT_EQ(run.text(run.map().*members[k]), "a, b") << keys[k];
        SectionRun empty(metadata(std::string(keys[k]) + ":"));
        EXPECT_EQ((empty.map().*members[k]).size, 0u) << keys[k] << ": empty value";
    }
}

// The members are 64 bits wide, but the accepted range is that of a 32-bit integer, so 2147483648
// is refused. Widening must keep the sign: -5 stays -5 and does not turn into 4294967291.
TEST(MetadataKeys, IdentifiersWidenWithTheirSign) {
    struct Case {
        std::string_view line;
        int64_t Beatmap::*member;
        bool accepted;
        int64_t value;
    };
    const Case cases[] = {
        {"BeatmapID: -5", &Beatmap::BeatmapID, true, -5},
        {"BeatmapID: 2147483647", &Beatmap::BeatmapID, true, 2147483647},
        {"BeatmapID: 2147483648", &Beatmap::BeatmapID, false, 0},
        {"BeatmapSetID: 123", &Beatmap::BeatmapSetID, true, 123},
        {"BeatmapSetID: abc", &Beatmap::BeatmapSetID, false, 0},
    };
    for (const Case& c : cases) {
        SectionRun run(metadata(c.line));
        const int64_t expected = c.accepted ? c.value : sentinel_value<int64_t>();
        EXPECT_EQ(run.map().*c.member, expected) << c.line;
        EXPECT_EQ(run.map().RejectedLines, c.accepted ? 0u : 1u) << c.line;
    }
}

// A key that belongs to another section is ignored, not refused: Mode keeps its sentinel and
// RejectedLines stays 0.
TEST(MetadataKeys, GeneralKeysAreNotMetadataKeys) {
    SectionRun run(metadata("Mode: 1\nAudioFilename: x\n"));
    EXPECT_EQ(run.map().Mode, sentinel_value<int32_t>());
    EXPECT_EQ(run.map().RejectedLines, 0u);
}

}  // namespace
}  // namespace zembra
