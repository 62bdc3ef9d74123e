// JSON text as every JSON this project prints is written: the layouts, the
// numbers, the strings under the text rule, and paths that read back to
// their bytes.
//
// Numbers are exact: integers as they are; floats and doubles in their
// shortest form that reads back to the same bits; NaN and the infinities,
// which JSON lacks, as the strings "NaN", "Infinity" and "-Infinity".
//
// Strings follow the text rule (docs/hosts.md, "Text and paths"): text that
// is not valid UTF-8 is read with one U+FFFD per maximal ill-formed subpart;
// '"', '\' and the control bytes (below 0x20, and DEL) are escaped, the
// controls as \u00XX. So the output is valid UTF-8 whatever the input.
//
// A path is the member "path", its text under the same rule, and, only when
// its bytes are not valid UTF-8 (so "path" cannot give them back), the
// member "path_bytes": the exact bytes in base64 (RFC 4648, with padding).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "zembra_engine.h"

namespace zembra_json {

// Indented: one member or element per line, two spaces per level, ": "
// after a key (what `zembra-dump FILE` prints). One line: the same members,
// values and order with no whitespace at all (one JSON Lines record).
enum class JsonLayout { indented, one_line };

// Where text goes when it is not kept whole: blocks in order. False stops
// the writer (later text is dropped).
class JsonSink {
public:
    virtual bool write(const char* data, size_t size) = 0;

protected:
    ~JsonSink() = default;
};

// Appends `s` as a JSON string, under the text rule.
void append_json_string(std::string& text, std::string_view s);

// Appends the base64 form of `bytes`.
void append_base64(std::string& text, std::string_view bytes);

// Writes JSON text into a string. With a sink, the text goes out in blocks
// of about 64 KiB as it is made, so a huge document never sits in memory
// whole; the first failed write is remembered and later text dropped.
// Growing the string may throw std::bad_alloc.
class JsonWriter {
public:
    JsonWriter(std::string& text, JsonLayout layout, JsonSink* sink = nullptr)
        : text_(text), sink_(sink), one_line_(layout == JsonLayout::one_line) {}

    void begin_object() { open('{'); }
    void end_object() { close('}'); }
    void begin_array() { open('['); }
    void end_array() { close(']'); }

    void key(const char* name);

    void value(int64_t v);
    void value(uint64_t v);
    void value(int32_t v) { value(static_cast<int64_t>(v)); }
    void value(uint32_t v) { value(static_cast<uint64_t>(v)); }
    void value(uint8_t v) { value(static_cast<uint64_t>(v)); }
    void value(double v);
    void value(float v);
    void value(bool v);
    void value(std::string_view s);
    void value(const ZembraStrView& s);  // null for a view without data
    void value_char(char c);
    void null();

    template <typename T>
    void member(const char* name, const T& v) {
        key(name);
        value(v);
    }

    // "path", and "path_bytes" when the path is not valid UTF-8.
    void path_members(std::string_view path);

    // Ends the document with a newline; false if a write to the sink failed.
    bool finish();

private:
    template <typename I>
    void integer(I v);
    template <typename F>
    void number(F v);
    void open(char c);
    void close(char c);
    void separate();
    void newline();
    void drain();

    std::string& text_;
    JsonSink* sink_;
    bool one_line_;
    bool ok_ = true;
    int depth_ = 0;
    bool first_ = true;
    bool after_key_ = false;
};

}  // namespace zembra_json
