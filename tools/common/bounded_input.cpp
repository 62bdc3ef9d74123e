/*
 * Reads or parses an input without letting it grow past a byte limit. A regular file is judged by
 * its size before it is opened; standard input, pipes and devices have no useful size, so
 * read_bounded counts the bytes as they arrive. parse_bounded picks between the engine's own file
 * reading and read_bounded, and turns either refusal into an Error.
 */
#include "bounded_input.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace zembra_tools {

namespace {

std::string too_large(const std::string& path, uint64_t max_input) {
    return input_name(path) + " is larger than the input limit of " + std::to_string(max_input) +
           " bytes (--max-input raises it)";
}

// A regular file's size, or nothing for standard input and what is not a
// regular file (its size says nothing about what a read gives).
bool regular_file_size(const std::string& path, uint64_t* size) {
    if (path == "-") return false;
    std::error_code ec;
    // The error_code overload does not throw: a path that is missing counts as not regular, and
    // the later fopen reports the cause.
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    const uintmax_t n = std::filesystem::file_size(path, ec);
    if (ec) return false;
    *size = static_cast<uint64_t>(n);
    return true;
}

}  // namespace

std::string input_name(const std::string& path) { return path == "-" ? "standard input" : path; }

bool read_bounded(const std::string& path, uint64_t max_input, std::string* bytes, std::string* error) {
    bytes->clear();
    uint64_t size = 0;
    if (regular_file_size(path, &size) && size > max_input) {
        *error = too_large(path, max_input);
        return false;
    }
    std::FILE* f = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        *error = "cannot open " + input_name(path) + ": " + std::strerror(errno);
        return false;
    }
    // The loop below goes on while the size is at most max_input, so an input of exactly the limit
    // passes and a longer one is noticed after at most one extra block of 65536 bytes.
    char block[1 << 16];
    size_t n = 0;
    // Cleared so that an old value is not blamed for a read error; it is saved again before
    // fclose, which may change it.
    errno = 0;
    while (bytes->size() <= max_input && (n = std::fread(block, 1, sizeof block, f)) > 0) bytes->append(block, n);
    const int cause = errno != 0 ? errno : EIO;
    const bool failed = std::ferror(f) != 0;
    if (f != stdin) std::fclose(f);
    if (failed) {
        *error = "cannot read " + input_name(path) + ": " + std::strerror(cause);
    } else if (bytes->size() > max_input) {
        *error = too_large(path, max_input);
    } else {
        return true;
    }
    // Swapping with an empty string gives the memory back, which clear() need not do.
    std::string().swap(*bytes);
    return false;
}

zembra::Result parse_bounded(const zembra::Engine& engine, const std::string& path, zembra::SectionMask sections,
                             uint64_t max_input) {
    uint64_t size = 0;
    if (regular_file_size(path, &size)) {
        if (size > max_input) throw zembra::Error(ZEMBRA_ERROR_IO, too_large(path, max_input));
        return engine.parse_file(path, sections);
    }
    std::string bytes;
    std::string error;
    if (!read_bounded(path, max_input, &bytes, &error)) throw zembra::Error(ZEMBRA_ERROR_IO, error);
    return engine.parse_bytes(bytes, sections);
}

}  // namespace zembra_tools
