// zembra-corpus: write a deterministic corpus of generated beatmap files, or
// one of its files to stdout.
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <new>
#include <string>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "beatmap_generator.h"
#include "cli_args.h"

namespace {

// Goes to stdout for --help and into the report of an unknown or incomplete option. The defaults
// and the 256m limit are repeated here as plain text, so a change to the initialisers in Options
// or to kMaxCorpusFileSize needs a matching edit.
constexpr const char* kUsage =
    "usage: zembra-corpus [--out DIR] [--count N] [--seed S] [--size BYTES]\n"
    "       zembra-corpus --stdout [--index N] [--seed S] [--size BYTES]\n"
    "  --out DIR     directory for map-0001.txt, map-0002.txt, ... (created when\n"
    "                missing; default: corpus)\n"
    "  --count N     number of files (default 64)\n"
    "  --seed S      seed of the corpus (default 1)\n"
    "  --size BYTES  approximate size of each file, k or m suffix allowed, at\n"
    "                most 256m (default 64k; from 2k up, each file lands within\n"
    "                0.75x..1.25x of it)\n"
    "  --stdout      write file number --index (default 1) to stdout; it is\n"
    "                byte for byte the file of that number in the directory\n";

constexpr const char* kTool = "zembra-corpus";
constexpr int kUsageError = 2;

// Leaves errno as the failing call set it, for the caller to report, and a file cut short by an
// error stays on disk.
bool write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.string().c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // too, since buffered bytes may reach the disk only then.
    return std::fclose(f) == 0 && ok;
}

struct Options {
    std::string out_dir = "corpus";
    uint64_t count = 64;
    uint64_t seed = 1;
    uint64_t size = zembra_tools::kDefaultCorpusFileSize;
    uint64_t index = 1;
    bool to_stdout = false;
};

// Returns -1 to go on, else the exit status (0 after --help, 2 for a usage
// error, reported on stderr).
int read_options(int argc, char** argv, Options* opt) {
    // Options apply from left to right, so a repeated one takes its last value, and --help ends
    // the loop before later arguments are looked at.
    for (int32_t i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--stdout") {
            opt->to_stdout = true;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if ((arg == "--out" || arg == "--count" || arg == "--seed" || arg == "--size" || arg == "--index") &&
                   i + 1 < argc) {
            // The next argument is taken whatever it looks like: "--out --stdout" names a
            // directory called --stdout. A value option in last place fails the i + 1 < argc test
            // and is reported as incomplete.
            const std::string value = argv[++i];
            if (arg == "--out") {
                opt->out_dir = value;
                continue;
            }
            uint64_t number = 0;
            const bool read = arg == "--size" ? zembra_tools::parse_size(value, &number) : zembra_tools::parse_u64(value, &number);
            if (!read) return zembra_tools::fail(kTool, "bad number '" + value + "' for " + arg, kUsageError);
            if (arg == "--count") opt->count = number;
            if (arg == "--seed") opt->seed = number;
            if (arg == "--size") opt->size = number;
            if (arg == "--index") opt->index = number;
        } else {
            return zembra_tools::usage_error(kTool, kUsage, "unknown or incomplete option '" + arg + "'", kUsageError);
        }
    }
    // Checked after the loop, so it sees the size finally in force, the default included.
    if (opt->size < 1 || opt->size > zembra_tools::kMaxCorpusFileSize) {
        return zembra_tools::fail(kTool, "--size " + std::to_string(opt->size) + " is out of range: 1 to 256m", kUsageError);
    }
    // Without --stdout the index is not used, so a zero there passes.
    if (opt->to_stdout && opt->index == 0) return zembra_tools::fail(kTool, "--index counts from 1", kUsageError);
    return -1;
}

int write_one(const Options& opt) {
#if defined(_WIN32)
    // Text mode would turn each LF into CR LF and change the file.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    // The same call that write_corpus makes for file number n, which is what keeps the two outputs
    // identical.
    const std::string bytes = zembra_tools::generate_beatmap(opt.seed, opt.index, opt.size);
    errno = 0;
    // The flush belongs to the test: fwrite may only fill the buffer, and a closed pipe or full
    // disk then shows up in fflush.
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0) return 0;
    // A reader that has gone (a closed pipe) ends the tool quietly.
    if (errno == EPIPE) return 1;
    return zembra_tools::fail(kTool, std::string("cannot write to stdout: ") + std::strerror(errno != 0 ? errno : EIO));
}

int write_corpus(const Options& opt) {
    std::error_code ec;
    std::filesystem::create_directories(opt.out_dir, ec);
    if (ec) return zembra_tools::fail(kTool, "cannot create " + opt.out_dir + ": " + ec.message());
    uint64_t total = 0;
    for (uint64_t n = 1; n <= opt.count; ++n) {
        const std::string bytes = zembra_tools::generate_beatmap(opt.seed, n, opt.size);
        const std::filesystem::path path = std::filesystem::path(opt.out_dir) / zembra_tools::corpus_file_name(n);
        // Cleared for each file so that a value left by earlier work is not reported as the cause.
        // If the failure sets none, EIO stands in.
        errno = 0;
        if (!write_file(path, bytes)) {
            // The first failure ends the run, and the files already written stay.
            return zembra_tools::fail(kTool, "cannot write " + path.string() + ": " + std::strerror(errno != 0 ? errno : EIO));
        }
        total += bytes.size();
    }
    std::fprintf(stderr, "zembra-corpus: wrote %" PRIu64 " files, %" PRIu64 " bytes, to %s\n",
                 static_cast<uint64_t>(opt.count), static_cast<uint64_t>(total), opt.out_dir.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Comes before any output, because the EPIPE test in write_one needs a write to a closed pipe
    // to return an error.
    zembra_tools::treat_closed_pipes_as_write_errors();
    Options opt;
    const int status = read_options(argc, argv, &opt);
    // A failed flush replaces the status with 1, so help text that was lost does not count as
    // success.
    if (status >= 0) return std::fflush(stdout) == 0 ? status : 1;
    try {
        return opt.to_stdout ? write_one(opt) : write_corpus(opt);
    } catch (const std::bad_alloc&) {
        return zembra_tools::fail(kTool, "out of memory");
    } catch (const std::exception& e) {
        return zembra_tools::fail(kTool, e.what());
    }
}
