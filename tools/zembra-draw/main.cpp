// zembra-draw: parse one beatmap file through the engine library, as a host
// does, and draw what it read as an SVG picture.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <string>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "cli_args.h"
#include "map_figures.h"
#include "zembra_host.hpp"

namespace {

constexpr const char* kTool = "zembra-draw";

constexpr const char* kUsage =
    "usage: zembra-draw [--from MS] [--to MS] [--max-input BYTES] [--library PATH] [-o OUT.svg] FILE\n"
    "  FILE            beatmap file to parse, or - for standard input\n"
    "  -o OUT.svg      write the picture there (default, or -: standard output)\n"
    "  --from MS       start of the time window drawn on the playfield, in ms\n"
    "  --to MS         end of that window, in ms (both bounds included)\n"
    "                  Default: the 10 s from the first hit object, which is the\n"
    "                  whole map when it is shorter; a bound given alone keeps\n"
    "                  the 10 s width on its side.\n"
    "  --max-input BYTES  the largest input read, k or m suffix allowed (default\n"
    "                  256m); a larger one fails before it fills the memory\n"
    "  --library PATH  engine library to load (default: the one beside this tool)\n"
    "  --help, --version\n";

// A printf format, unlike the usage text, which goes out through fputs. Its four %llu take, in
// this order, the object limit, the column-mode note limit, the points all paths share and the
// points of one path. A change of their number or order here has to be matched in read_options,
// and a literal percent sign would have to be doubled.
constexpr const char* kDescription =
    "\n"
    "The picture: the playfield (512 x 384 units, a margin around it) with the hit\n"
    "objects whose time lies in the window: circles numbered within their combo in\n"
    "the combo colours (the map's, or four defaults); slider paths as curves from\n"
    "their control points by type (L lines, P circular arc through three points,\n"
    "B Bezier pieces split where a point repeats, C Catmull-Rom; each typed segment\n"
    "by its own type; a degree after B is not used; the whole path, not cut to the\n"
    "slider's length); spinners as a ring at the centre. Circles and slider bodies\n"
    "are drawn at half their size in play; every slider body lies under every\n"
    "circle, and later objects under earlier ones, as in play. A column-mode map\n"
    "(Mode 3) is drawn as its columns side by side with time going up: notes are\n"
    "short bars, hold notes bars from start to end.\n"
    "Below: a timeline of the whole map (objects per time bin, uninherited and\n"
    "inherited timing points, breaks shaded, the window marked; times as m:ss or\n"
    "h:mm:ss); beside the playfield a legend with the title, version and counts.\n"
    "The picture stays small whatever the map: at most %llu objects of a window are\n"
    "drawn (%llu column-mode notes), slider paths share %llu points (%llu at most\n"
    "each), and the timeline merges its marks per pixel column; a note on the\n"
    "playfield says when the window holds more objects than can be read or drawn.\n";

// The largest input read by default: a parse takes about 3.5 times its
// input in memory, so about 900 MB at this size.
constexpr uint64_t kDefaultMaxInput = uint64_t{256} << 20;

// Filled by read_options and only read afterwards. The two bounds are optionals because 0 is a
// valid time: an empty one tells choose_window that the bound was not given.
struct Options {
    uint64_t max_input = kDefaultMaxInput;
    std::string file;
    std::string output;  // empty or "-": stdout
    std::string library;
    std::optional<double> from, to;
};

// The largest window bound taken, in ms: about eleven days either way.
constexpr double kMaxBoundMs = 1e9;

// Returns -1 to go on, else the exit status (0 for --help, 2 for a usage error).
int read_options(int argc, char** argv, Options* opt) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but stands last matches none of the value branches and
        // falls through to the "unknown or incomplete option" error, so argv[++i] stays within the
        // arguments.
        const bool has_value = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            std::printf(kDescription, static_cast<unsigned long long>(zembra_draw::kMaxDrawnObjects),
                        static_cast<unsigned long long>(zembra_draw::kMaxDrawnNotes),
                        static_cast<unsigned long long>(zembra_draw::kMaxPicturePathPoints),
                        static_cast<unsigned long long>(zembra_draw::kMaxCurvePoints));
            return 0;
        } else if (arg == "--version") {
            std::printf("zembra-draw %s\n", ZEMBRA_VERSION);
            return 0;
        } else if ((arg == "--from" || arg == "--to") && has_value) {
            double v = 0;
            // The value is taken whatever it starts with, so "--from -500" reads as a negative
            // time and not as an option. The index has already moved on when the message is built,
            // so argv[i] there is the rejected value.
            if (!zembra_tools::parse_double(argv[++i], -kMaxBoundMs, kMaxBoundMs, &v)) {
                return zembra_tools::fail(kTool, "bad time for " + arg + ": '" + argv[i] + "' (ms, within +-1e9)", 2);
            }
            (arg == "--from" ? opt->from : opt->to) = v;
        } else if (arg == "--max-input" && has_value) {
            if (!zembra_tools::parse_size(argv[++i], &opt->max_input) || opt->max_input == 0) {
                return zembra_tools::fail(kTool, "bad size for --max-input: '" + std::string(argv[i]) + "'", 2);
            }
        } else if (arg == "-o" && has_value) {
            opt->output = argv[++i];
        } else if (arg == "--library" && has_value) {
            opt->library = argv[++i];
        } else if (arg != "-" && !arg.empty() && arg[0] == '-') {
            // A lone "-" passes this test and becomes the FILE, meaning standard input.
            return zembra_tools::usage_error(kTool, kUsage, "unknown or incomplete option '" + arg + "'", 2);
        } else if (opt->file.empty()) {
            opt->file = arg;
        } else {
            return zembra_tools::usage_error(kTool, kUsage, "only one FILE may be given", 2);
        }
    }
    if (opt->file.empty()) return zembra_tools::usage_error(kTool, kUsage, "no FILE given", 2);
    // Checked after the loop, since the bounds may come in either order. Equal bounds are
    // accepted: both ends belong to the window, so it then holds the objects at exactly that
    // moment.
    if (opt->from && opt->to && *opt->from > *opt->to) {
        return zembra_tools::fail(kTool, "--from is after --to", 2);
    }
    return -1;
}

