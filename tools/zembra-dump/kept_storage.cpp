#include "kept_storage.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#if defined(__linux__)
#include <sys/mman.h>
#endif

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
//   preset         a digit and its comma: "VelocityPresets:1,1,1"
constexpr uint64_t kBreakBytes = 6;
constexpr uint64_t kColourBytes = 13;
constexpr uint64_t kTimingPointBytes = 4;
constexpr uint64_t kHitObjectBytes = 10;
constexpr uint64_t kSliderBytes = 12;
constexpr uint64_t kPathPointBytes = 4;
constexpr uint64_t kPathSegmentBytes = 1;
constexpr uint64_t kPresetBytes = 2;

constexpr uint64_t at_most(uint64_t length, uint64_t bytes_each) { return (length + 1) / bytes_each; }

constexpr ZembraCapacities capacities_for_length(uint64_t length) {
    return ZembraCapacities{at_most(length, kBreakBytes),       at_most(length, kColourBytes),
                            at_most(length, kTimingPointBytes), at_most(length, kHitObjectBytes),
                            at_most(length, kSliderBytes),      at_most(length, kPathSegmentBytes),
                            at_most(length, kPathPointBytes),   at_most(length, kPresetBytes) + 3};
}

// Where the arrays go for inputs up to `tier` bytes: after the input's
// buffer, smallest bound first, so that the first elements of every array
// (what a small file writes) lie close together, in few pages: in one or
// two where the system gives pages of 2 MiB.
struct Layout {
    ZembraCapacities capacities;
    uint64_t colours, points, breaks, sliders, objects, presets, timing, segments;  // byte offsets
    uint64_t end;
};

constexpr uint64_t aligned(uint64_t offset) { return (offset + 63) & ~uint64_t{63}; }

constexpr Layout layout_for(uint64_t tier) {
    Layout l{};
    l.capacities = capacities_for_length(tier);
    const ZembraCapacities& c = l.capacities;
    // The engine never reads past the input's end: nothing after it is needed.
    l.colours = aligned(tier);
    l.points = aligned(l.colours + c.ComboColours * sizeof(zembra::ComboColour));
    l.breaks = aligned(l.points + c.PathPoints * sizeof(zembra::PathPoint));
    l.presets = aligned(l.breaks + c.Breaks * sizeof(zembra::BreakPeriod));
    l.sliders = aligned(l.presets + c.VelocityPresets * sizeof(double));
    l.objects = aligned(l.sliders + c.Sliders * sizeof(zembra::Slider));
    l.timing = aligned(l.objects + c.HitObjects * sizeof(zembra::HitObject));
    l.segments = aligned(l.timing + c.TimingPoints * sizeof(zembra::TimingPoint));
    l.end = aligned(l.segments + c.PathSegments * sizeof(zembra::PathSegment));
    return l;
}

// Inputs are placed by size class, so that files of about the same size
// find the same pages: small maps (up to 96 KiB), whose arrays but the path
// segments (written from format version 128 on) start within the first
// 2 MiB of the block, and the rest.
constexpr uint64_t kSmallestTier = uint64_t{96} << 10;
constexpr size_t tier_index(uint64_t size) { return size <= kSmallestTier ? 0 : 1; }
constexpr uint64_t kTiers[] = {kSmallestTier, KeptStorage::kInputLimit};
constexpr uint64_t tier_of(uint64_t size) { return kTiers[tier_index(size)]; }
static_assert(sizeof kTiers / sizeof kTiers[0] == KeptStorage::kSizeClasses, "one layout per size class");
constexpr uint64_t kBlockBytes = layout_for(KeptStorage::kInputLimit).end;

void attach(zembra::Beatmap& map, char* block, const Layout& l) {
    const ZembraCapacities& c = l.capacities;
    map.ComboColours = {reinterpret_cast<zembra::ComboColour*>(block + l.colours), c.ComboColours};
    map.PathPoints = {reinterpret_cast<zembra::PathPoint*>(block + l.points), c.PathPoints};
    map.Breaks = {reinterpret_cast<zembra::BreakPeriod*>(block + l.breaks), c.Breaks};
    map.Sliders = {reinterpret_cast<zembra::Slider*>(block + l.sliders), c.Sliders};
    map.HitObjects = {reinterpret_cast<zembra::HitObject*>(block + l.objects), c.HitObjects};
    map.VelocityPresets = {reinterpret_cast<double*>(block + l.presets), c.VelocityPresets};
    map.TimingPoints = {reinterpret_cast<zembra::TimingPoint*>(block + l.timing), c.TimingPoints};
    map.PathSegments = {reinterpret_cast<zembra::PathSegment*>(block + l.segments), c.PathSegments};
}

