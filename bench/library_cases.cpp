// Whole-file parses through the exported interface of the AVX2 and the
// baseline library, as a host calls them: the whole file, and each section of
// the hit-object road requested alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "zembra_host.hpp"
#include "bench_input.h"

namespace {

struct Library {
    const char* label;
    const char* path;
};

constexpr Library kLibraries[] = {{"avx2", ZEMBRA_ENGINE_PATH}, {"baseline", ZEMBRA_BASELINE_ENGINE_PATH}};

struct Request {
    const char* label;
    zembra::SectionMask mask;
};

constexpr Request kRequests[] = {
    {"whole_file", ZEMBRA_ALL_SECTIONS},
    {"TimingPoints", ZEMBRA_SECTION_BIT(zembra::SectionTimingPoints)},
    {"HitObjects", ZEMBRA_SECTION_BIT(zembra::SectionHitObjects)},
};

void bm_parse(benchmark::State& state, Library library, Request request) {
    std::unique_ptr<zembra::Engine> loaded;
    try {
        loaded = std::make_unique<zembra::Engine>(zembra::Engine::load(library.path));
    } catch (const zembra::Error& e) {
        state.SkipWithError(e.what());
        return;
    }
    const zembra::EngineInterface* engine = loaded->interface_record();
    const zembra_bench::BenchInput& in = zembra_bench::bench_input();
    const std::vector<char> bytes(in.file.begin(), in.file.end());
    zembra::Record record(zembra::size_arrays({bytes.data(), bytes.size()}));
    const zembra::Beatmap initial = record.map();
    const zembra::StrView view{bytes.data(), bytes.size()};
    for (auto _ : state) {
        record.map() = initial;
        engine->parse(&view, &record.map(), &request.mask);
        benchmark::ClobberMemory();
    }
    // Per byte and line of the file for the whole parse, of the section for
    // a section alone (whose time includes passing over the others).
    uint64_t lines = in.lines, size = bytes.size();
    if (request.mask == ZEMBRA_SECTION_BIT(zembra::SectionTimingPoints)) {
        lines = in.timing_lines;
        size = in.timing_size;
    }
    if (request.mask == ZEMBRA_SECTION_BIT(zembra::SectionHitObjects)) {
        lines = in.objects_lines;
        size = in.objects_size;
    }
    const double n = static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(static_cast<double>(size) * n));
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines) * n, benchmark::Counter::kIsRate);
    state.counters["s/line"] = benchmark::Counter(
        static_cast<double>(lines) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["fast_lines"] = static_cast<double>(record.map().FastObjectLines);
}

struct Registrar {
    Registrar() {
        for (const Request& request : kRequests) {
            for (const Library& library : kLibraries) {
                const std::string name = std::string("parse/") + request.label + "/" + library.label;
                benchmark::RegisterBenchmark(name.c_str(), bm_parse, library, request);
            }
        }
    }
};

const Registrar registrar;

}  // namespace
