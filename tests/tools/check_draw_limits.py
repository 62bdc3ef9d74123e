"""zembra-draw on maps made to exhaust it, each under a time and a memory limit.

    check_draw_limits.py ZEMBRA_DRAW WORK_DIR [--no-memory-limit]

Sliders of tens of thousands of control points (Bezier of high degree,
Catmull-Rom with far-apart points) and a window crowded with long sliders
must give a picture of bounded size in bounded time and memory; an endless
input or a file beyond --max-input must end with status 1 and a message; a
closed pipe must end the tool with status 1, quietly. --no-memory-limit leaves out the address-space limit
(a sanitizer's runtime reserves more than the limit allows).
"""

import os
import random
import resource
import subprocess
import sys
import xml.etree.ElementTree as ET

MEMORY_LIMIT = 400 * 1024 * 1024  # bytes of address space
TIME_LIMIT = 120                  # seconds; the cases take well under one
MAX_SVG_BYTES = 2 * 1024 * 1024


def slider_line(x, y, time, curve, points):
    tail = "|".join(f"{px}:{py}" for px, py in points)
    return f"{x},{y},{time},2,0,{curve}|{tail},1,300"


def map_text(title, object_lines):
    return "\n".join(["osu file format v14", "", "[Metadata]", f"Title:{title}", "", "[HitObjects]", *object_lines]) + "\n"


def spread(rng, count):
    return [(rng.randint(0, 512), rng.randint(0, 384)) for _ in range(count)]


def far_apart(rng, count):
    return [(rng.choice((-100000, 100000)) + rng.randint(-50, 50), rng.choice((-100000, 100000)) + rng.randint(-50, 50))
            for _ in range(count)]


def make_maps(rng):
    """(name, why, map text, extra arguments)."""
    crowded = [slider_line(256, 192, 1000 + i, "L", spread(rng, 300)) for i in range(3000)]
    return [
        ("bezier-8000", "one B slider of 8,000 distinct points", map_text("b", [slider_line(100, 100, 1000, "B", spread(rng, 8000))]), []),
        ("bezier-100000", "one B slider of 100,000 distinct points",
         map_text("b", [slider_line(100, 100, 1000, "B", spread(rng, 100000))]), []),
        ("catmull-far-20000", "one C slider of 20,000 far-apart points",
         map_text("c", [slider_line(100, 100, 1000, "C", far_apart(rng, 20000))]), []),
        ("crowded-window", "3,000 sliders of 300 points in one window", map_text("many", crowded), ["--from", "0", "--to", "9000"]),
    ]


def limits(memory_limit):
    def apply():
        if memory_limit:
            resource.setrlimit(resource.RLIMIT_AS, (MEMORY_LIMIT, MEMORY_LIMIT))
    return apply


def run(command, memory_limit, **kwargs):
    return subprocess.run(command, preexec_fn=limits(memory_limit), timeout=TIME_LIMIT, stderr=subprocess.PIPE, **kwargs)


def main():
    draw, work = sys.argv[1], sys.argv[2]
    memory_limit = "--no-memory-limit" not in sys.argv[3:]
    os.makedirs(work, exist_ok=True)
    failures = []
    rng = random.Random(20)

    for name, why, text, extra in make_maps(rng):
        source = os.path.join(work, name + ".txt")
        svg = os.path.join(work, name + ".svg")
        with open(source, "w") as f:
            f.write(text)
        done = run([draw, *extra, "-o", svg, source], memory_limit)
        if done.returncode != 0:
            failures.append(f"{why}: status {done.returncode}: {done.stderr.decode(errors='replace')}")
            continue
        size = os.path.getsize(svg)
        if size > MAX_SVG_BYTES:
            failures.append(f"{why}: the picture has {size} bytes, more than {MAX_SVG_BYTES}")
        ET.parse(svg)  # raises on a picture that is not XML
        print(f"{name}: {size} bytes")

    # A closed pipe: the reader has gone before the first byte is written.
    source = os.path.join(work, "bezier-8000.txt")
    read_end, write_end = os.pipe()
    os.close(read_end)
    done = run([draw, source], memory_limit, stdout=write_end)
    os.close(write_end)
    if done.returncode != 1 or done.stderr:
        failures.append(f"closed pipe: status {done.returncode}, stderr {done.stderr!r} (want 1 and nothing)")

    # An endless input: the input limit ends it (under the memory limit, the
    # memory may run out first), with a message naming it.
    with open("/dev/zero", "rb") as zero:
        done = run([draw, "--max-input", "64m", "-"], memory_limit, stdin=zero, stdout=subprocess.DEVNULL)
    message = done.stderr.decode(errors="replace")
    if done.returncode != 1 or not message.startswith("zembra-draw: standard input: "):
        failures.append(f"endless input: status {done.returncode}, stderr {message!r}")
    if memory_limit:
        with open("/dev/zero", "rb") as zero:
            done = run([draw, "-"], memory_limit, stdin=zero, stdout=subprocess.DEVNULL)
        message = done.stderr.decode(errors="replace")
        if done.returncode != 1 or not message.startswith("zembra-draw: standard input: "):
            failures.append(f"endless input, default limit: status {done.returncode}, stderr {message!r}")

    # A regular file beyond the input limit is refused before it is read.
    done = run([draw, "--max-input", "10k", source], memory_limit, stdout=subprocess.DEVNULL)
    message = done.stderr.decode(errors="replace")
    if done.returncode != 1 or "--max-input" not in message or source not in message:
        failures.append(f"file beyond --max-input: status {done.returncode}, stderr {message!r}")

    for failure in failures:
        print("FAILED:", failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
