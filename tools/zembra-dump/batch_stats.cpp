/*
 * Reduces a parse result to plain counts, sums those counts over a batch and prints the sums as a
 * block of text. The figures are copied numbers with no pointer into the result, so they stay
 * valid after its arrays are gone. The totals carry no lock: if several threads feed them, the
 * caller has to serialise the calls.
 */
#include "batch_stats.h"

#include <cinttypes>

namespace zembra_dump {

namespace {

// Masks for the Type bits, whose other bits are ignored: Type 5 (bits 0 and 2) is a circle, Type
// 12 (bits 2 and 3) a spinner.
constexpr int32_t kCircleBit = 1 << 0;
constexpr int32_t kSliderBit = 1 << 1;
constexpr int32_t kSpinnerBit = 1 << 3;
constexpr int32_t kHoldBit = 1 << 7;

}  // namespace

FileFigures figures_of(const zembra::Result& result, bool by_kind) {
    return figures_of(result.map(), result.input().size(), result.has_format_header(), by_kind);
}

FileFigures figures_of(const zembra::Beatmap& map, uint64_t input_bytes, bool format_header, bool by_kind) {
    FileFigures f;
    f.bytes = input_bytes;
    f.objects = map.HitObjects.count;
    // Without by_kind the loop ends before its first step, so the kind counts stay 0 while
    // `objects` is still right. With it, the five kinds add up to `objects`.
    for (uint64_t i = 0; by_kind && i < map.HitObjects.count; ++i) {
        const int32_t type = map.HitObjects.items[i].Type;
        if (type & kCircleBit) {
            ++f.circles;
        } else if (type & kSliderBit) {
            ++f.sliders;
        } else if (type & kSpinnerBit) {
            ++f.spinners;
        } else if (type & kHoldBit) {
            ++f.holds;
        } else {
            ++f.other_objects;
        }
    }
    f.slider_records = map.Sliders.count;
    f.timing_points = map.TimingPoints.count;
    f.breaks = map.Breaks.count;
    f.rejected_lines = map.RejectedLines;
    f.skipped_lines = map.SkippedEventLines;
    f.format_version = map.FormatVersion;
    f.mode = map.Mode;
    f.format_header = format_header;
    return f;
}

void BatchStats::add(const FileFigures& f) {
    ++files_;
    // The header flag becomes a count of files here; format version and mode describe a single
    // file and have no sum.
    if (!f.format_header) ++files_without_header_;
    total_.bytes += f.bytes;
    total_.objects += f.objects;
    total_.circles += f.circles;
    total_.sliders += f.sliders;
    total_.spinners += f.spinners;
    total_.holds += f.holds;
    total_.other_objects += f.other_objects;
    total_.slider_records += f.slider_records;
    total_.timing_points += f.timing_points;
    total_.breaks += f.breaks;
    total_.rejected_lines += f.rejected_lines;
    total_.skipped_lines += f.skipped_lines;
}

void BatchStats::write(std::FILE* out, double seconds, const char* engine_variant) const {
    const FileFigures& t = total_;
    std::fprintf(out, "files            %" PRIu64 " parsed, %" PRIu64 " failed\n", files_, failed_files_);
    std::fprintf(out, "no format header %" PRIu64 "\n", files_without_header_);
    std::fprintf(out, "bytes            %" PRIu64 "\n", t.bytes);
    std::fprintf(out,
                 "objects          %" PRIu64 ": %" PRIu64 " circles, %" PRIu64 " sliders, %" PRIu64
                 " spinners, %" PRIu64 " holds, %" PRIu64 " other\n",
                 t.objects, t.circles, t.sliders, t.spinners, t.holds, t.other_objects);
    std::fprintf(out, "timing points    %" PRIu64 "\n", t.timing_points);
    std::fprintf(out, "breaks           %" PRIu64 "\n", t.breaks);
    std::fprintf(out, "rejected lines   %" PRIu64 "\n", t.rejected_lines);
    std::fprintf(out, "skipped events   %" PRIu64 "\n", t.skipped_lines);
    // Megabytes of 10^6 bytes: 50,000,000 bytes in 0.5 s print as 100.0 MB/s. A time of zero gives
    // 0.0 instead of a division by zero.
    const double rate = seconds > 0 ? static_cast<double>(t.bytes) / 1e6 / seconds : 0.0;
    std::fprintf(out, "time             %.3f s, %.1f MB/s\n", seconds, rate);
    if (engine_variant != nullptr) std::fprintf(out, "engine library   %s\n", engine_variant);
}

}  // namespace zembra_dump
