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

#include "beatmap_json.h"
#include "zembra_host.hpp"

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
    std::string library;  // empty: the helper's default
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
                if (!zembra_section_mask_from_names(value.c_str(), &mask)) {
                    return fail("unknown section name in '" + value + "'");
                }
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

    try {
        const zembra::Engine engine = zembra::Engine::load(library);
        const zembra::Result result = engine.parse_file(file, mask);
        if (summary) {
            zembra_tools::write_beatmap_summary(stdout, result.map());
        } else {
            zembra_tools::write_beatmap_json(stdout, result.map());
        }
    } catch (const zembra::Error& e) {
        return fail(e.what());
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
