#!/usr/bin/env python3
"""Makes the hostile inputs that cases.tsv names, under one work directory:

    make_inputs.py WORK_DIR

Every input is small and made here (no file is kept in the repository): maps
written line by line, directories holding what a walk must survive, file
names that are not UTF-8 or hold a newline. Runners in any language call this
script first (or import make_all) and then read cases.tsv; {work} in the
table stands for WORK_DIR.
"""
import os
import shutil
import stat
import sys

HEADER = b"osu file format v14\n"


def small_map(title=b"Plain", objects=3):
    """A short but complete map: metadata, one timing point, a few circles."""
    lines = [HEADER, b"\n[Metadata]\n", b"Title:" + title + b"\n", b"Version:Normal\n",
             b"\n[TimingPoints]\n", b"0,500,4,2,0,60,1,0\n", b"\n[HitObjects]\n"]
    lines += [b"%d,%d,%d,1,0,0:0:0:0:\n" % (64 * i % 512, 48 * i % 384, 1000 * i) for i in range(objects)]
    return b"".join(lines)


def slider_map(letter, points):
    """One slider of type `letter` through `points` (x, y) control points."""
    path = b"|".join(b"%d:%d" % p for p in points[1:])
    x, y = points[0]
    return (HEADER + b"\n[Difficulty]\nSliderMultiplier:1.4\n\n[TimingPoints]\n0,500,4,2,0,60,1,0\n"
            b"\n[HitObjects]\n" + b"%d,%d,1000,2,0,%s|%s,1,100\n" % (x, y, letter, path))


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def link(target, path):
    if os.path.lexists(path):
        os.remove(path)
    os.symlink(target, path)


def make_batch(work):
    """A directory that a walk must get through: maps around a FIFO, a link
    loop, a dangling link, a link to a directory above, an unreadable map, a
    file without the header line, and names with a newline or a non-UTF-8
    byte. The maps' titles say which file they are."""
    d = os.path.join(work, "batch")
    write(os.path.join(d, "a-first.txt"), small_map(b"first"))
    write(os.path.join(d, "z-last.txt"), small_map(b"last"))
    write(os.path.join(d, "sub", "deeper.txt"), small_map(b"deeper"))
    write(os.fsencode(d) + b"/name\nwith newline.txt", small_map(b"newline name"))
    write(os.fsencode(d) + b"/latin\xff.txt", small_map(b"latin byte"))
    write(os.path.join(d, "notes.md"), b"not a map\n")
    fifo = os.path.join(d, "fifo.txt")
    if not os.path.exists(fifo):
        os.mkfifo(fifo)
    link("loop-b.txt", os.path.join(d, "loop-a.txt"))
    link("loop-a.txt", os.path.join(d, "loop-b.txt"))
    link("nowhere.txt", os.path.join(d, "dangling.txt"))
    link("..", os.path.join(d, "sub", "up"))
    locked = os.path.join(d, "locked.txt")
    write(locked, small_map(b"locked"))
    os.chmod(locked, 0)


MARKER = ".hostile-inputs"


def make_all(work):
    """Fills `work` afresh. It must be missing, empty, or made here before
    (it holds MARKER): no other directory is ever emptied."""
    if not work:
        sys.exit("make_inputs: no work directory given")
    if os.path.isdir(work) and os.listdir(work) and not os.path.exists(os.path.join(work, MARKER)):
        sys.exit(f"make_inputs: {work} holds files that were not made here; give an empty or new directory")
    if os.path.isdir(work):
        for root, dirs, _ in os.walk(work):
            for name in dirs:
                os.chmod(os.path.join(root, name), stat.S_IRWXU)
            for name in _:
                p = os.path.join(root, name)
                if not os.path.islink(p):
                    os.chmod(p, stat.S_IRUSR | stat.S_IWUSR)
        shutil.rmtree(work)
    os.makedirs(work)
    write(os.path.join(work, MARKER), b"")
    make_batch(work)
    write(os.path.join(work, "map.txt"), small_map())
    # Control bytes in a title: a terminal retitle and clear, a colour, a NUL.
    write(os.path.join(work, "title-controls.txt"),
          small_map(b"A\x1b]0;owned\x07B\x1b[2J\x1b[31mC\x00D"))
    # Two names that differ only in bytes that are not UTF-8.
    write(os.fsencode(os.path.join(work, "names")) + b"/x\xff.txt", small_map(b"invalid byte"))
    write(os.fsencode(os.path.join(work, "names")) + b"/x\xc3\xbf.txt", small_map(b"valid y diaeresis"))
    os.makedirs(os.path.join(work, "empty-dir"), exist_ok=True)
    write(os.path.join(work, "headerless-dir", "cover.jpg"), bytes(range(256)) * 8)
    write(os.path.join(work, "headerless-dir", "readme.txt"), b"[HitObjects]\n1,1,1,1,0\n")
    # Long sliders for the picture: many distinct Bezier points, and far-apart
    # Catmull points.
    write(os.path.join(work, "bezier-long.txt"),
          slider_map(b"B", [(i * 37 % 512, i * 91 % 384) for i in range(8000)]))
    write(os.path.join(work, "catmull-long.txt"),
          slider_map(b"C", [((i * 7919) % 100000 - 50000, (i * 104729) % 100000 - 50000) for i in range(20000)]))
    write(os.path.join(work, "list.txt"), os.fsencode(os.path.join(work, "map.txt")) + b"\n/dev/zero\n")


if __name__ == "__main__":
    make_all(sys.argv[1])
