// The plain std::from_chars parser (reference_parser.h) on the file the
// whole-file library cases parse, reported the same way, so that
// parse/whole_file/avx2 over parse/whole_file/reference is the engine's
// lead over an ordinary parser.
#include <benchmark/benchmark.h>

#include <string_view>

#include "bench_input.h"
#include "reference_parser.h"

namespace {

void bm_reference_whole_file(benchmark::State& state) {
    const zembra_bench::BenchInput& in = zembra_bench::bench_input();
    const std::string_view text = in.file;
    // Storage kept from pass to pass, as the library cases keep their record.
    zembra_reference::ParsedMap map;
    for (auto _ : state) {
        zembra_reference::parse_map(text, &map);
        benchmark::DoNotOptimize(map.hit_objects.data());
        benchmark::ClobberMemory();
    }
    const double n = static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(static_cast<double>(text.size()) * n));
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(in.lines) * n, benchmark::Counter::kIsRate);
    state.counters["s/line"] = benchmark::Counter(static_cast<double>(in.lines) * n,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["unread_lines"] = static_cast<double>(map.unread_lines);
}

BENCHMARK(bm_reference_whole_file)->Name("parse/whole_file/reference");

}  // namespace
