// The command line of zembra-dump.
#pragma once

#include <string>
#include <vector>

#include "bounded_input.h"
#include "zembra_engine.h"

namespace zembra_dump {

// Which files without the format's header line (audio, images, notes beside
// the maps) a batch leaves out.
enum class HeaderlessFiles {
    skip_walked,  // the default: those found in directories; named files always print
    skip,         // every one, named or found
    keep,         // none
};

struct Options {
    std::vector<std::string> inputs;         // as given; "-" is standard input
    std::vector<std::string> name_patterns;  // for files found in directories; none: every regular file
    std::string library;                     // empty: the helper's default
    zembra::SectionMask sections = ZEMBRA_ALL_SECTIONS;
    uint64_t max_input = zembra_tools::kDefaultMaxInput;  // bytes read of any one input
    HeaderlessFiles headerless = HeaderlessFiles::skip_walked;
    unsigned threads = 0;  // 0: one per core
    bool summary = false;
    bool jsonl = false;
    bool stats = false;
};

// Either options to run with, or an exit status to leave with at once (after
// --help or --version, or a usage error already reported on stderr).
struct CommandLine {
    Options options;
    bool run = true;
    int exit_status = 0;
};

CommandLine parse_command_line(int argc, char** argv);

}  // namespace zembra_dump
