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
// What warm() touches: the input buffer and the arrays as far as a file of
// 64 KiB with lines of usual length reaches them.
constexpr uint64_t kWarmInputBytes = uint64_t{64} << 10;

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
    if (!take_block()) return false;
    for (uint64_t at = 0; at < kWarmInputBytes; at += kPageBytes) block_[at] = 0;
    input_high_water_ = std::max(input_high_water_, kWarmInputBytes);
    return true;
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
    const uint64_t limit = std::min(kInputLimit, max_input);
    if (path == "-" || listed_size == 0 || listed_size > limit || !take_block()) return Outcome::not_taken;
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
    // Each array may end within a page of its own.
    const uint64_t touched = input_high_water_ + zembra_capacity_bytes(&elements_high_water_) + 8 * kPageBytes;
    if (touched <= kKeptBytesLimit) return;
    std::free(block_);
    block_ = nullptr;
}

}  // namespace zembra_dump
