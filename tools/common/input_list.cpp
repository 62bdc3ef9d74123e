/*
 * Expands the inputs of a batch into a flat list of files, and holds the shell-pattern matcher
 * that filters names found in directories. list_inputs() keeps named files as they are and hands
 * directories to list_directory(), which classifies entries with examine(), sorts them and
 * recurses. Filesystem calls report through error codes, and failures in a walk become records in
 * the list, so one bad entry does not end the batch.
 */
#include "input_list.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace zembra_tools {

namespace fs = std::filesystem;

namespace {

// Matches one byte at pattern[p] (a literal, ?, a bracket set or an escape);
// on success sets *next past the pattern item.
bool match_one(std::string_view pattern, size_t p, unsigned char c, size_t* next) {
    // The caller guarantees p < pattern.size() and handles '*' itself.
    const char item = pattern[p];
    if (item == '?') {
        *next = p + 1;
        return true;
    }
    // A backslash that ends the pattern has nothing to escape and falls through to the literal
    // comparison at the bottom.
    if (item == '\\' && p + 1 < pattern.size()) {
        *next = p + 2;
        return static_cast<unsigned char>(pattern[p + 1]) == c;
    }
    if (item == '[') {
        size_t q = p + 1;
        const bool negate = q < pattern.size() && (pattern[q] == '!' || pattern[q] == '^');
        if (negate) ++q;
        bool found = false;
        bool first = true;
        // The first member is taken even if it is ']', so "[]a]" matches ']' or 'a'.
        while (q < pattern.size() && (first || pattern[q] != ']')) {
            first = false;
            const auto lo = static_cast<unsigned char>(pattern[q]);
            // A '-' just before the closing ']' is an ordinary member: "[a-]" matches 'a' or '-'.
            // A reversed range such as "[z-a]" matches nothing.
            if (q + 2 < pattern.size() && pattern[q + 1] == '-' && pattern[q + 2] != ']') {
                const auto hi = static_cast<unsigned char>(pattern[q + 2]);
                found = found || (lo <= c && c <= hi);
                q += 3;
            } else {
                found = found || lo == c;
                ++q;
            }
        }
        if (q < pattern.size()) {  // at the closing ']'
            *next = q + 1;
            return found != negate;
        }
        // No closing ']': the '[' is an ordinary byte.
    }
    *next = p + 1;
    return static_cast<unsigned char>(item) == c;
}

// An empty pattern list accepts every name.
bool wanted_name(const std::vector<std::string>& patterns, const std::string& name) {
    return patterns.empty() ||
           std::any_of(patterns.begin(), patterns.end(), [&](const std::string& p) { return name_matches(p, name); });
}

// What the walk makes of one directory entry.
enum class EntryKind { file, directory, passed_over, unexaminable };

struct Entry {
    std::string name;
    fs::path path;
    EntryKind kind;
    std::string error;  // for unexaminable: why
};

// The entry's own type, and for a link its target's: a link counts as the
// file it leads to, never as a directory.
Entry examine(const fs::directory_entry& e) {
    // The kind starts as passed_over, so whatever no branch below recognises, including a link to
    // a directory, drops out of the walk.
    Entry entry{e.path().filename().string(), e.path(), EntryKind::passed_over, {}};
    std::error_code ec;
    // symlink_status() describes the link itself; the status() call below follows it. Using
    // status() here would make a link to a directory look like a directory and let a link cycle
    // recurse.
    const fs::file_status own = e.symlink_status(ec);
    if (!ec && fs::is_symlink(own)) {
        const fs::file_status target = fs::status(e.path(), ec);
        if (!ec && fs::is_regular_file(target)) entry.kind = EntryKind::file;
    } else if (!ec && fs::is_directory(own)) {
        entry.kind = EntryKind::directory;
    } else if (!ec && fs::is_regular_file(own)) {
        entry.kind = EntryKind::file;
    }
    if (ec) {
        entry.kind = EntryKind::unexaminable;
        entry.error = ec.message();
    }
    return entry;
}

// Every regular file under `dir` (shown as `shown`), sorted per directory.
void list_directory(const fs::path& dir, const std::string& shown, const std::vector<std::string>& patterns,
                    std::vector<InputFile>& files) {
    std::error_code ec;
    std::vector<Entry> entries;
    fs::directory_iterator it(dir, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        Entry entry = examine(*it);
        if (entry.kind != EntryKind::passed_over) entries.push_back(std::move(entry));
    }
    // An error while opening or advancing ends the loop with ec set. The entries gathered so far
    // are dropped and a single error record stands for the directory, whatever the patterns are.
    if (ec) {
        files.push_back(InputFile{shown, 0, "cannot list " + shown + ": " + ec.message(), true});
        return;
    }
    // Names are compared within one directory, not as full paths: directory "a" comes before file
    // "a.x", so "a/b" is listed before "a.x", although '.' sorts before '/'.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    const std::string prefix =
        (!shown.empty() && (shown.back() == '/' || shown.back() == '\\')) ? shown : shown + "/";
    for (const Entry& e : entries) {
        const std::string path = prefix + e.name;
        // Directories are tested before the patterns, otherwise "*.txt" would keep the walk out of
        // a subdirectory named "sub".
        if (e.kind == EntryKind::directory) {
            list_directory(e.path, path, patterns, files);
        } else if (!wanted_name(patterns, e.name)) {
            continue;
        } else if (e.kind == EntryKind::unexaminable) {
            files.push_back(InputFile{path, 0, "cannot examine " + path + ": " + e.error, true});
        } else {
            // A failed size query only leaves the size at 0; the file stays listed without an
            // error.
            std::error_code size_ec;
            const auto size = fs::file_size(e.path, size_ec);
            files.push_back(InputFile{path, size_ec ? 0 : static_cast<uint64_t>(size), {}, true});
        }
    }
}

}  // namespace

