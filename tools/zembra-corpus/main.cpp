// zembra-corpus: write a deterministic corpus of generated beatmap files, or
// one of its files to stdout.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "beatmap_generator.h"
#include "cli_args.h"

namespace {

constexpr const char* kUsage =
    "usage: zembra-corpus [--out DIR] [--count N] [--seed S] [--size BYTES]\n"
    "       zembra-corpus --stdout [--index N] [--seed S] [--size BYTES]\n"
    "  --out DIR     directory for map-0001.txt, map-0002.txt, ... (created when\n"
    "                missing; default: corpus)\n"
    "  --count N     number of files (default 64)\n"
    "  --seed S      seed of the corpus (default 1)\n"
    "  --size BYTES  approximate size of each file, k or m suffix allowed\n"
    "                (default 64k; each file lands within 0.75x..1.25x of it)\n"
    "  --stdout      write file number --index (default 1) to stdout; it is\n"
    "                byte for byte the file of that number in the directory\n";

constexpr const char* kTool = "zembra-corpus";

bool write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.string().c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out_dir = "corpus";
    uint64_t count = 64;
    uint64_t seed = 1;
    uint64_t size = zembra_tools::kDefaultCorpusFileSize;
    uint64_t index = 1;
    bool to_stdout = false;

    for (int32_t i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--stdout") {
            to_stdout = true;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if ((arg == "--out" || arg == "--count" || arg == "--seed" || arg == "--size" ||
                    arg == "--index") &&
                   i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--out") {
                out_dir = value;
                continue;
            }
            uint64_t number = 0;
            if (!zembra_tools::parse_size(value, &number)) {
                return zembra_tools::fail(kTool, "bad number '" + value + "' for " + arg);
            }
            if (arg == "--count") count = number;
            if (arg == "--seed") seed = number;
            if (arg == "--size") size = number;
            if (arg == "--index") index = number;
        } else {
            return zembra_tools::usage_error(kTool, kUsage, "unknown or incomplete option '" + arg + "'", 1);
        }
    }
    if (size == 0) return zembra_tools::fail(kTool, "--size must be at least 1");

    if (to_stdout) {
        if (index == 0) return zembra_tools::fail(kTool, "--index counts from 1");
#if defined(_WIN32)
        // Text mode would turn each LF into CR LF and change the file.
        _setmode(_fileno(stdout), _O_BINARY);
#endif
        const std::string bytes = zembra_tools::generate_beatmap(seed, index, size);
        if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) {
            return zembra_tools::fail(kTool, "cannot write to stdout");
        }
        return std::fflush(stdout) == 0 ? 0 : 1;
    }

    std::error_code ec;
    std::filesystem::create_directories(out_dir, ec);
    if (ec) return zembra_tools::fail(kTool, "cannot create " + out_dir + ": " + ec.message());
    uint64_t total = 0;
    for (uint64_t n = 1; n <= count; ++n) {
        const std::string bytes = zembra_tools::generate_beatmap(seed, n, size);
        const std::filesystem::path path =
            std::filesystem::path(out_dir) / zembra_tools::corpus_file_name(n);
        if (!write_file(path, bytes)) return zembra_tools::fail(kTool, "cannot write " + path.string());
        total += bytes.size();
    }
    std::fprintf(stderr, "zembra-corpus: wrote %" PRIu64 " files, %" PRIu64 " bytes, to %s\n",
                 static_cast<uint64_t>(count), static_cast<uint64_t>(total),
                 out_dir.c_str());
    return 0;
}
