#include "kept_storage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <sys/stat.h>

namespace zembra_dump {

namespace {

// The fewest input bytes that one element of each array takes, by the
// engine's rules; an array then never needs more than (length + 1) / that
// many elements (the + 1 for a last line without its line end).
//   break          "2,0,0" and a line end: a type, a start and an end
//   combo colour   "Combo1:0,0,0" and a line end: the key, ':' and three components
//   timing point   "0,1" and a line end: a time and a beat length
//   hit object     "0,0,0,1,0" and a line end: the five common columns
//   slider         "0,0,0,2,0,B" and a line end: the columns and a curve letter
//   path point     "|0:0": its '|' and two coordinates
//   path segment   its own curve letter (the helper's sizing counts the letters)
//   preset         one item per comma and one more (as the helper counts them)
constexpr uint64_t kBreakBytes = 6;
constexpr uint64_t kColourBytes = 13;
constexpr uint64_t kTimingPointBytes = 4;
constexpr uint64_t kHitObjectBytes = 10;
constexpr uint64_t kSliderBytes = 12;
constexpr uint64_t kPathPointBytes = 4;
constexpr uint64_t kPathSegmentBytes = 1;
constexpr uint64_t kPresetBytes = 1;

constexpr uint64_t at_most(uint64_t length, uint64_t bytes_each) { return (length + 1) / bytes_each; }

constexpr ZembraCapacities capacities_for_length(uint64_t length) {
    return ZembraCapacities{at_most(length, kBreakBytes),       at_most(length, kColourBytes),
                            at_most(length, kTimingPointBytes), at_most(length, kHitObjectBytes),
                            at_most(length, kSliderBytes),      at_most(length, kPathSegmentBytes),
                            at_most(length, kPathPointBytes),   at_most(length, kPresetBytes) + 3};
}

constexpr ZembraCapacities kCapacities = capacities_for_length(KeptStorage::kInputLimit);
// The input's place at the start of the block, with room for nothing past
// it (the engine never reads past the end), rounded so that the arrays that
// follow are aligned.
constexpr uint64_t kInputBytes = (KeptStorage::kInputLimit + 64) & ~uint64_t{63};

constexpr uint64_t kPageBytes = 4096;
// What warm() touches: the input buffer and the arrays as far as a map of
// 64 KiB with lines of usual length reaches them (about 32 bytes per object
// line, a slider in three, seven or eight bytes of control point per line).
constexpr uint64_t kWarmInputBytes = uint64_t{64} << 10;
constexpr ZembraCapacities kWarmElements{kWarmInputBytes / 4096, kWarmInputBytes / 4096, kWarmInputBytes / 256,
                                         kWarmInputBytes / 32,   kWarmInputBytes / 96,   kWarmInputBytes / 256,
                                         kWarmInputBytes / 24,   kWarmInputBytes / 1024};

// A short map with lines of the common kinds, parsed once before a worker's
// first file so that the engine's code is in memory and bound by then.
constexpr char kWarmUpMap[] =
    "osu file format v14\n\n[General]\nAudioFilename: a.mp3\nMode: 0\n\n[Editor]\nBeatDivisor: 4\n\n"
    "[Metadata]\nTitle:a\n\n[Difficulty]\nSliderMultiplier:1.4\n\n[Events]\n0,0,\"a.jpg\",0,0\n2,1000,2000\n\n"
    "[TimingPoints]\n0,428.571428571429,4,2,1,60,1,0\n1000,-100,4,2,1,55,0,0\n\n[Colours]\nCombo1 : 255,128,64\n\n"
    "[HitObjects]\n256,192,1200,5,0,0:0:0:0:\n100,100,1628,1,2,0:0:0:0:\n"
    "180,260,2057,2,0,P|220:300|280:280,1,140,2|0,0:0|0:0,0:0:0:0:\n"
    "400,120,2914,6,0,B|440:80|480:120|480:120|520:200,2,210\n140,60,6828,2,0,L|240:60,1,100\n"
    "256,192,4200,12,0,6000,0:0:0:0:\n64,192,6400,128,0,6800:0:0:0:0:\n";

template <typename T>
void touch_pages(const zembra::OutArray<T>& array, uint64_t elements) {
    char* bytes = reinterpret_cast<char*>(array.items);
    const uint64_t size = std::min(elements, array.count) * sizeof(T);
    for (uint64_t at = 0; at < size; at += kPageBytes) bytes[at] = 0;
}

// The elements of each array that any file so far may have written: the
// arrays start at the same place for every file, so these bound what is
// touched. A refused slider gives its elements back, so after a rejected
// line the slider arrays count as written as far as the bound of the file.
ZembraCapacities high_water(const ZembraCapacities& c, const zembra::Beatmap& m, uint64_t input_size) {
    ZembraCapacities written{m.Breaks.count, m.ComboColours.count, m.TimingPoints.count, m.HitObjects.count,
                             m.Sliders.count, m.PathSegments.count, m.PathPoints.count, m.VelocityPresets.count};
    if (m.RejectedLines != 0) {
        const ZembraCapacities bound = capacities_for_length(input_size);
        written.Sliders = bound.Sliders;
        written.PathSegments = bound.PathSegments;
        written.PathPoints = bound.PathPoints;
    }
    return zembra::max_capacities(c, written);
}

// A regular file's size from an open stream, or false.
bool regular_size(std::FILE* f, uint64_t* size) {
#if defined(_WIN32)
    struct _stat64 st;
    if (_fstat64(_fileno(f), &st) != 0 || !(st.st_mode & _S_IFREG)) return false;
#else
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) return false;
#endif
    *size = static_cast<uint64_t>(st.st_size);
    return true;
}

}  // namespace