// The whole name has to match, not a part of it. With "*ab" and "aab", the star first takes
// nothing, 'a' matches and 'b' fails on the second 'a'; the star then takes one byte and "ab"
// matches the rest.
bool name_matches(std::string_view pattern, std::string_view name) {
    // Greedy with one backtrack point: the last '*' seen takes one more byte
    // whenever what follows it fails to match.
    size_t p = 0;
    size_t n = 0;
    size_t star_p = std::string_view::npos;
    size_t star_n = 0;
    while (n < name.size()) {
        size_t next = 0;
        if (p < pattern.size() && pattern[p] == '*') {
            // A new star replaces the old backtrack point. Retrying an earlier star could only
            // leave less of the name for the rest, so the latest one is enough.
            star_p = ++p;
            star_n = n;
        } else if (p < pattern.size() && match_one(pattern, p, static_cast<unsigned char>(name[n]), &next)) {
            p = next;
            ++n;
        } else if (star_p != std::string_view::npos) {
            p = star_p;
            n = ++star_n;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The name is used up here, so whatever is left of the pattern, apart from stars, means no
    // match.
    return p == pattern.size();
}

bool is_single_file_input(const std::string& input) {
    std::error_code ec;
    // The error code is ignored, so a path that is missing or cannot be examined counts as a
    // single file.
    return input == "-" || !fs::is_directory(fs::path(input), ec);
}

// Patterns apply only to names found by a walk, not to inputs named directly. Duplicates are kept:
// a file both named and found in a directory appears twice.
std::vector<InputFile> list_inputs(const std::vector<std::string>& inputs, const std::vector<std::string>& patterns) {
    std::vector<InputFile> files;
    for (const std::string& input : inputs) {
        if (input == "-") {
            files.push_back(InputFile{input, 0, {}, false});
            continue;
        }
        const fs::path path(input);
        std::error_code ec;
        if (fs::is_directory(path, ec)) {
            list_directory(path, input, patterns, files);
            continue;
        }
        // The size is asked for only when the path is a regular file, so a FIFO or device gets 0.
        const auto size = fs::is_regular_file(path, ec) ? fs::file_size(path, ec) : 0;
        files.push_back(InputFile{input, ec ? 0 : static_cast<uint64_t>(size), {}, false});
    }
    return files;
}

}  // namespace zembra_tools
