"""``python -m zembra FILE...``: what ``zembra-dump --summary`` prints, control
bytes in text and names escaped (``\\n``, ``\\t``, ``\\r``, ``\\xHH``).

One FILE (or ``-``, standard input) gives the file's summary, ending with the
engine library that served (``engine library   avx2`` or ``baseline``).
Several inputs, or a directory (every regular file below it, sorted by name
directory by directory), give a table of one row per file under a header
line; a file that cannot be read gets a row of ``-`` that says why, and a
line on standard error. Exit status: 0, 1 when an input could not be read
(the others are still printed) or the output could not be written (a
message, never a traceback), 2 for a usage error.
"""

import argparse
import math
import os
import re
import sys

import zembra
from zembra._listing import list_files


def _text(value):
    # Text as it is, control bytes escaped, "-" for a member the file does
    # not set.
    if value is None:
        return b"-"
    return escape(value)


_NAMED = {0x00: "\\0", 0x09: "\\t", 0x0A: "\\n", 0x0D: "\\r"}
_CONTROL = re.compile("[\x00-\x1f\x7f-\x9f]")


def _escaped(match):
    code = ord(match[0])
    if code in _NAMED:
        return _NAMED[code]
    return "\\x%02x" % code if code < 0x80 else "\\u%04x" % code


def escape(data):
    """``data`` as the tools show text from files and file names: read
    under the text rule (one U+FFFD per maximal ill-formed UTF-8
    subsequence), with NUL as ``\\0``, tab, newline and carriage return as
    ``\\t``, ``\\n``, ``\\r``, the other C0 controls and DEL as ``\\xHH``
    and the C1 controls as ``\\u0080`` to ``\\u009f``: no control character
    reaches a terminal, and a name with a line break stays one row."""
    return _CONTROL.sub(_escaped, data.decode("utf-8", "replace")).encode()


def _g(value):
    if math.isnan(value):
        return "-nan" if math.copysign(1.0, value) < 0 else "nan"
    return "%g" % value