KeptStorage::~KeptStorage() { std::free(block_); }

bool KeptStorage::take_block() {
    if (block_ != nullptr) return true;
    // Left uncleared: only the pages a file reaches are ever touched.
    block_ = static_cast<char*>(std::malloc(static_cast<size_t>(kInputBytes + zembra_capacity_bytes(&kCapacities))));
    input_high_water_ = 0;
    elements_high_water_ = ZembraCapacities{};
    return block_ != nullptr;
}

bool KeptStorage::warm() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Once a file has been parsed here, its worker may be reading it.
    if (used_) return true;
    if (!take_block()) return false;
    for (uint64_t at = 0; at < kWarmInputBytes; at += kPageBytes) block_[at] = 0;
    zembra::Beatmap arrays{};
    zembra_attach_arrays(&arrays, &kCapacities, block_ + kInputBytes);
    touch_pages(arrays.Breaks, kWarmElements.Breaks);
    touch_pages(arrays.ComboColours, kWarmElements.ComboColours);
    touch_pages(arrays.TimingPoints, kWarmElements.TimingPoints);
    touch_pages(arrays.HitObjects, kWarmElements.HitObjects);
    touch_pages(arrays.Sliders, kWarmElements.Sliders);
    touch_pages(arrays.PathSegments, kWarmElements.PathSegments);
    touch_pages(arrays.PathPoints, kWarmElements.PathPoints);
    touch_pages(arrays.VelocityPresets, kWarmElements.VelocityPresets);
    input_high_water_ = std::max(input_high_water_, kWarmInputBytes);
    elements_high_water_ = zembra::max_capacities(elements_high_water_, kWarmElements);
    return true;
}

void KeptStorage::warm_up_engine(const zembra::Engine& engine) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (used_ || !take_block()) return;
    zembra_set_defaults(&map_);
    zembra_attach_arrays(&map_, &kCapacities, block_ + kInputBytes);
    const zembra::StrView view{kWarmUpMap, sizeof kWarmUpMap - 1};
    const zembra::SectionMask sections = ZEMBRA_ALL_SECTIONS;
    engine.interface_record()->parse(&view, &map_, &sections);
    elements_high_water_ = high_water(elements_high_water_, map_, view.size);
}

bool KeptStorage::read_file(const std::string& path, uint64_t limit) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    uint64_t size = 0;
    bool ok = regular_size(f, &size) && size > 0 && size <= limit;
    if (ok) {
        // One byte more than the file had when listed tells a file that has
        // grown past the limit since.
        const size_t got = std::fread(block_, 1, static_cast<size_t>(size + 1), f);
        ok = std::ferror(f) == 0 && got <= limit;
        input_size_ = got;
    }
    std::fclose(f);
    return ok;
}

KeptStorage::Outcome KeptStorage::parse(const zembra::Engine& engine, const std::string& path,
                                        uint64_t listed_size, zembra::SectionMask sections, uint64_t max_input) {
    std::lock_guard<std::mutex> lock(mutex_);
    const uint64_t limit = std::min(kInputLimit, max_input);
    if (path == "-" || listed_size == 0 || listed_size > limit || !take_block()) return Outcome::not_taken;
    used_ = true;
    if (!read_file(path, limit) || input_size_ == 0) return Outcome::not_taken;

    zembra_set_defaults(&map_);
    zembra_attach_arrays(&map_, &kCapacities, block_ + kInputBytes);
    const zembra::StrView view{block_, input_size_};
    engine.interface_record()->parse(&view, &map_, &sections);
    input_high_water_ = std::max(input_high_water_, input_size_);
    elements_high_water_ = high_water(elements_high_water_, map_, input_size_);
    if (zembra_full_arrays(&map_, &kCapacities, block_, input_size_, sections) != 0) return Outcome::needs_room;
    has_format_header_ = zembra_has_format_header(block_, input_size_) != 0;
    return Outcome::parsed;
}

void KeptStorage::trim() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Each array may end within a page of its own.
    const uint64_t touched = input_high_water_ + zembra_capacity_bytes(&elements_high_water_) + 8 * kPageBytes;
    if (touched <= kKeptBytesLimit) return;
    std::free(block_);
    block_ = nullptr;
}

}  // namespace zembra_dump
