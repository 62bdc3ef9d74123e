// The one comparison of the two libraries the tests share: the same input
// through the fast (AVX2) and the baseline library, each into its own fixture with
// the same capacities and initial record, then both calls checked against
// the record contract (check_contract: canaries, counts, views) and held
// against each other (compare_calls: the record and every written element,
// each view by where it points into the input).
#pragma once

#include <functional>
#include <string>

#include "support/beatmap_fixture.h"
#include "support/engine_loader.h"
#include "support/guarded_buffer.h"
#include "support/record_checks.h"

namespace zembra_test {

// What the caller handed over in one fixture's call.
inline CallSetup setup_of(const BeatmapFixture& f, const GuardedBuffer& input) {
    CallSetup s{};
    s.input = input.data();
    s.input_size = input.size();
    s.arrays[kBreaks] = {f.breaks.storage.data(), f.breaks.capacity};
    s.arrays[kComboColours] = {f.colours.storage.data(), f.colours.capacity};
    s.arrays[kTimingPoints] = {f.timing_points.storage.data(), f.timing_points.capacity};
    s.arrays[kHitObjects] = {f.hit_objects.storage.data(), f.hit_objects.capacity};
    s.arrays[kSliders] = {f.sliders.storage.data(), f.sliders.capacity};
    s.arrays[kPathSegments] = {f.path_segments.storage.data(), f.path_segments.capacity};
    s.arrays[kPathPoints] = {f.path_points.storage.data(), f.path_points.capacity};
    s.arrays[kVelocityPresets] = {f.velocity_presets.storage.data(), f.velocity_presets.capacity};
    return s;
}

using RecordInit = std::function<void(zembra::Beatmap&)>;

// Both libraries over one input; the fixtures stay for the caller to
// inspect (`fast` is what a host of the shipped library sees).
struct LibraryPair {
    BeatmapFixture fast;
    BeatmapFixture baseline;

    // Parses `input` with both libraries and returns the first fault: a
    // broken contract in either call, or a difference between them.
    CheckResult parse(const GuardedBuffer& input, zembra::SectionMask mask, const Capacities& caps,
                      const RecordInit& init = nullptr) {
        fast.reset(caps);
        baseline.reset(caps);
        if (init) {
            init(fast.map);
            init(baseline.map);
        }
        fast.parse(avx2_engine(), input.view(), mask);
        baseline.parse(baseline_engine(), input.view(), mask);
        const CallSetup sf = setup_of(fast, input);
        const CallSetup ss = setup_of(baseline, input);
        CheckResult r = check_contract(fast.map, sf);
        if (!r) return CheckResult::fail("fast: %s", r.message);
        r = check_contract(baseline.map, ss);
        if (!r) return CheckResult::fail("baseline: %s", r.message);
        r = compare_calls(fast.map, sf, baseline.map, ss);
        if (!r) return CheckResult::fail("fast vs baseline: %s", r.message);
        return {};
    }
};

// A record whose FormatVersion is preset, as for a file without a header.
inline RecordInit with_version(int32_t version) {
    return [version](zembra::Beatmap& m) { m.FormatVersion = version; };
}

}  // namespace zembra_test
