// A plain main for a fuzz target: runs its LLVMFuzzerInitialize (if it has one) once, then
// its LLVMFuzzerTestOneInput on every file named, without libFuzzer. The
// coverage build links one per target (TARGET_replay) to measure what a
// corpus reaches; a fault aborts the program as it would the fuzzer.
//
//   TARGET_replay [PATH]... [--plain PATH...]
//
// A PATH is a file or a directory (every regular file under it, in name
// order). Files are fuzz inputs as the fuzzer keeps them, parameter prefix
// included. After --plain, files are plain beatmap text, such as the
// hand-made seeds: each is fed behind each of the parameter prefixes that
// scripts/fuzz.sh puts in front of the seeds when it builds the starting
// corpus (the two lists must agree).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// Optional, as under libFuzzer: a target without an initializer leaves this null.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

namespace fs = std::filesystem;

// Layout in fuzz_case.h: all sections with ample capacities; known sections
// only with capacity 1 and version 128; every mask bit with capacity 2,
// version 3, Mode 3, CircleSize -0 and a NaN OverallDifficulty.
constexpr std::string_view kSeedPrefixes[] = {
    std::string_view("\xfe\x03\xff\xff\xff\xff\xff\xff\xff\xff\x00\x00\x00", 13),
    std::string_view("\xfe\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x00\x00", 13),
    std::string_view("\xff\xff\x82\x82\x82\x82\x82\x82\x82\x82\x02\x33\x0d", 13),
};

bool read_file(const fs::path& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

void run_one(const std::string& bytes) {
    // A copy of exactly the input's size, as libFuzzer hands it over.
    const std::vector<uint8_t> data(bytes.begin(), bytes.end());
    LLVMFuzzerTestOneInput(data.data(), data.size());
}

// The files a path names, sorted so that every run replays the same order.
bool list_files(const fs::path& path, std::vector<fs::path>* files) {
    std::error_code error;
    if (fs::is_regular_file(path, error)) {
        files->push_back(path);
        return true;
    }
    if (!fs::is_directory(path, error)) return false;
    const size_t first = files->size();
    for (fs::recursive_directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file(error)) files->push_back(it->path());
    }
    std::sort(files->begin() + static_cast<std::ptrdiff_t>(first), files->end());
    return !error;
}

}  // namespace

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize != nullptr) LLVMFuzzerInitialize(&argc, &argv);
    bool plain = false;
    size_t files = 0;
    size_t inputs = 0;
    std::string bytes;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--plain") {
            plain = true;
            continue;
        }
        std::vector<fs::path> paths;
        if (!list_files(argv[i], &paths)) {
            std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[i]);
            return 2;
        }
        for (const fs::path& path : paths) {
            if (!read_file(path, &bytes)) {
                std::fprintf(stderr, "%s: cannot read %s\n", argv[0], path.c_str());
                return 2;
            }
            ++files;
            if (!plain) {
                run_one(bytes);
                ++inputs;
                continue;
            }
            for (const std::string_view prefix : kSeedPrefixes) {
                run_one(std::string(prefix) + bytes);
                ++inputs;
            }
        }
    }
    std::printf("%s: %zu inputs from %zu files\n", fs::path(argv[0]).filename().c_str(), inputs, files);
    return 0;
}
