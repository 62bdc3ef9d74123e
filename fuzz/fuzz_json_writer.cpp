// Fuzz target: the helper's JSON writer (zembra_write_json). For any bytes in
// the record's text members, any path and any numbers, both layouts are one
// valid JSON document of valid UTF-8 (checked by a strict reader of the
// tests' own, not by the writer), with the same members in the same order;
// the one-line form is one line; "path" (with "path_bytes" when present)
// reads back to the path's bytes, "path_bytes" comes only when the path is
// not valid UTF-8, and text that is valid UTF-8 reads back as it is.
//
// Layout: fuzz/text_case.h.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_require.h"
#include "support/json_check.h"
#include "text_case.h"
#include "utf8_text.h"
#include "zembra_host.h"

namespace {

std::string write(const zembra_fuzz::TextCase& c, uint32_t flags) {
    char* json = nullptr;
    uint64_t size = 0;
    const bool with_path = (c.flags & 2) != 0;
    const ZembraStatus status = zembra_write_json(&c.map, c.flags & 4 ? 1 : 0, with_path ? c.path.data() : nullptr,
                                                  with_path ? c.path.size() : 0, flags, &json, &size, nullptr, 0);
    REQUIRE(status == ZEMBRA_OK);
    REQUIRE(json != nullptr && json[size] == '\0');
    std::string text(json, size);
    zembra_free(json);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const zembra_fuzz::TextCase c = zembra_fuzz::read_text_case(data, size);
    const std::string line = write(c, ZEMBRA_JSON_ONE_LINE);
    const std::string indented = write(c, 0);
    REQUIRE(!line.empty() && line.find('\n') == line.size() - 1);

    const zembra_test::JsonDocument doc = zembra_test::read_json_document(line);
    if (!doc.ok) std::fprintf(stderr, "invalid JSON: %s\n", doc.error.c_str());
    REQUIRE(doc.ok);
    const zembra_test::JsonDocument same = zembra_test::read_json_document(indented);
    REQUIRE(same.ok);
    REQUIRE(same.keys == doc.keys && same.strings == doc.strings);

    const bool with_path = (c.flags & 2) != 0;
    const std::string* path = doc.string_member("path");
    const std::string* path_bytes = doc.string_member("path_bytes");
    REQUIRE((path != nullptr) == with_path);
    if (with_path) {
        const bool valid = zembra_json::is_valid_utf8(c.path);
        REQUIRE((path_bytes != nullptr) == !valid);
        std::string bytes = *path;
        if (path_bytes != nullptr) REQUIRE(zembra_test::decode_base64(*path_bytes, &bytes));
        REQUIRE(bytes == c.path);
    }
    const std::string* title = doc.string_member("Title");
    const std::string_view title_bytes(c.map.Title.data ? c.map.Title.data : "", c.map.Title.size);
    REQUIRE((title != nullptr) == (c.map.Title.data != nullptr));
    if (title != nullptr && zembra_json::is_valid_utf8(title_bytes)) REQUIRE(*title == title_bytes);
    return 0;
}
