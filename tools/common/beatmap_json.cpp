/*
 * Writes a parse result as a JSON document, either to a stream through FileSink or onto the end of
 * a caller's string. Both routes use the same JsonWriter and write_beatmap_document, so they
 * differ only in where the text goes. If memory runs out, both throw a runtime_error; the string
 * is first cut back to its old length, while a stream keeps what was already written.
 */
#include "beatmap_json.h"

#include <new>
#include <stdexcept>

#include "json_form.h"

namespace zembra_tools {

namespace {

class FileSink final : public zembra_json::JsonSink {
public:
    explicit FileSink(std::FILE* out) : out_(out) {}
    // With an element size of 1, fwrite returns bytes, so a short write also counts as a failure.
    bool write(const char* data, size_t size) override { return std::fwrite(data, 1, size, out_) == size; }

private:
    std::FILE* out_;
};

// Memory running out while the JSON is made names the file, which a bare
// std::bad_alloc would not.
[[noreturn]] void throw_out_of_memory(const std::string_view* path) {
    std::string message = "out of memory writing the JSON";
    if (path != nullptr) {
        message += " of ";
        message += *path;
    }
    throw std::runtime_error(message);
}

}  // namespace

bool write_beatmap_json(std::FILE* out, const zembra::Result& result, JsonLayout layout,
                        const std::string_view* path) {
    try {
        // Declared before the writer that refers to it, so it is destroyed after it.
        std::string block;
        FileSink sink(out);
        zembra_json::JsonWriter w(block, layout, &sink);
        return zembra_json::write_beatmap_document(w, result.map(), result.has_format_header(), path);
    } catch (const std::bad_alloc&) {
        throw_out_of_memory(path);
    }
}

void append_beatmap_json(std::string& text, const zembra::Result& result, JsonLayout layout,
                         const std::string_view* path) {
    append_beatmap_json(text, result.map(), result.has_format_header(), layout, path);
}

void append_beatmap_json(std::string& text, const zembra::Beatmap& map, bool format_header, JsonLayout layout,
                         const std::string_view* path) {
    const size_t start = text.size();
    try {
        zembra_json::JsonWriter w(text, layout);
        zembra_json::write_beatmap_document(w, map, format_header, path);
    } catch (const std::bad_alloc&) {
        text.resize(start);
        throw_out_of_memory(path);
    }
}

}  // namespace zembra_tools
