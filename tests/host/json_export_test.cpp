// zembra_write_json: the text rule on map text and paths, the members the
// helper adds before the record's own ("path", "path_bytes",
// "format_header"), the two layouts, and the failures.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "support/json_check.h"
#include "zembra_host.h"

namespace {

// Runs zembra_write_json on default records, some with a title added, and checks the output both
// as text and through the test JSON reader. The helper write_json is the shared route: it hands
// over outputs with junk in them, checks them for either outcome, copies the text into a Written
// and frees the original. On top of it, written_title cuts out a single member. The last test
// calls the function directly, since it needs null outputs and mismatched path arguments that the
// helper cannot pass on. No engine is involved, because the defaults already make a complete
// record.
struct Written {
    ZembraStatus status;
    std::string json;
    std::string error;
};

// A null path pointer means no path and passes a null address with size 0. Flags of 0 choose the
// indented layout.
Written write_json(const ZembraBeatmap& map, int header_found, const std::string* path, uint32_t flags = 0) {
    char* json = reinterpret_cast<char*>(1);  // the call sets it either way
    uint64_t size = 1;
    char error[ZEMBRA_ERROR_SIZE] = "";
    const ZembraStatus status = zembra_write_json(&map, header_found, path ? path->data() : nullptr,
                                                  path ? path->size() : 0, flags, &json, &size, error, sizeof error);
    // The text is copied by its reported size, so a NUL inside it would not cut it short, and the
    // copy outlives the free below.
    Written w{status, json ? std::string(json, size) : std::string(), error};
    if (status == ZEMBRA_OK) {
        // The terminator lies just past the reported size and is not counted in it.
        EXPECT_EQ(json[size], '\0');
    } else {
        EXPECT_EQ(json, nullptr);
        EXPECT_EQ(size, 0u);
    }
    zembra_free(json);
    return w;
}

// The record only borrows the title: the bytes must stay alive until the JSON has been written.
// The explicit size lets a title contain NUL bytes.
ZembraBeatmap map_with_title(std::string_view title) {
    ZembraBeatmap map;
    zembra_set_defaults(&map);
    map.Title = ZembraStrView{title.data(), title.size()};
    return map;
}

// The JSON text of the title, as written between its quotes.
std::string written_title(std::string_view title) {
    // The searches below depend on the one-line layout, which puts no blank after the colon.
    const std::string json = write_json(map_with_title(title), 1, nullptr, ZEMBRA_JSON_ONE_LINE).json;
    // The 9 skips the searched text itself, which is nine characters long from the first quote of
    // the name to the opening quote of the value.
    const size_t from = json.find("\"Title\":\"") + 9;
    // Relies on TitleUnicode directly following Title. The pattern cannot match inside the title,
    // as quotes there are written with a backslash before them.
    const size_t to = json.find("\",\"TitleUnicode\"");
    return json.substr(from, to - from);
}

TEST(JsonExport, MapTextUnderTheTextRule) {
    // The UTF-8 form of U+FFFD, the replacement character that stands in for bytes that are not
    // valid UTF-8.
    const std::string fffd = "\xEF\xBF\xBD";
    // Invalid bytes are replaced once per longest piece that could still begin a valid sequence.
    // E2 82 is such a beginning, so the pair gives one replacement; C0 can never begin one, so C0
    // AF gives two. The row with controls states its length, 11, because a plain literal would end
    // at the NUL.
    const struct {
        std::string_view bytes;
        std::string written;
        const char* reason;
    } cases[] = {
        {"plain", "plain", "ASCII as it is"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5", "valid UTF-8 as it is"},
        {"a\"b\\c", "a\\\"b\\\\c", "quote and backslash escaped"},
        {std::string_view("\x1b]0;x\x07\n\t\x7f\0z", 11), "\\u001b]0;x\\u0007\\u000a\\u0009\\u007f\\u0000z",
         "controls, DEL and NUL escaped"},
        {"x\xFFy", "x" + fffd + "y", "a byte that starts nothing"},
        {"\xC3", fffd, "a lead byte at the end"},
        {"\xE2\x82x", fffd + "x", "a cut 3-byte sequence is one subpart"},
        {"\xF0\x9F\x8E", fffd, "a cut 4-byte sequence is one subpart"},
        {"\xC0\xAF", fffd + fffd, "an overlong 2-byte form: two"},
        {"\xE0\x80\xAF", fffd + fffd + fffd, "an overlong 3-byte form: three"},
        {"\xED\xA0\x80", fffd + fffd + fffd, "a surrogate: three"},
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd, "past U+10FFFF: four"},
        {"\x80\xBF", fffd + fffd, "lone continuation bytes: one each"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(written_title(c.bytes), c.written) << c.reason;
    }
}

TEST(JsonExport, APathReadsBackToItsBytes) {
    ZembraBeatmap map;
    zembra_set_defaults(&map);
    // Two names that a byte-for-character mapping would print alike.
    const std::string names[] = {"names/x\xFF.txt", "names/x\xC3\xBF.txt", "plain/\xE2\x82\xAC.txt",
                                 std::string("nul\0and\nnewline", 15)};
    std::string shown[4];
    for (int i = 0; i < 4; ++i) {
        for (const uint32_t flags : {0u, ZEMBRA_JSON_ONE_LINE}) {
            const Written w = write_json(map, 1, &names[i], flags);
            ASSERT_EQ(w.status, ZEMBRA_OK) << w.error;
            const zembra_test::JsonDocument doc = zembra_test::read_json_document(w.json);
            ASSERT_TRUE(doc.ok) << doc.error;
            ASSERT_NE(doc.string_member("path"), nullptr);
            shown[i] = *doc.string_member("path");
            // Present only when the shown path has lost information; then the decoded bytes
            // replace the shown text as the value to compare. Otherwise the shown text must
            // already equal the name.
            const std::string* base64 = doc.string_member("path_bytes");
            std::string bytes = shown[i];
            if (base64 != nullptr) {
                ASSERT_TRUE(zembra_test::decode_base64(*base64, &bytes));
                EXPECT_EQ(doc.keys[1], "path_bytes");
            }
            EXPECT_EQ(bytes, names[i]) << "flags " << flags;
            EXPECT_EQ(base64 != nullptr, i == 0) << "path_bytes only for a name that is not valid UTF-8";
        }
    }
    // The byte FF is shown as U+FFFD, while C3 BF is valid UTF-8 for U+00FF and stays. Mapping
    // each byte to a character would have turned the FF into U+00FF as well, making the two names
    // look the same.
    EXPECT_EQ(shown[0], "names/x\xEF\xBF\xBD.txt");
    EXPECT_NE(shown[0], shown[1]);
}

TEST(JsonExport, HelperMembersComeBeforeTheRecordsOwn) {
    ZembraBeatmap map;
    zembra_set_defaults(&map);
    const std::string path = "maps/a.txt";
    // The 7 shows that any non-zero header_found is written as true, not only 1.
    const struct {
        const std::string* path;
        int header_found;
        std::vector<std::string> first_keys;
        const char* expected_start;
    } cases[] = {
        {nullptr, 1, {"format_header", "FormatVersion"}, "{\"format_header\":true,\"FormatVersion\":14,"},
        {nullptr, 0, {"format_header", "FormatVersion"}, "{\"format_header\":false,"},
        {&path, 7, {"path", "format_header", "FormatVersion"}, "{\"path\":\"maps/a.txt\",\"format_header\":true,"},
    };
    for (const auto& c : cases) {
        const Written line = write_json(map, c.header_found, c.path, ZEMBRA_JSON_ONE_LINE);
        ASSERT_EQ(line.status, ZEMBRA_OK);
        EXPECT_EQ(line.json.rfind(c.expected_start, 0), 0u) << line.json.substr(0, 80);
        // The first newline found must also be the last character, which rules out any other
        // newline in the text.
        EXPECT_EQ(line.json.find('\n'), line.json.size() - 1) << "one line, ending in a newline";
        const zembra_test::JsonDocument doc = zembra_test::read_json_document(line.json);
        ASSERT_TRUE(doc.ok) << doc.error;
        EXPECT_EQ(std::vector<std::string>(doc.keys.begin(), doc.keys.begin() + static_cast<long>(c.first_keys.size())),
                  c.first_keys);

        // Indented: the same document, one member per line.
        const Written indented = write_json(map, c.header_found, c.path, 0);
        const zembra_test::JsonDocument same = zembra_test::read_json_document(indented.json);
        ASSERT_TRUE(same.ok) << same.error;
        EXPECT_EQ(same.keys, doc.keys);
        EXPECT_EQ(indented.json.rfind("{\n  \"", 0), 0u);
        EXPECT_NE(indented.json.find(c.header_found ? "\n  \"format_header\": true,\n"
                                                    : "\n  \"format_header\": false,\n"),
                  std::string::npos);
    }
}

TEST(JsonExport, RefusesBadArguments) {
    ZembraBeatmap map;
    zembra_set_defaults(&map);
    char* json = nullptr;
    uint64_t size = 0;
    char error[ZEMBRA_ERROR_SIZE];
    EXPECT_EQ(zembra_write_json(nullptr, 1, nullptr, 0, 0, &json, &size, error, sizeof error), ZEMBRA_ERROR_ARGUMENT);
    EXPECT_EQ(zembra_write_json(&map, 1, nullptr, 0, 0, nullptr, &size, error, sizeof error), ZEMBRA_ERROR_ARGUMENT);
    EXPECT_EQ(zembra_write_json(&map, 1, nullptr, 0, 0, &json, nullptr, error, sizeof error), ZEMBRA_ERROR_ARGUMENT);
    // A null path is accepted only with size 0; a size of 3 promises bytes that are not there.
    EXPECT_EQ(zembra_write_json(&map, 1, nullptr, 3, 0, &json, &size, error, sizeof error), ZEMBRA_ERROR_ARGUMENT);
    EXPECT_EQ(zembra_write_json(&map, 1, nullptr, 0, 2u, &json, &size, error, sizeof error), ZEMBRA_ERROR_ARGUMENT);
    EXPECT_STREQ(error, "unknown flags");
    EXPECT_EQ(json, nullptr);
    // A path with a size needs no NUL: its bytes are taken as given.
    const char path[] = {'a', '\0', 'b'};
    // Passing no error buffer, as null with size 0, is allowed.
    ASSERT_EQ(zembra_write_json(&map, 1, path, sizeof path, 1, &json, &size, nullptr, 0), ZEMBRA_OK);
    // Twenty characters reach exactly to the quote that opens the next member, with the NUL in the
    // path written as a six-character escape.
    EXPECT_EQ(std::string(json, 20), "{\"path\":\"a\\u0000b\",\"");
    zembra_free(json);
}

}  // namespace