// Where a parse into layout `l` may have written: the input, then each
// array's elements in the order of the layout. A refused slider gives its
// elements back, so after a rejected line the slider arrays count as
// written to their end.
struct Range {
    uint64_t start, end;
};
std::array<Range, KeptStorage::kRanges> written_ranges(const Layout& l, const zembra::Beatmap& m, uint64_t input) {
    const bool rejected = m.RejectedLines != 0;
    const ZembraCapacities& c = l.capacities;
    auto range = [](uint64_t start, uint64_t count, size_t size) { return Range{start, start + count * size}; };
    return {Range{0, input},
            range(l.colours, m.ComboColours.count, sizeof(zembra::ComboColour)),
            range(l.points, rejected ? c.PathPoints : m.PathPoints.count, sizeof(zembra::PathPoint)),
            range(l.breaks, m.Breaks.count, sizeof(zembra::BreakPeriod)),
            range(l.presets, m.VelocityPresets.count, sizeof(double)),
            range(l.sliders, rejected ? c.Sliders : m.Sliders.count, sizeof(zembra::Slider)),
            range(l.objects, m.HitObjects.count, sizeof(zembra::HitObject)),
            range(l.timing, m.TimingPoints.count, sizeof(zembra::TimingPoint)),
            range(l.segments, rejected ? c.PathSegments : m.PathSegments.count, sizeof(zembra::PathSegment))};
}

KeptStorage::RangeEnds ends_of(const std::array<Range, KeptStorage::kRanges>& ranges) {
    KeptStorage::RangeEnds ends{};
    for (size_t i = 0; i < ranges.size(); ++i) ends[i] = ranges[i].end;
    return ends;
}

constexpr uint64_t kPageBytes = 4096;
constexpr uint64_t kHugePageBytes = uint64_t{2} << 20;
constexpr Layout kSmallestLayout = layout_for(kSmallestTier);
static_assert(kSmallestLayout.timing + (uint64_t{16} << 10) <= kHugePageBytes,
              "the arrays of a small map, path segments aside, lie in the first 2 MiB");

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

// A regular file read whole into `buffer` with plain system calls (open,
// fstat, read, close: fewer than the C library's streams make), or false.
// `capacity` bytes are read at most; reading one byte more than the file
// has tells a file that has grown since its size was taken.
#if defined(_WIN32)
bool read_regular_file(const std::string& path, char* buffer, uint64_t capacity, uint64_t* size) {
    const int fd = _open(path.c_str(), _O_RDONLY | _O_BINARY);
    if (fd < 0) return false;
    struct _stat64 st;
    bool ok = _fstat64(fd, &st) == 0 && (st.st_mode & _S_IFREG) != 0;
    uint64_t got = 0;
    while (ok && got < capacity) {
        const int n = _read(fd, buffer + got, static_cast<unsigned>(std::min<uint64_t>(capacity - got, 1u << 30)));
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        got += static_cast<uint64_t>(n);
    }
    _close(fd);
    *size = got;
    return ok;
}
#else
bool read_regular_file(const std::string& path, char* buffer, uint64_t capacity, uint64_t* size) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    uint64_t got = 0;
    while (ok && got < capacity) {
        const ssize_t n = read(fd, buffer + got, static_cast<size_t>(capacity - got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        got += static_cast<uint64_t>(n);
    }
    close(fd);
    *size = got;
    return ok;
}
#endif

}  // namespace

KeptStorage::~KeptStorage() { release_block(); }

// Left uncleared: only the pages a file reaches are ever touched. Where the
// system has pages of 2 MiB on request, the block asks for them: a small
// file's arrays then take one or two such pages, found in one fault each,
// where pages of 4 KiB take some sixty faults, the costliest part of a
// worker's first file.
bool KeptStorage::take_block() {
    if (block_ != nullptr) return true;
    written_ends_ = {};
#if defined(__linux__)
    const size_t bytes = static_cast<size_t>(kBlockBytes + kHugePageBytes);
    void* mapping = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapping == MAP_FAILED) return false;
    const uintptr_t at = (reinterpret_cast<uintptr_t>(mapping) + kHugePageBytes - 1) & ~uintptr_t{kHugePageBytes - 1};
    block_ = reinterpret_cast<char*>(at);
    // Only the first 2 MiB: a larger map's arrays, far apart, would each take
    // whole pages of 2 MiB, to be zeroed, for what it writes.
    madvise(block_, static_cast<size_t>(kHugePageBytes), MADV_HUGEPAGE);  // a hint: without it, pages of 4 KiB
    mapping_ = mapping;
    mapping_bytes_ = bytes;
