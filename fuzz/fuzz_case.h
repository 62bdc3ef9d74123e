// One fuzz case: a short parameter prefix, then the file text.
//
// Prefix layout (kPrefixSize bytes; a shorter input is padded with zeros):
//   0..1   SectionMask, little-endian; bit 7 of byte 1 also sets bits 16..31,
//          which the engine must ignore
//   2..9   capacities of Breaks, ComboColours, TimingPoints, HitObjects,
//          Sliders, PathSegments, PathPoints, VelocityPresets (capacity_of)
//   10     initial FormatVersion (version_of)
//   11     initial Mode (low 3 bits) and CircleSize (high 4 bits)
//   12     initial OverallDifficulty
// The rest of the input is the text handed to parse.
//
// scripts/fuzz.sh writes kSeedPrefix-style prefixes in front of the plain
// seed files to build the starting corpus.
#pragma once

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "support/record_checks.h"
#include "zembra_engine.h"

namespace zembra_fuzz {

using zembra_test::CallSetup;
using zembra_test::kArrayCount;
using zembra_test::kCanaryElements;
using zembra_test::kSentinelByte;

inline constexpr size_t kPrefixSize = 13;
// Capacity of the "plenty" class: more than any element count a fuzz input
// of the default maximum length can produce.
inline constexpr uint64_t kLargeCapacity = 4096;

// 0x00..0x7F: 0..7 (tiny, where the capacity rules bite), 0x80..0xBF:
// 0..63, 0xC0..0xFF: plenty.
inline uint64_t capacity_of(uint8_t b) {
    if (b < 0x80) return b & 7u;
    if (b < 0xC0) return b & 63u;
    return kLargeCapacity;
}

inline int32_t version_of(uint8_t b) {
    static constexpr int32_t kVersions[16] = {
        14, 128, 3, 4, 5, 0, -1, 127, 129, 255, std::numeric_limits<int32_t>::max(),
        std::numeric_limits<int32_t>::min(), 1, 6, 200, -3};
    return kVersions[b & 15];
}

inline int32_t mode_of(uint8_t b) {
    static constexpr int32_t kModes[8] = {
        0, 1, 2, 3, 4, -1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
    return kModes[b & 7];
}

inline double difficulty_of(uint8_t b) {
    static constexpr double kValues[16] = {
        5.0, 0.5, 0.0, -0.0, -1.0, 10.0, 12.0, 18.0, 18.5, 1e300, -1e300,
        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(), 4.25, 1.0};
    return kValues[b & 15];
}

struct FuzzCase {
    zembra::SectionMask mask;
    uint64_t capacities[kArrayCount];
    int32_t format_version;
    int32_t mode;
    double circle_size;
    double overall_difficulty;
    const uint8_t* text;
    size_t text_size;
};

inline FuzzCase decode_case(const uint8_t* data, size_t size) {
    uint8_t p[kPrefixSize] = {};
    const size_t head = size < kPrefixSize ? size : kPrefixSize;
    if (head != 0) std::memcpy(p, data, head);
    FuzzCase c;
    c.mask = static_cast<zembra::SectionMask>(p[0] | (p[1] << 8)) | ((p[1] & 0x80) ? 0xFFFF0000u : 0u);
    for (size_t i = 0; i < kArrayCount; ++i) c.capacities[i] = capacity_of(p[2 + i]);
    c.format_version = version_of(p[10]);
    c.mode = mode_of(p[11]);
    c.circle_size = difficulty_of(static_cast<uint8_t>(p[11] >> 4));
    c.overall_difficulty = difficulty_of(p[12]);
    c.text = data + head;
    c.text_size = size - head;
    return c;
}

// The text placed so that its last byte is the last byte of a readable page
// and the page after it is PROT_NONE: any read at or past the end faults.
// One mapping serves the whole process and grows when a longer input comes;
// the data pages are read-only while the engine runs.
class GuardedInput {
public:
    const char* place(const uint8_t* bytes, size_t n) {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        const size_t data_pages = (n + page - 1) / page + 1;
        if (data_pages > data_pages_) grow(data_pages, page);
        char* guard = map_ + data_pages_ * page;
        char* data = guard - n;
        protect(PROT_READ | PROT_WRITE, page);
        if (n != 0) std::memcpy(data, bytes, n);
        protect(PROT_READ, page);
        return data;
    }

private:
    void grow(size_t data_pages, size_t page) {
        if (map_ != nullptr) munmap(map_, (data_pages_ + 1) * page);
        void* m = mmap(nullptr, (data_pages + 1) * page, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED) std::abort();
        map_ = static_cast<char*>(m);
        data_pages_ = data_pages;
        if (mprotect(map_ + data_pages_ * page, page, PROT_NONE) != 0) std::abort();
    }
    void protect(int prot, size_t page) {
        if (mprotect(map_, data_pages_ * page, prot) != 0) std::abort();
    }

    char* map_ = nullptr;
    size_t data_pages_ = 0;
};

// A Beatmap and its arrays, set up as a careful host would, with sentinels
// everywhere the engine has no business writing. The storage is allocated
// once (the largest capacity plus canaries) and reset per case.
class FuzzRecord {
public:
    FuzzRecord() {
        for (size_t i = 0; i < kArrayCount; ++i) {
            const size_t bytes = (kLargeCapacity + kCanaryElements) *
                                 zembra_test::kArrays[i].element_size;
            storage_[i] = static_cast<unsigned char*>(std::aligned_alloc(64, round64(bytes)));
            if (storage_[i] == nullptr) std::abort();
        }
    }
    FuzzRecord(const FuzzRecord&) = delete;
    FuzzRecord& operator=(const FuzzRecord&) = delete;

    // Sentinel in every byte of the record, the used part of every array and
    // the guard after the record; then the case's arrays, initial members
    // and zeroed counters.
    void reset(const FuzzCase& c, const char* input) {
        std::memset(&slot_, kSentinelByte, sizeof slot_);
        zembra::Beatmap& map = slot_.map;
        setup_.input = input;
        setup_.input_size = c.text_size;
        for (size_t i = 0; i < kArrayCount; ++i) {
            const size_t es = zembra_test::kArrays[i].element_size;
            std::memset(storage_[i], kSentinelByte,
                        (c.capacities[i] + kCanaryElements) * es);
            setup_.arrays[i] = {storage_[i], c.capacities[i]};
            auto* field = reinterpret_cast<unsigned char*>(&map) + zembra_test::kArrays[i].offset;
            void* items = storage_[i];
            std::memcpy(field, &items, sizeof items);
            std::memcpy(field + 8, &c.capacities[i], 8);
        }
        map.FormatVersion = c.format_version;
        map.Mode = c.mode;
        map.CircleSize = c.circle_size;
        map.OverallDifficulty = c.overall_difficulty;
        map.FastObjectLines = 0;
        map.GeneralObjectLines = 0;
        map.RejectedLines = 0;
        map.SkippedEventLines = 0;
    }

    void parse(const zembra::EngineInterface* engine, const char* input, size_t n, zembra::SectionMask mask) {
        const zembra::StrView view{input, n};
        engine->parse(&view, &slot_.map, &mask);
    }

    const zembra::Beatmap& map() const { return slot_.map; }
    const CallSetup& setup() const { return setup_; }
    bool record_guard_intact() const {
        return zembra_test::all_sentinel(slot_.after, sizeof slot_.after);
    }

private:
    static size_t round64(size_t n) { return (n + 63) / 64 * 64; }

    struct Slot {
        zembra::Beatmap map;
        unsigned char after[64];  // the engine writes nothing past the record
    } slot_;
    CallSetup setup_{};
    unsigned char* storage_[kArrayCount] = {};
};

inline const zembra::EngineInterface* load_engine(const char* path) {
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "cannot load %s: %s\n", path, dlerror());
        std::abort();
    }
    auto entry = reinterpret_cast<ZembraEngineEntry>(dlsym(handle, "zembra_engine_v2"));
    if (entry == nullptr) {
        std::fprintf(stderr, "%s has no zembra_engine_v2\n", path);
        std::abort();
    }
    const zembra::EngineInterface* engine = entry();
    if (engine == nullptr || engine->version != 1 || engine->parse == nullptr) std::abort();
    return engine;
}

[[noreturn]] inline void report(const char* what, const char* detail) {
    std::fprintf(stderr, "\n==== %s: %s\n", what, detail);
    std::fflush(stderr);
    std::abort();
}

// The contract checks of one call; aborts (a crash for the fuzzer) on a fault.
inline void require_contract(const FuzzRecord& r, const char* route) {
    const zembra_test::CheckResult result = zembra_test::check_contract(r.map(), r.setup());
    if (!result) report(route, result.message);
    if (!r.record_guard_intact()) report(route, "bytes after the Beatmap record were written");
}

}  // namespace zembra_fuzz
