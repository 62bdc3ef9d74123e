/*
 * Turns the argument vector into either options to run with or an exit status to leave with. One
 * pass from left to right sorts each argument into an input or an option, finds the option's
 * value, then checks and stores it. The first bad argument ends the pass, as does a request for
 * help or the version. Rules that involve several arguments are checked after the pass, so they
 * don't depend on the order in which the arguments came.
 */
#include "dump_options.h"

#include <cstdio>

#include "cli_args.h"
#include "zembra_host.h"

namespace zembra_dump {

namespace {

constexpr int kUsageError = 2;
constexpr unsigned kMaxThreads = 1024;

// Takes the stream as a parameter and writes the text with fputs, so a percent sign added to it
// would need no escaping.
void print_usage(std::FILE* out) {
    std::fputs(
        "usage: zembra-dump [OPTION]... [FILE|DIR|-]...\n"
        "Parses beatmap files through the engine library and prints what it read.\n"
        "\n"
        "  FILE             a beatmap file; - reads standard input\n"
        "  DIR              every regular file under DIR, recursively, in sorted order\n"
        "                   (with --name, only the files whose name matches); links to\n"
        "                   directories, FIFOs and devices are passed over\n"
        "\n"
        "One FILE or - prints the record as indented JSON, or with --summary a few\n"
        "lines. Several inputs, a DIR or --jsonl print JSON Lines: one object per\n"
        "file, \"path\" first, then the members of the single-file JSON; with\n"
        "--summary a table, one row per file. A file that cannot be read gives a\n"
        "{\"path\", \"error\"} object or an error row and a line on stderr; the others\n"
        "are still printed, and the exit status is 1.\n"
        "\n"
        "  --summary        a short human summary (or a table) instead of JSON; the\n"
        "                   summary ends with the engine library that served\n"
        "  --jsonl          JSON Lines even for a single FILE\n"
        "  --name GLOB      files from directories only when their name matches GLOB\n"
        "                   (*, ?, [...]; repeat for several); named FILEs always count\n"
        "  -j, --jobs N     parse on N threads (default: one per core); the output\n"
        "                   order is the input order whatever N is\n"
        "  --headerless skip|keep\n"
        "                   files without the format's header line: left out of a batch\n"
        "                   (skip) or printed like any other (keep); by default those\n"
        "                   found in a DIR are left out and named FILEs printed. How\n"
        "                   many were left out is said on stderr\n"
        "  --max-input SIZE the largest input read, k or m suffix allowed (default\n"
        "                   256m); a larger file, or a pipe or device that gives more,\n"
        "                   fails in its place without filling the memory\n"
        "  --stats          totals at the end: files, bytes, objects by kind, rejected\n"
        "                   and skipped lines, MB/s, the engine library (after a\n"
        "                   --summary on stdout, else on stderr)\n"
        "  --sections LIST  comma-separated sections to parse: General, Editor, Metadata,\n"
        "                   Difficulty, Events, TimingPoints, Colours, HitObjects,\n"
        "                   Unknown, or all (default: all)\n"
        "  --library PATH   engine library to load (default: the one beside the helper\n"
        "                   for this processor, AVX2 or baseline)\n"
        "  -h, --help       this text\n"
        "  --version        the version of the host helper\n"
        "\n"
        "A progress line is drawn on stderr while a batch runs, when stderr is a\n"
        "terminal. Exit status: 0 success, 1 an input or the output failed, or a DIR\n"
        "or --name gave no file at all, 2 usage.\n",
        out);
}

// Starts from a fresh CommandLine, so options gathered before the error are dropped and the caller
// sees only `run` false and the status.
CommandLine usage_error(const std::string& message) {
    CommandLine c;
    c.run = false;
    c.exit_status = zembra_tools::fail("zembra-dump", message + "\nTry 'zembra-dump --help' for more information.",
                                       kUsageError);
    return c;
}

// Zero is refused because Options::threads uses 0 for one per core. The range is checked on the
// 64-bit value, before the cast: 4294967297 would otherwise narrow to 1 and pass. On failure
// `*threads` keeps its old value.
bool parse_threads(const std::string& text, unsigned* threads) {
    uint64_t value = 0;
    if (!zembra_tools::parse_u64(text, &value) || value == 0 || value > kMaxThreads) return false;
    *threads = static_cast<unsigned>(value);
    return true;
}

}  // namespace

// What comes first decides: "--help --bogus" prints the help and leaves with 0, while "--bogus
// --help" is a usage error.
CommandLine parse_command_line(int argc, char** argv) {
    CommandLine c;
    Options& o = c.options;
    bool options_done = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Inputs and options may be mixed freely. After "--" even "-x" is an input, yet "-" still
        // means standard input there, since it is stored as the same string.
        if (options_done || arg == "-" || arg.empty() || arg[0] != '-') {
            o.inputs.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_done = true;
            continue;
        }

        // Options with a value take it as the next argument, after '=' for a
        // long option, or glued to -j.
        std::string name = arg;
        std::string value;
        bool has_value = false;
        // Only the first '=' splits, so "--name=a=b" gives the value "a=b". "--name=" counts as
        // having an empty value and doesn't take the next argument.
        if (arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos) {
            name = arg.substr(0, arg.find('='));
            value = arg.substr(arg.find('=') + 1);
            has_value = true;
        } else if (arg.rfind("-j", 0) == 0 && arg.size() > 2) {
            name = "-j";
            value = arg.substr(2);
            has_value = true;
        }
        // A new option with a value must be listed here as well as in the chain below; otherwise
        // its "=value" form is refused and its separate value is read as an input.
        const bool takes_value =
            name == "--sections" || name == "--library" || name == "--name" || name == "-j" || name == "--jobs" ||
            name == "--max-input" || name == "--headerless";
        if (takes_value && !has_value) {
            if (i + 1 >= argc) return usage_error("option '" + name + "' needs a value");
            // The next argument is taken whatever it looks like: "--name --stats" makes "--stats"
            // the pattern. Advancing `i` keeps it from being read again as an argument of its own.
            value = argv[++i];
        } else if (!takes_value && has_value) {
            // Also reached by unknown long options written with '=', since this test comes before
            // the names are looked up.
            return usage_error("option '" + name + "' takes no value");
        }

        if (name == "--summary") {
            o.summary = true;
        } else if (name == "--jsonl") {
            o.jsonl = true;
        } else if (name == "--stats") {
            o.stats = true;
        } else if (name == "--library") {
            o.library = value;
        } else if (name == "--name") {
            // Patterns add up over repeated options, whereas a repeated --library replaces the
            // earlier path.
            o.name_patterns.push_back(value);
        } else if (name == "--sections") {
            if (!zembra_section_mask_from_names(value.c_str(), &o.sections)) {
                return usage_error("unknown section name in '" + value + "'");
            }
            // An empty list would parse nothing and print records of defaults.
            if (o.sections == 0) return usage_error("--sections names no section (all: every one)");
        } else if (name == "--max-input") {
            // A limit of 0 is refused along with text that isn't a size.
            if (!zembra_tools::parse_size(value, &o.max_input) || o.max_input == 0) {
                return usage_error("'" + value + "' is not a size for --max-input (bytes, k or m suffix)");
            }
        } else if (name == "--headerless") {
            // The default, skip_walked, has no word of its own: it applies only when the option is
            // not given.
            if (value == "skip") {
                o.headerless = HeaderlessFiles::skip;
            } else if (value == "keep") {
                o.headerless = HeaderlessFiles::keep;
            } else {
                return usage_error("--headerless takes skip or keep, not '" + value + "'");
            }
        } else if (name == "-j" || name == "--jobs") {
            if (!parse_threads(value, &o.threads)) {
                return usage_error("'" + value + "' is not a thread count (1 to " + std::to_string(kMaxThreads) +
                                   ")");
            }
        } else if (name == "--help" || name == "-h") {
            print_usage(stdout);
            c.run = false;
            return c;
        } else if (name == "--version") {
            std::printf("zembra-dump %s\n", zembra_host_version());
            c.run = false;
            return c;
        } else {
            return usage_error("unknown option '" + name + "'");
        }
    }

    if (o.summary && o.jsonl) return usage_error("--summary and --jsonl exclude each other");
    int stdin_count = 0;
    // Each comparison adds 0 or 1. Two "-" inputs are refused because the first read would use up
    // the stream and leave the second nothing.
    for (const std::string& input : o.inputs) stdin_count += input == "-";
    if (stdin_count > 1) return usage_error("standard input (-) can be read only once");
    // Checked last, so a conflict between options is reported ahead of a lack of inputs.
    if (o.inputs.empty()) return usage_error("no FILE, DIR or - given");
    return c;
}

}  // namespace zembra_dump