#else
    block_ = static_cast<char*>(std::malloc(static_cast<size_t>(kBlockBytes)));
#endif
    return block_ != nullptr;
}

void KeptStorage::release_block() {
#if defined(__linux__)
    if (mapping_ != nullptr) munmap(mapping_, mapping_bytes_);
    mapping_ = nullptr;
#else
    std::free(block_);
#endif
    block_ = nullptr;
}

bool KeptStorage::warm() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Once a file has been parsed here, its worker may be reading it.
    if (used_) return true;
    if (!take_block()) return false;
    const Layout& l = kSmallestLayout;
    const uint64_t starts[] = {0, l.colours, l.points, l.breaks, l.sliders, l.objects, l.presets, l.timing};
    const uint64_t warm_bytes[] = {kWarmInputBytes,
                                   kWarmElements.ComboColours * sizeof(zembra::ComboColour),
                                   kWarmElements.PathPoints * sizeof(zembra::PathPoint),
                                   kWarmElements.Breaks * sizeof(zembra::BreakPeriod),
                                   kWarmElements.Sliders * sizeof(zembra::Slider),
                                   kWarmElements.HitObjects * sizeof(zembra::HitObject),
                                   kWarmElements.VelocityPresets * sizeof(double),
                                   kWarmElements.TimingPoints * sizeof(zembra::TimingPoint)};
    for (size_t i = 0; i < sizeof starts / sizeof starts[0]; ++i) {
        for (uint64_t at = starts[i]; at < starts[i] + warm_bytes[i]; at += kPageBytes) block_[at] = 0;
    }
    return true;
}

void KeptStorage::warm_up_engine(const zembra::Engine& engine) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (used_ || !take_block()) return;
    zembra_set_defaults(&map_);
    attach(map_, block_, kSmallestLayout);
    const zembra::StrView view{kWarmUpMap, sizeof kWarmUpMap - 1};
    const zembra::SectionMask sections = ZEMBRA_ALL_SECTIONS;
    engine.interface_record()->parse(&view, &map_, &sections);
    note_written(0, ends_of(written_ranges(kSmallestLayout, map_, 0)));
}

bool KeptStorage::read_file(const std::string& path, uint64_t limit) {
    // A byte past the limit tells a file that has grown past it since it was
    // listed: the usual route reads it again and judges it.
    return read_regular_file(path, block_, limit + 1, &input_size_) && input_size_ <= limit;
}

KeptStorage::Outcome KeptStorage::parse(const zembra::Engine& engine, const std::string& path,
                                        uint64_t listed_size, zembra::SectionMask sections, uint64_t max_input) {
    std::lock_guard<std::mutex> lock(mutex_);
    const uint64_t limit = std::min(kInputLimit, max_input);
    if (path == "-" || listed_size == 0 || listed_size > limit || !take_block()) return Outcome::not_taken;
    used_ = true;
    if (!read_file(path, limit) || input_size_ == 0) return Outcome::not_taken;

    const Layout l = layout_for(tier_of(input_size_));
    zembra_set_defaults(&map_);
    attach(map_, block_, l);
    const zembra::StrView view{block_, input_size_};
    engine.interface_record()->parse(&view, &map_, &sections);
    note_written(tier_index(input_size_), ends_of(written_ranges(l, map_, input_size_)));
    if (zembra_full_arrays(&map_, &l.capacities, block_, input_size_, sections) != 0) return Outcome::needs_room;
    has_format_header_ = zembra_has_format_header(block_, input_size_) != 0;
    return Outcome::parsed;
}

void KeptStorage::trim() {
    std::lock_guard<std::mutex> lock(mutex_);
    // The first 2 MiB whole (warmed, and a page of 2 MiB where the system
    // gave one), then what each size class has written past them.
    uint64_t touched = kHugePageBytes;
    for (size_t t = 0; t < kSizeClasses; ++t) {
        const auto ranges = written_ranges(layout_for(kTiers[t]), zembra::Beatmap{}, 0);
        for (size_t i = 0; i < kRanges; ++i) {
            const uint64_t start = std::max(ranges[i].start, kHugePageBytes);
            const uint64_t end = written_ends_[t][i];
            if (end > start) touched += (end - start + kPageBytes - 1) & ~(kPageBytes - 1);
        }
    }
    if (touched > kKeptBytesLimit) release_block();
}

void KeptStorage::note_written(size_t size_class, const RangeEnds& ends) {
    for (size_t i = 0; i < kRanges; ++i) written_ends_[size_class][i] = std::max(written_ends_[size_class][i], ends[i]);
}

}  // namespace zembra_dump
