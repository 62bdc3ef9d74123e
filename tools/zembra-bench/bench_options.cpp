/*
 * Turns the command line into an Options record in one pass over the arguments, then checks what
 * depends on several options together. Each value is parsed where it is met, and a bad one ends
 * the run with a message and status 2. After the loop come the range checks, which see the final
 * values whatever order the options had, and then the list of libraries is completed. A caller
 * that gets -1 can count on at least one library entry, 1 to 256 threads and at least one round.
 */
#include "bench_options.h"

#include <cstdio>

#include "beatmap_generator.h"
#include "bounded_input.h"
#include "cli_args.h"
#include "zembra_host.hpp"

namespace zembra_bench {

namespace {

constexpr const char* kTool = "zembra-bench";
// Both error helpers below return this, so bad values and unknown options end with the same
// status.
constexpr int kUsageError = 2;

// The defaults quoted here are typed by hand. Those for --generate, --seed, --rounds and
// --min-time repeat the initial values in Options, so a change there needs one here too.
constexpr const char* kUsage =
    "usage: zembra-bench [options] [PATH...]\n"
    "  PATH            a beatmap file, or a directory: every regular file under it,\n"
    "                  recursively, as zembra-dump reads a directory\n"
    "  --list FILE     also read the paths listed in FILE, one per line\n"
    "  (no PATH, no --list: a corpus is generated in memory, see --generate)\n"
    "  --max-input BYTES  the largest file read, k or m suffix allowed (default\n"
    "                  256m); a larger one, or a pipe that gives more, is skipped\n"
    "  --generate N    files to generate when no corpus is given (default 32)\n"
    "  --seed S        seed of the generated corpus (default 1)\n"
    "  --size BYTES    approximate size of each generated file, k or m suffix\n"
    "                  allowed (default 64k, at most 256m; the corpus at most 4 GiB)\n"
    "  --library PATH  engine library to measure; give it again to compare several\n"
    "                  (default: the one the host helper chooses for this processor)\n"
    "  --compare       measure the AVX2 and the baseline library beside the helper\n"
    "                  (the baseline one alone on a processor without AVX2)\n"
    "  -j N            parse on N threads at once, each with its own records\n"
    "  --rounds N      rounds per figure, the best is reported (default 5)\n"
    "  --min-time SEC  shortest round; the corpus is parsed as often as it takes\n"
    "                  (default 0.1)\n"
    "  --svg FILE      also draw the figures as a bar chart (SVG) into FILE\n"
    "  --strict        exit with status 1 when a library rejects any line\n";

// A bad value: the message alone. An unknown option: the usage first.
int usage_error(const std::string& message) { return zembra_tools::fail(kTool, message, kUsageError); }
int unknown_option(const std::string& message) { return zembra_tools::usage_error(kTool, kUsage, message, kUsageError); }

}  // namespace

int read_options(int argc, char** argv, Options* opt) {
    // Options starts both sizes at 0, so the real defaults go in before any argument is read and
    // an option can still replace them.
    opt->size = zembra_tools::kDefaultCorpusFileSize;
    opt->max_input = zembra_tools::kDefaultMaxInput;
    for (int32_t i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A value option given last, such as a final --svg, matches none of the value branches and
        // falls through to the "unknown or incomplete" error. Otherwise the next argument is taken
        // as the value even when it starts with a dash.
        const bool has_value = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--compare") {
            opt->compare = true;
        } else if (arg == "--strict") {
            opt->strict = true;
        } else if (arg == "--library" && has_value) {
            opt->libraries.push_back(argv[++i]);
        } else if (arg == "--list" && has_value) {
            opt->lists.push_back(argv[++i]);
        } else if (arg == "--svg" && has_value) {
            opt->svg = argv[++i];
        } else if (arg == "--min-time" && has_value) {
            // The index advances inside the condition, so argv[i] in the message below is already
            // the value and not the option's name.
            if (!zembra_tools::parse_double(argv[++i], 0.0, 3600.0, &opt->min_time)) {
                return usage_error("bad --min-time '" + std::string(argv[i]) + "' (seconds, 0 to 3600)");
            }
        } else if (arg == "--size" && has_value) {
            // Zero is refused here because the memory check after the loop divides by the size.
            if (!zembra_tools::parse_size(argv[++i], &opt->size) || opt->size < 1 ||
                opt->size > zembra_tools::kMaxCorpusFileSize) {
                return usage_error("bad size '" + std::string(argv[i]) + "' for --size (1 to 256m)");
            }
        } else if (arg == "--max-input" && has_value) {
            if (!zembra_tools::parse_size(argv[++i], &opt->max_input) || opt->max_input == 0) {
                return usage_error("bad size '" + std::string(argv[i]) + "' for --max-input");
            }
        } else if ((arg == "-j" || arg == "--rounds" || arg == "--generate" || arg == "--seed") && has_value) {
            // Parsed into a local first, so the option's field changes only once the number is
            // known to be good.
            uint64_t v = 0;
            if (!zembra_tools::parse_u64(argv[++i], &v)) {
                return usage_error("bad number '" + std::string(argv[i]) + "' for " + arg);
            }
            if (arg == "-j") opt->threads = v;
            if (arg == "--rounds") opt->rounds = v;
            if (arg == "--generate") opt->generate = v;
            // Joined form: "-j8" parses the "8". A bare "-j" without a value is too short for this
            // branch and is reported as incomplete.
            if (arg == "--seed") opt->seed = v;
        } else if (arg.size() > 2 && arg.compare(0, 2, "-j") == 0) {
            if (!zembra_tools::parse_u64(arg.substr(2), &opt->threads)) return usage_error("bad number for -j");
        } else if (!arg.empty() && arg[0] == '-') {
            return unknown_option("unknown or incomplete option '" + arg + "'");
        } else {
            opt->paths.push_back(arg);
        }
    }
    if (opt->threads < 1 || opt->threads > 256) return usage_error("-j takes 1 to 256");
    if (opt->rounds < 1) return usage_error("--rounds takes at least 1");
    // Applies only when a corpus will be generated. Dividing the limit avoids a product that could
    // overflow: at 65536 bytes per file the quotient is 65536, so 65536 files pass and 65537 are
    // refused.
    if (opt->paths.empty() && opt->lists.empty() &&
        (opt->generate > kMaxGeneratedBytes / opt->size)) {
        return usage_error("--generate " + std::to_string(opt->generate) + " files of --size " + std::to_string(opt->size) +
                           " bytes would hold more than 4 GiB in memory");
    }
    // These are appended after any --library paths, so an explicitly given library stays number 1,
    // the one the ratios and the sizing are set against.
    if (opt->compare) {
        if (zembra_cpu_supports_avx2()) {
            opt->libraries.push_back(zembra::Engine::library_path(ZEMBRA_VARIANT_AVX2));
        } else {
            std::fprintf(stderr, "%s: this processor lacks AVX2: --compare measures the baseline library alone\n",
                         kTool);
        }
        opt->libraries.push_back(zembra::Engine::library_path(ZEMBRA_VARIANT_BASELINE));
    }
    if (opt->libraries.empty()) opt->libraries.push_back("");  // the helper's default
    return -1;
}

}  // namespace zembra_bench
