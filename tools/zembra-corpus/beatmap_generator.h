// Deterministic generator of realistic beatmap files for benchmarks and
// tests. A file is a pure function of (seed, file number, target size):
// the same arguments give the same bytes on every platform, and file n of a
// corpus does not depend on how many files the corpus has.
#pragma once

#include <cstdint>
#include <string>

namespace zembra_tools {

// Default target size of one generated file, in bytes, and the largest
// taken (a file is put together in memory, a few times its size at the peak).
inline constexpr uint64_t kDefaultCorpusFileSize = 64 * 1024;
inline constexpr uint64_t kMaxCorpusFileSize = uint64_t{256} << 20;

// The band a generated file's size lands in, as a share of the size asked
// for, from 4 KiB up (below, the sections around the play data alone may
// take more).
inline constexpr double kSizeBandLow = 0.75;
inline constexpr double kSizeBandHigh = 1.25;

// One beatmap file as a map editor would write it: header, the key-value
// sections, events, timing points, colours and, taking most of the bytes,
// hit objects. Its size aims at a per-file target drawn between 0.75 and
// 1.25 times `target_size`, and lands within the band above.
std::string generate_beatmap(uint64_t seed, uint64_t file_number, uint64_t target_size);

// The name file n is written under: "map-0001.txt" for n = 1.
std::string corpus_file_name(uint64_t file_number);

}  // namespace zembra_tools