// The parsed input, never more than `max_input` bytes of it in memory: a
// regular file larger than that is refused before it is read; standard
// input, a pipe or a device is read up to that many bytes and refused beyond.
zembra::Result parse_input(const zembra::Engine& engine, const Options& opt) {
    const std::string limit = "larger than --max-input " + std::to_string(opt.max_input) + " bytes";
    std::error_code ec;
    // With an error code passed in, a missing file gives false here and does not throw. It then
    // goes on to fopen below, whose failure supplies the "cannot open" message with the system's
    // reason.
    if (opt.file != "-" && std::filesystem::is_regular_file(opt.file, ec)) {
        const uintmax_t size = std::filesystem::file_size(opt.file, ec);
        if (!ec && size > opt.max_input) throw zembra::Error(ZEMBRA_ERROR_IO, limit);
        return engine.parse_file(opt.file);
    }
#if defined(_WIN32)
    // The bytes as they are: no CR LF turned into LF.
    if (opt.file == "-") _setmode(_fileno(stdin), _O_BINARY);
#endif
    std::FILE* f = opt.file == "-" ? stdin : std::fopen(opt.file.c_str(), "rb");
    if (f == nullptr) throw zembra::Error(ZEMBRA_ERROR_IO, std::string("cannot open: ") + std::strerror(errno));
    std::string bytes;
    char block[1 << 16];
    size_t n = 0;
    // Cleared so that a value left by an earlier call is not reported as the cause of a read
    // failure.
    errno = 0;
    while (bytes.size() <= opt.max_input && (n = std::fread(block, 1, sizeof block, f)) > 0) bytes.append(block, n);
    // Both the cause and the stream's error flag are taken before fclose, which may change errno
    // and after which the stream can't be asked. EIO stands in when the failed read set no errno.
    // The loop also ends on a failed read, so the flag is what tells that from the end of the
    // input.
    const int cause = errno != 0 ? errno : EIO;
    const bool failed = std::ferror(f) != 0;
    // Standard input was not opened here, so it is left open.
    if (f != stdin) std::fclose(f);
    if (failed) throw zembra::Error(ZEMBRA_ERROR_IO, std::string("cannot read: ") + std::strerror(cause));
    // The loop goes on while the size is equal to the limit, which tells an input that just fits
    // from a longer one. With a limit of 65536, a full first block leads to a second read: no more
    // bytes means the input is accepted, one more makes 65537 and is refused here. The buffer can
    // thus pass the limit by one block at most.
    if (bytes.size() > opt.max_input) throw zembra::Error(ZEMBRA_ERROR_IO, limit);
    return engine.parse_bytes(bytes);
}

// A message that names the input: the helper's messages about a file
// mostly do already.
std::string about(const std::string& source, const std::string& message) {
    // A plain substring search: for the source "map.txt", "cannot open: no access" becomes
    // "map.txt: cannot open: no access", while a message that already holds "map.txt" stays as it
    // is.
    return message.find(source) != std::string::npos ? message : source + ": " + message;
}

}  // namespace

int main(int argc, char** argv) {
    zembra_tools::treat_closed_pipes_as_write_errors();
    Options opt;
    const int status = read_options(argc, argv, &opt);
    // The text of --help and --version may still sit in the buffer, so a failed write can show up
    // only at this flush; the exit status is then 1 instead of 0.
    if (status >= 0) return std::fflush(stdout) == 0 ? status : 1;

    const std::string source = opt.file == "-" ? "standard input" : opt.file;
    std::string picture;
    try {
        const zembra::Engine engine = zembra::Engine::load(opt.library);
        // Called on the spot, so that the result can be const and still be set from inside a try
        // block. Only errors from reading and parsing get the input's name added, with their
        // status kept; an error from loading the library passes by this handler, as it does not
        // concern the input.
        const zembra::Result result = [&] {
            try {
                return parse_input(engine, opt);
            } catch (const zembra::Error& e) {
                throw zembra::Error(e.status(), about(source, e.what()));
            }
        }();
        // A bound that was not given is passed as null. The pointers lead into opt, which outlives
        // the call.
        const zembra_draw::TimeRange window = zembra_draw::choose_window(
            result.hit_objects(), opt.from ? &*opt.from : nullptr, opt.to ? &*opt.to : nullptr);
        // The scene keeps a pointer to the result, so the drawing has to finish inside this block.
        // The picture is a string declared outside it and holds no reference to either.
        picture = zembra_draw::draw_map(zembra_draw::make_scene(result, source, window));
    } catch (const zembra::Error& e) {
        return zembra_tools::fail(kTool, e.what());
    } catch (const std::bad_alloc&) {
        // This handler must stand before the one for std::exception, which is a base of bad_alloc
        // and would catch it first.
        return zembra_tools::fail(kTool, about(source, "out of memory"));
    } catch (const std::exception& e) {
        return zembra_tools::fail(kTool, about(source, e.what()));
    }
    std::string error;
    // The output is written only once the picture is complete, so an input that can't be read or
    // parsed never gets as far as touching an existing file. A failure that leaves the message
    // empty ends with status 1 and prints nothing here.
    if (!zembra_tools::write_output(opt.output, picture, &error)) {
        return error.empty() ? 1 : zembra_tools::fail(kTool, error);
    }
    return 0;
}
