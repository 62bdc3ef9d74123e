// zembra-dump: parse one beatmap file through the engine library, as a host
// does, and print the whole result as JSON (or a short summary).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "../common/beatmap_json.h"
#include "../common/engine_library.h"
#include "../common/host_beatmap.h"

namespace {

void print_usage(std::FILE* out) {
    std::fputs(
        "usage: zembra-dump [--summary] [--sections LIST] [--library PATH] [FILE]\n"
        "  FILE             beatmap file to parse (default: the bundled example)\n"
        "  --sections LIST  comma-separated sections to parse: General, Editor, Metadata,\n"
        "                   Difficulty, Events, TimingPoints, Colours, HitObjects,\n"
        "                   Unknown, or all (default: all)\n"
        "  --summary        a short human summary instead of JSON\n"
        "  --library PATH   engine library to load (default: the one beside this tool)\n",
        out);
}

int fail(const std::string& message) {
    std::fprintf(stderr, "zembra-dump: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
    // Byte-identical output on every platform: no "\n" to "\r\n" rewriting.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    std::string file = ZEMBRA_EXAMPLE_FILE;
    std::string library = zembra_tools::default_engine_library_path();
    SectionMask mask = ZEMBRA_ALL_SECTIONS;
    bool summary = false;
    bool file_given = false;

    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--summary") {
            summary = true;
        } else if ((arg == "--sections" || arg == "--library") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--library") {
                library = value;
            } else {
                std::string error;
                if (!zembra_tools::parse_section_list(value, &mask, &error)) return fail(error);
            }
        } else if (arg == "--help" || arg == "-h") {
            print_usage(stdout);
            return 0;
        } else if (!arg.empty() && arg[0] == '-') {
            print_usage(stderr);
            return fail("unknown or incomplete option '" + arg + "'");
        } else if (!file_given) {
            file = arg;
            file_given = true;
        } else {
            return fail("only one FILE may be given");
        }
    }

    std::vector<char> input;
    std::string error;
    if (!zembra_tools::read_file(file, &input, &error)) return fail(error);

    const zembra_tools::LoadedEngine loaded = zembra_tools::load_engine_library(library);
    if (loaded.engine == nullptr) return fail(loaded.error);

    zembra_tools::HostBeatmap host;
    host.prepare(input);
    host.parse(loaded.engine, input, mask);

    if (summary) {
        zembra_tools::write_beatmap_summary(stdout, host.map);
    } else {
        zembra_tools::write_beatmap_json(stdout, host.map);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
