// Cases of the hot readers, called directly on the inputs of bench_input().
//
// This file is compiled twice, once per engine variant (ZEMBRA_AVX2_BUILD 1
// and 0), and each copy links its own static core, so every case appears as
// NAME/avx2 and NAME/baseline and a reader's fast path can be read against its
// general reader in one run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench_input.h"
#include "base/int_scan.h"
#include "base/line_scan.h"
#include "fields/decimal_fields.h"
#include "fields/int_fields.h"

#define ZEMBRA_BENCH_STRING2(x) #x
#define ZEMBRA_BENCH_STRING(x) ZEMBRA_BENCH_STRING2(x)

namespace {

using zembra_bench::bench_input;
using zembra_bench::FieldList;

constexpr const char* kVariant = ZEMBRA_BENCH_STRING(ZEMBRA_VARIANT);
constexpr double kCoordinateBound = 131072.0;

// Throughput counters: bytes per second from SetBytesProcessed, and per
// line (or per field) both as a rate and as its inverse, the cost of one.
void set_counters(benchmark::State& state, uint64_t bytes, uint64_t units, const char* unit) {
    const double n = static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(static_cast<double>(bytes) * n));
    const double total = static_cast<double>(units) * n;
    state.counters[std::string(unit) + "s/s"] = benchmark::Counter(total, benchmark::Counter::kIsRate);
    state.counters[std::string("s/") + unit] =
        benchmark::Counter(total, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// ---------------------------------------------------------------------------
// Line primitives.

void bm_find_line_end(benchmark::State& state) {
    const std::string& file = bench_input().file;
    const char* const begin = file.data();
    const char* const end = begin + file.size();
    for (auto _ : state) {
        uint64_t lines = 0;
        for (const char* p = begin; p < end; ++lines) p = zembra::next_line(zembra::find_line_end(p, end), end);
        benchmark::DoNotOptimize(lines);
    }
    set_counters(state, file.size(), bench_input().lines, "line");
}

// Section by section through the file, as the driver passes over sections
// that were not requested.
void bm_skip_section(benchmark::State& state) {
    const std::string& file = bench_input().file;
    const char* const begin = file.data();
    const char* const end = begin + file.size();
    for (auto _ : state) {
        uint64_t sections = 0;
        for (const char* p = begin; p < end; ++sections) {
            const char* header = zembra::skip_section(p, end);
            p = zembra::next_line(zembra::find_line_end(header, end), end);
        }
        benchmark::DoNotOptimize(sections);
    }
    set_counters(state, file.size(), bench_input().lines, "line");
}

// ---------------------------------------------------------------------------
// Number readers, over fields as they stand in the file. Each reader gets
// the end of the whole list as its limit and stops at the field's ','.

template <typename Read>
void run_fields(benchmark::State& state, const FieldList& fields, Read&& read) {
    const char* const base = fields.text.data();
    const char* const end = base + fields.text.size();
    for (auto _ : state) {
        for (uint32_t start : fields.starts) read(base + start, end);
    }
    set_counters(state, fields.text.size(), fields.starts.size(), "field");
}

void bm_scan_int64_object_columns(benchmark::State& state) {
    run_fields(state, bench_input().object_integers, [](const char* p, const char* end) {
        int64_t v = 0;
        benchmark::DoNotOptimize(zembra::scan_int64(p, end, &v));
        benchmark::DoNotOptimize(v);
    });
}

void bm_read_int_field_object_columns(benchmark::State& state) {
    run_fields(state, bench_input().object_integers, [](const char* p, const char* end) {
        int64_t v = 0;
        benchmark::DoNotOptimize(zembra::read_int_field(p, end, &v));
        benchmark::DoNotOptimize(v);
    });
}

void bm_scan_double_beat_lengths(benchmark::State& state) {
    run_fields(state, bench_input().beat_lengths, [](const char* p, const char* end) {
        double v = 0;
        benchmark::DoNotOptimize(zembra::scan_double(p, end, &v));
        benchmark::DoNotOptimize(v);
    });
}

void bm_scan_double_slider_lengths(benchmark::State& state) {
    run_fields(state, bench_input().slider_lengths, [](const char* p, const char* end) {
        double v = 0;
        benchmark::DoNotOptimize(zembra::scan_double(p, end, &v));
        benchmark::DoNotOptimize(v);
    });
}

void bm_scan_double_object_columns(benchmark::State& state) {
    run_fields(state, bench_input().object_integers, [](const char* p, const char* end) {
        double v = 0;
        benchmark::DoNotOptimize(zembra::scan_double(p, end, &v));
        benchmark::DoNotOptimize(v);
    });
}

void bm_read_double_field_slider_lengths(benchmark::State& state) {
    run_fields(state, bench_input().slider_lengths, [](const char* p, const char* end) {
        double v = 0;
        benchmark::DoNotOptimize(zembra::read_double_field(p, end, &v, kCoordinateBound));
        benchmark::DoNotOptimize(v);
    });
}

void bm_read_float_field_point_coordinates(benchmark::State& state) {
    run_fields(state, bench_input().point_coordinates, [](const char* p, const char* end) {
        float v = 0;
        benchmark::DoNotOptimize(
            zembra::read_float_field(p, end, &v, static_cast<float>(kCoordinateBound)));
        benchmark::DoNotOptimize(v);
    });
}

// ---------------------------------------------------------------------------
// Record readers still being written. Each gets its cases here when it lands,
// on inputs bench_input() already holds:
//
//   timing points  parse_timing_point_line over the lines of the
//                  [TimingPoints] body (timing_begin, timing_size), which are
//                  all of the fast shape; read_beat_length over beat_lengths.
//   hit objects    the fast shape test and decoder, and read_common_columns,
//                  over the lines of the [HitObjects] body (objects_begin,
//                  objects_size).
//   slider paths   read_slider_path over the slider tails of those lines; the
//                  point decoders over point_coordinates.
//
// Until then their cost is visible only through library_cases.cpp, which
// parses those sections alone through the exported interface.
// ---------------------------------------------------------------------------

struct Registrar {
    Registrar() {
        add("line_scan/find_line_end", bm_find_line_end);
        add("line_scan/skip_section", bm_skip_section);
        add("int_scan/scan_int64/object_columns", bm_scan_int64_object_columns);
        add("int_fields/read_int_field/object_columns", bm_read_int_field_object_columns);
        add("decimal_fields/scan_double/beat_lengths", bm_scan_double_beat_lengths);
        add("decimal_fields/scan_double/slider_lengths", bm_scan_double_slider_lengths);
        add("decimal_fields/scan_double/object_columns", bm_scan_double_object_columns);
        add("decimal_fields/read_double_field/slider_lengths", bm_read_double_field_slider_lengths);
        add("decimal_fields/read_float_field/point_coordinates", bm_read_float_field_point_coordinates);
    }

    static void add(const char* name, void (*fn)(benchmark::State&)) {
        benchmark::RegisterBenchmark((std::string(name) + "/" + kVariant).c_str(), fn);
    }
};

const Registrar registrar;

}  // namespace
