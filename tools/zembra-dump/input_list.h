// The files a batch reads: the inputs named on the command line, with every
// directory replaced by the regular files under it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zembra_dump {

struct InputFile {
    std::string path;   // as given, or DIR/SUB/NAME for a file found in DIR
    uint64_t size = 0;  // bytes when listed; 0 for standard input and pipes
    std::string error;  // set for a directory that could not be listed
};

// Whether `name` matches the shell pattern `pattern`: * (any run), ? (any one
// byte), [abc], [a-z], [!a-z] or [^a-z] (one byte of, or not of, the set),
// \c (c itself). A '[' without its ']' stands for itself.
bool name_matches(std::string_view pattern, std::string_view name);

// Each input in order; a directory becomes the regular files under it,
// recursively, the entries of every directory in byte order of their names
// (so the order depends on nothing but the names), keeping only files whose
// name matches one of `patterns` (every file when there are none). Links to
// files count as files; links to directories inside a directory are not
// followed, so a link cycle cannot make the list endless. A named input that
// is missing stays in the list: reading it reports the error in its place.
std::vector<InputFile> list_inputs(const std::vector<std::string>& inputs, const std::vector<std::string>& patterns);

// True for "-" and for anything that is not a directory.
bool is_single_file_input(const std::string& input);

}  // namespace zembra_dump