def summary(m):
    """The summary of a :class:`zembra.Beatmap` as bytes, as the C tools write it."""
    song = b"%s - %s [%s] by %s" % (_text(m.raw("artist")), _text(m.raw("title")), _text(m.raw("version")),
                                    _text(m.raw("creator")))
    lines = [
        b"format header    " + (b"yes" if m.has_format_header else b"no"),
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


# The table of several files, as the C tool lays it out.
_ROW = b"%7s %6s %4s %9s %8s %7s %6s %8s %7s  "


def table_header():
    return _ROW % (b"version", b"header", b"mode", b"objects", b"sliders", b"timing", b"breaks", b"rejected",
                   b"skipped") + b"path\n"


def table_row(m, shown):
    """The table row of a :class:`zembra.Beatmap`, for the path ``shown`` (bytes)."""
    return b"%7d %6s %4d %9d %8d %7d %6d %8d %7d  " % (
        m.format_version, b"yes" if m.has_format_header else b"no", m.mode, len(m.hit_objects), len(m.sliders), len(m.timing_points), len(m.breaks),
        m.rejected_lines, m.skipped_event_lines) + shown + b"\n"


def table_error_row(shown, why):
    return _ROW % ((b"-",) * 9) + shown + b"  error: " + escape(why.encode(errors="surrogateescape")) + b"\n"


def list_inputs(inputs):
    """(path, error or None) for every file the inputs name, directories
    expanded (regular files only; an entry that cannot be looked at is one
    error)."""
    out = []
    for item in inputs:
        if item != "-" and os.path.isdir(item):
            out.extend(list_files(item))
        else:
            out.append((item, None))
    return out


class _Output:
    """Standard output that may be closed, full or a pipe nobody reads:
    the first failure ends the writing, and ``close`` tells."""

    def __init__(self):
        stdout = sys.stdout
        self.out = getattr(stdout, "buffer", None)
        self.failure = None if self.out is not None else "standard output is closed"

    @property
    def ok(self):
        return self.failure is None

    def write(self, data):
        if self.ok:
            try:
                self.out.write(data)
            except (OSError, ValueError) as error:
                self._failed(error)

    def _failed(self, error):
        if not isinstance(error, BrokenPipeError):
            self.failure = f"cannot write to standard output: {getattr(error, 'strerror', None) or error}"
        else:
            self.failure = ""  # nobody reads any more: no message
        # What is left unwritten goes nowhere, so that the interpreter's own
        # flush at exit does not fail again.
        try:
            os.dup2(os.open(os.devnull, os.O_WRONLY), self.out.fileno())
        except (OSError, ValueError):
            pass

    def close(self):
        if self.ok:
            try:
                self.out.flush()
            except (OSError, ValueError) as error:
                self._failed(error)
        if self.failure:
            _complain(self.failure)
        return self.ok


def _complain(message, lines_of_its_own=False):
    # Standard error may be closed too: then nothing can be said. The loader's
    # own message lists the places it looked, one per line: those line breaks
    # stay, while any other control byte (from a file name) is escaped.
    parts = message.split("\n") if lines_of_its_own else [message]
    shown = "\n".join(escape(part.encode(errors="surrogateescape")).decode(errors="replace") for part in parts)
    try:
        print(f"python -m zembra: {shown}", file=sys.stderr)
    except (OSError, ValueError, AttributeError):
        pass


def _parse(engine, path, sections):
    """(result, None) or (None, why), ``why`` as the host helper says it."""
    try:
        return engine.parse(sys.stdin.buffer.read() if path == "-" else path, sections), None
    except (OSError, MemoryError, ValueError) as error:
        why = getattr(error, "zembra_message", None)
        return None, why or f"cannot read {path}: {getattr(error, 'strerror', None) or error}"


def _section_names():
    try:
        return ", ".join(zembra.SECTION_NAMES)
    except zembra.ZembraError:
        return "the names the host helper gives"


def main(argv=None):
    parser = argparse.ArgumentParser(
        prog="python -m zembra", description="Parse beatmap files and print a short summary of each, "
        "or a table of several files (as zembra-dump --summary does).")
    parser.add_argument("files", nargs="+", metavar="FILE", help="beatmap file or directory ('-' for standard "
                        "input)")
    parser.add_argument("--sections", default="all", metavar="LIST",
                        help="comma-separated sections to parse: " + _section_names() + ", or all (default: all)")
    parser.add_argument("--library", metavar="PATH", help="engine library to load (default: the one beside the "
                        "helper for this processor, AVX2 or baseline)")
    args = parser.parse_args(argv)
    if args.files.count("-") > 1:
        parser.error("standard input (-) can be read only once")
    try:
        engine = zembra.load_engine(args.library)
        zembra.section_mask(args.sections)
    except ValueError as error:
        parser.error(str(error))
    except (zembra.ZembraError, OSError) as error:
        _complain(str(error), lines_of_its_own=True)
        return 1
    try:
        return _run(engine, args)
    except KeyboardInterrupt:
        return 130


def _run(engine, args):
    out = _Output()
    if not out.ok:
        out.close()
        return 1
    failed = False
    if len(args.files) == 1 and (args.files[0] == "-" or not os.path.isdir(args.files[0])):
        m, why = _parse(engine, args.files[0], args.sections)
        if m is None:
            _complain(why)
            return 1
        out.write(summary(m) + b"engine library   " + engine.variant.encode() + b"\n")
    else:
        out.write(table_header())
        for path, why in list_inputs(args.files):
            shown = escape(os.fsencode(path))
            m = None
            if why is None:
                m, why = _parse(engine, path, args.sections)
            if m is None:
                failed = True
                _complain(why)
                out.write(table_error_row(shown, why))
            else:
                out.write(table_row(m, shown))
            if not out.ok:
                break
    return 1 if not out.close() or failed else 0


if __name__ == "__main__":
    sys.exit(main())
