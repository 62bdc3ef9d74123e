"""``python -m zembra FILE...``: the summary ``zembra-dump --summary`` prints.

For one file the output is byte for byte the tool's; for several, each
summary is preceded by a ``file`` line with its path and followed by a blank
line. ``-`` reads standard input. Exit status: 0, 1 when a file could not be
read (the others are still summarised), 2 for a usage error.
"""

import argparse
import math
import sys

import zembra


def _text(value):
    # The tool prints text members with printf's %s: the bytes up to the
    # first NUL byte, "-" for a member the file does not set.
    if value is None:
        return b"-"
    return value.split(b"\0", 1)[0]


def _g(value):
    if math.isnan(value):
        return "-nan" if math.copysign(1.0, value) < 0 else "nan"
    return "%g" % value


def summary(m):
    """The summary of a :class:`zembra.Beatmap` as bytes, as the C tools write it."""
    song = b"%s - %s [%s] by %s" % (_text(m.raw("artist")), _text(m.raw("title")), _text(m.raw("version")),
                                    _text(m.raw("creator")))
    lines = [
        b"format version   %d" % m.format_version,
        b"song             " + song,
        b"audio            " + _text(m.raw("audio_filename")),
        b"mode             %d" % m.mode,
        ("difficulty       HP %s  CS %s  OD %s  AR %s  SV %s  tick %s" % tuple(
            _g(v) for v in (m.hp_drain_rate, m.circle_size, m.overall_difficulty, m.approach_rate,
                            m.slider_multiplier, m.slider_tick_rate))).encode(),
        b"timing points    %d" % len(m.timing_points),
        b"hit objects      %d (%d sliders, %d path points, %d path segments)" % (
            len(m.hit_objects), len(m.sliders), len(m.path_points), len(m.path_segments)),
        b"breaks           %d" % len(m.breaks),
        b"combo colours    %d" % len(m.combo_colours),
        b"velocity presets %d" % len(m.velocity_presets),
        b"object lines     %d fast, %d general" % (m.fast_object_lines, m.general_object_lines),
        b"rejected lines   %d" % m.rejected_lines,
        b"skipped events   %d" % m.skipped_event_lines,
    ]
    return b"\n".join(lines) + b"\n"


def main(argv=None):
    parser = argparse.ArgumentParser(
        prog="python -m zembra", description="Parse beatmap files and print a short summary of each.")
    parser.add_argument("files", nargs="+", metavar="FILE", help="beatmap file to parse ('-' for standard input)")
    parser.add_argument("--sections", default="all", metavar="LIST",
                        help="comma-separated sections to parse: " + ", ".join(zembra.SECTION_NAMES)
                        + ", or all (default: all)")
    parser.add_argument("--library", metavar="PATH", help="engine library to load")
    args = parser.parse_args(argv)
    try:
        zembra.section_mask(args.sections)
    except ValueError as error:
        parser.error(str(error))

    out = sys.stdout.buffer
    status = 0
    try:
        engine = zembra.load_engine(args.library)
    except (zembra.ZembraError, OSError) as error:
        print(f"python -m zembra: {error}", file=sys.stderr)
        return 1
    several = len(args.files) > 1
    for path in args.files:
        try:
            m = engine.parse(sys.stdin.buffer.read() if path == "-" else path, args.sections)
        except OSError as error:
            print(f"python -m zembra: cannot read {path}: {error.strerror or error}", file=sys.stderr)
            status = 1
            continue
        if several:
            out.write(b"file             " + path.encode(errors="surrogateescape") + b"\n")
        out.write(summary(m))
        if several:
            out.write(b"\n")
    try:
        out.flush()
    except BrokenPipeError:
        return 1
    return status


if __name__ == "__main__":
    sys.exit(main())
