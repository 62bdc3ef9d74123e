// The files a batch reads: the inputs named on the command line, with every
// directory replaced by the regular files under it. zembra-dump and
// zembra-bench walk directories with this one function, so they agree on
// what a directory holds (docs/tools.md, "Directory walks", states the rule
// for the bindings to follow).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zembra_tools {

struct InputFile {
    std::string path;        // as given, or DIR/SUB/NAME for a file found in DIR
    uint64_t size = 0;       // bytes when listed; 0 for standard input, pipes and devices
    std::string error;       // set for an entry that could not be examined or listed
    bool from_walk = false;  // found in a directory rather than named
};

// Whether `name` matches the shell pattern `pattern`: * (any run), ? (any one
// byte), [abc], [a-z], [!a-z] or [^a-z] (one byte of, or not of, the set),
// \c (c itself). A '[' without its ']' stands for itself.
bool name_matches(std::string_view pattern, std::string_view name);

// Each input in order. A named input that is not a directory stays as it is
// (standard input "-", a file, a FIFO or a device, or a missing path: reading
// it reports the error in its place). A directory becomes, recursively:
//   - the entries of every directory in byte order of their names, so the
//     order depends on nothing but the names;
//   - regular files, and links to regular files, whose name matches one of
//     `patterns` (every name when there are none);
//   - subdirectories walked in their place; links to directories are not
//     followed, so a link cycle cannot make the walk endless;
//   - FIFOs, sockets and devices passed over: reading one could block or
//     never end;
//   - one entry with `error` set for a link whose target cannot be examined
//     (a loop, a dangling link) when its name matches, and for a directory
//     that cannot be listed; the walk goes on after it.
std::vector<InputFile> list_inputs(const std::vector<std::string>& inputs, const std::vector<std::string>& patterns);

// True for "-" and for anything that is not a directory.
bool is_single_file_input(const std::string& input);

}  // namespace zembra_tools
