// Reading an input of any kind with a cap on its size, so that an endless
// one (/dev/zero, a pipe that never closes) ends with an error instead of
// filling the memory.
#pragma once

#include <cstdint>
#include <string>

#include "zembra_host.hpp"

namespace zembra_tools {

// The largest input read unless raised (--max-input): a parse holds about
// 3.5 times its input, so about 900 MB at this size.
inline constexpr uint64_t kDefaultMaxInput = uint64_t{256} << 20;

// "standard input" for "-", else the path.
std::string input_name(const std::string& path);

// All of `path` ("-": standard input) into `bytes`, never holding more than
// `max_input` bytes and a block: a regular file larger than that is refused
// before it is read, a pipe or a device as soon as it goes past it. False
// with `error` naming the input and the cause.
bool read_bounded(const std::string& path, uint64_t max_input, std::string* bytes, std::string* error);

// The input parsed through `engine`: a regular file within the limit by the
// helper (no copy), anything else read as above first. Throws zembra::Error
// with a message that names the input.
zembra::Result parse_bounded(const zembra::Engine& engine, const std::string& path, zembra::SectionMask sections,
                             uint64_t max_input);

}  // namespace zembra_tools
