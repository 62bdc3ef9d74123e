/*
 * Builds the benchmark data once: it picks a generated file, measures the spans of two sections,
 * then splits the lines of those spans into fields grouped by kind. The spans have to be set
 * before the fields are gathered, since the gathering cuts its text out of the file by them. Later
 * calls return a reference to the same finished object.
 */
#include "bench_input.h"

#include "beatmap_generator.h"

namespace zembra_bench {

namespace {

constexpr uint64_t kBenchSeed = 5;
constexpr uint64_t kBenchFileSize = 1024 * 1024;

// The start is taken before the append and the length leaves the comma out: adding "140" and then
// "90" gives the text "140,90,", starts 0 and 4, and lengths 3 and 2.
void add_field(FieldList* list, const std::string& field) {
    list->starts.push_back(static_cast<uint32_t>(list->text.size()));
    list->lengths.push_back(static_cast<uint32_t>(field.size()));
    list->text += field;
    list->text += ',';
}

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> parts(1);
    for (char c : s) {
        if (c == sep) {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

// The body of section `name`: [begin, size) after its header line.
void find_body(const std::string& file, const char* header, uint64_t* begin, uint64_t* size,
               uint64_t* lines) {
    const size_t at = file.find(header);
    if (at == std::string::npos) return;
    const size_t body = file.find('\n', at) + 1;
    // The newline before the next section's bracket stays in the span, so the section's last line
    // is counted too; without a next section the span runs to the end of the file.
    size_t stop = file.find("\n[", body);
    stop = stop == std::string::npos ? file.size() : stop + 1;
    *begin = body;
    *size = stop - body;
    *lines = 0;
    for (size_t i = body; i < stop; ++i) *lines += file[i] == '\n' ? 1 : 0;
}

BenchInput build() {
    BenchInput in;
    // The first file of the seed that is a circles-and-sliders map with LF
    // line ends, so every reader below finds its usual input.
    for (uint64_t n = 1;; ++n) {
        in.file = zembra_tools::generate_beatmap(kBenchSeed, n, kBenchFileSize);
        if (in.file.find("\nMode: 0") != std::string::npos && in.file.find('\r') == std::string::npos) {
            break;
        }
    }
    for (char c : in.file) in.lines += c == '\n' ? 1 : 0;
    find_body(in.file, "\n[TimingPoints]", &in.timing_begin, &in.timing_size, &in.timing_lines);
    find_body(in.file, "\n[HitObjects]", &in.objects_begin, &in.objects_size, &in.objects_lines);

    for (const std::string& line : split(in.file.substr(in.timing_begin, in.timing_size), '\n')) {
        const std::vector<std::string> cols = split(line, ',');
        // The empty piece after a final newline has one column and is dropped here.
        if (cols.size() >= 2) add_field(&in.beat_lengths, cols[1]);
    }
    for (const std::string& line : split(in.file.substr(in.objects_begin, in.objects_size), '\n')) {
        const std::vector<std::string> cols = split(line, ',');
        if (cols.size() < 5) continue;
        for (size_t i = 0; i < 5; ++i) add_field(&in.object_integers, cols[i]);
        const int32_t type = static_cast<int32_t>(std::stol(cols[3]));
        // Only the slider bit without the circle bit goes on: type 6 passes, type 3 does not.
        // Column 7 must exist before it is read below.
        if ((type & 2) == 0 || (type & 1) != 0 || cols.size() < 8) continue;
        add_field(&in.slider_lengths, cols[7]);
        const std::vector<std::string> path = split(cols[5], '|');
        for (size_t i = 1; i < path.size(); ++i) {
            const std::vector<std::string> xy = split(path[i], ':');
            if (xy.size() != 2) continue;  // a segment letter
            add_field(&in.point_coordinates, xy[0]);
            add_field(&in.point_coordinates, xy[1]);
        }
    }
    return in;
}

}  // namespace

const BenchInput& bench_input() {
    static const BenchInput input = build();
    return input;
}

}  // namespace zembra_bench
