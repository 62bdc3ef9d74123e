// Key tables: every key is found by its bytes, and nothing that merely
// resembles a key is.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "sections/key_tables.h"
#include "support/guarded_buffer.h"

namespace zembra {
namespace {

using zembra_test::GuardedBuffer;

// Looks the text up from a buffer of its own, so that a match can only come
// from comparing bytes, and no byte after the key may be read.
template <typename Table>
const void* find_in(const Table& table, const std::string& key) {
    GuardedBuffer buf(key);
    // Tables whose entries have a handler member go to lookup_key, the others to lookup_name. The
    // condition depends on Table, so the branch not taken is never instantiated. Both results
    // convert to const void*, which lets one check compare entry addresses for either kind.
    if constexpr (requires { table.entries[0].handler; }) {
        return lookup_key(table, StrView{buf.data(), buf.size()});
    } else {
        return lookup_name(table, StrView{buf.data(), buf.size()});
    }
}

std::string swap_case(std::string s) {
    for (char& c : s) {
        // The character functions are undefined for negative values other than EOF, which a plain
        // char may hold.
        const auto u = static_cast<unsigned char>(c);
        c = static_cast<char>(std::isupper(u) ? std::tolower(u) : std::toupper(u));
    }
    return s;
}

template <typename Table>
void check_table(const Table& table, const char* name) {
    SCOPED_TRACE(name);
    for (const auto& e : table.entries) {
        // Built from the stored length, so a length that disagrees with the text shows up as a
        // failed lookup.
        const std::string key(e.text, e.length);
        // The address must be that of this very entry, so two entries with the same text cannot
        // both pass.
        EXPECT_EQ(find_in(table, key), &e) << key << ": every key is found";
        // This and the next check assume that no key is another key plus "s" or minus its last
        // byte. Adding such a pair to a table, say "Break" and "Breaks", would fail here.
        EXPECT_EQ(find_in(table, key + "s"), nullptr) << key << ": one byte too long";
        EXPECT_EQ(find_in(table, key.substr(0, key.size() - 1)), nullptr)
            << key << ": one byte short";
        // A key without letters is its own swapped form and would rightly be found.
        if (swap_case(key) != key) {
            EXPECT_EQ(find_in(table, swap_case(key)), nullptr) << key << ": other letter case";
        }
        std::string first_lower = key;
        // Indexing the first byte needs a non-empty key, and the lookup of "" below expects no
        // match either.
        first_lower[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(key[0])));
        if (first_lower != key) {
            EXPECT_EQ(find_in(table, first_lower), nullptr) << key << ": first letter lower";
        }
    }
    EXPECT_EQ(find_in(table, ""), nullptr) << "empty key";
}

TEST(KeyTables, EveryKeyIsFoundAndNearMissesAreNot) {
    check_table(kGeneralKeys, "General");
    check_table(kMetadataKeys, "Metadata");
    check_table(kDifficultyKeys, "Difficulty");
    check_table(kEditorKeys, "Editor");
    check_table(kEventTypes, "Events");
    check_table(kCountdownNames, "Countdown names");
    check_table(kSampleSetNames, "SampleSet names");
}

TEST(KeyTables, KeysHandledOutsideTheTablesAreNotInThem) {
    EXPECT_EQ(find_in(kDifficultyKeys, "ApproachRate"), nullptr);
    EXPECT_EQ(find_in(kEditorKeys, "VelocityPresets"), nullptr);
}

TEST(KeyTables, KeyPastTheLongestIsTurnedAwayEvenWithAKnownPrefix) {
    // "SamplesMatchPlaybackRate" is the longest [General] key (24 bytes).
    EXPECT_NE(find_in(kGeneralKeys, "SamplesMatchPlaybackRate"), nullptr);
    // One byte more than the longest key, 25 in all, with the first 24 matching.
    EXPECT_EQ(find_in(kGeneralKeys, "SamplesMatchPlaybackRate1"), nullptr);
    EXPECT_EQ(find_in(kEventTypes, "Breaks"), nullptr) << "six bytes, prefix is a type";
    EXPECT_EQ(find_in(kCountdownNames, "DoubleSpeedX"), nullptr);
}

TEST(KeyTables, NameValuesFollowTheirNames) {
    const char* countdown[] = {"None", "Normal", "HalfSpeed", "DoubleSpeed"};
    const char* sample_set[] = {"None", "Normal", "Soft", "Drum"};
    // The array index doubles as the expected value, so "None" must be 0 and "DoubleSpeed" and
    // "Drum" must both be 3. The order of the two arrays is part of the test.
    for (int32_t v = 0; v < 4; ++v) {
        const auto* c = static_cast<const NameEntry*>(find_in(kCountdownNames, countdown[v]));
        const auto* s = static_cast<const NameEntry*>(find_in(kSampleSetNames, sample_set[v]));
        // Stops the test before a missing name is dereferenced below.
        ASSERT_NE(c, nullptr);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(c->value, v) << countdown[v];
        EXPECT_EQ(s->value, v) << sample_set[v];
    }
}

}  // namespace
}  // namespace zembra
