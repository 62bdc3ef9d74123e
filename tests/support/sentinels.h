// The byte a careful host fills its record and arrays with before a call,
// and how many such elements follow each array's capacity: a byte the engine
// did not write still holds the sentinel afterwards. One definition for the
// fixtures, the record checks and the fuzz targets.
#pragma once

#include <cstddef>

namespace zembra_test {

inline constexpr unsigned char kSentinelByte = 0xA5;
inline constexpr size_t kCanaryElements = 4;

}  // namespace zembra_test
