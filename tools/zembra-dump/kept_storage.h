// The storage one worker of a batch keeps from file to file: a buffer for
// the input and arrays for the record, reserved once for any file up to
// kInputLimit bytes, so that a batch of small files allocates nothing per
// file, touches the same pages again and again, and needs no sizing pass.
//
// The arrays are sized by the input's length alone (the fewest bytes an
// element of each array takes, see kept_storage.cpp): address space, not
// memory, since the engine writes only the elements a file has and pages
// that no element reaches are never touched. Should a file need more room
// all the same, parse() says so and the caller parses it the usual way, into
// arrays sized for it: the output never depends on the bound.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "zembra_host.hpp"

namespace zembra_dump {

class KeptStorage {
public:
    // Files larger than this take the usual route (an owned result per file).
    static constexpr uint64_t kInputLimit = uint64_t{1} << 20;
    // The most memory the storage may keep touched between files; past it,
    // it is handed back after the file and taken afresh for the next one.
    static constexpr uint64_t kKeptBytesLimit = uint64_t{16} << 20;
    // Inputs are placed by size class (kept_storage.cpp); each class
    // places the input and the eight arrays.
    static constexpr size_t kSizeClasses = 2;
    static constexpr size_t kRanges = 9;
    using RangeEnds = std::array<uint64_t, kRanges>;

    KeptStorage() = default;
    ~KeptStorage();
    KeptStorage(const KeptStorage&) = delete;
    KeptStorage& operator=(const KeptStorage&) = delete;

    // Takes the block, if not yet taken, and touches the pages that a small
    // file touches first, so that this is done before the first file (on
    // another thread, while the engine loads). False if out of memory.
    bool warm();
    // Parses a short map into the storage, so that the engine's code is in
    // memory before the first file.
    void warm_up_engine(const zembra::Engine& engine);

    enum class Outcome {
        parsed,      // map(), input() and has_format_header() hold the file
        not_taken,   // not a regular file within the limits, or unreadable: take the usual route
        needs_room,  // read (input() holds it) but a bound fell short: parse input() the usual way
    };

    // Reads the regular file `path` (of `listed_size` bytes when listed) and
    // parses it. Files that are empty, larger than kInputLimit or
    // `max_input`, not regular, or cannot be read are not taken: the usual
    // route reads them again and reports any error with its own message.
    Outcome parse(const zembra::Engine& engine, const std::string& path, uint64_t listed_size,
                  zembra::SectionMask sections, uint64_t max_input);

    const zembra::Beatmap& map() const { return map_; }
    std::string_view input() const { return std::string_view(block_, static_cast<size_t>(input_size_)); }
    bool has_format_header() const { return has_format_header_; }

    // After the file has been formatted: hands the block back if the files
    // so far have touched more of it than kKeptBytesLimit.
    void trim();

private:
    bool take_block();
    void release_block();
    void note_written(size_t size_class, const RangeEnds& ends);
    bool read_file(const std::string& path, uint64_t limit);

    // Held by each call: another thread may warm this storage while the
    // worker that owns it starts its first file.
    std::mutex mutex_;
    char* block_ = nullptr;  // the input, then the arrays
    bool used_ = false;      // a file has been parsed here: warming is over
    uint64_t input_size_ = 0;
    zembra::Beatmap map_{};
    bool has_format_header_ = false;
    // How far each range of each size class has been written since the
    // block was taken, for what trim() keeps.
    std::array<RangeEnds, kSizeClasses> written_ends_{};
#if defined(__linux__)
    void* mapping_ = nullptr;  // the block lies in it, aligned to 2 MiB
    size_t mapping_bytes_ = 0;
#endif
};

}  // namespace zembra_dump
