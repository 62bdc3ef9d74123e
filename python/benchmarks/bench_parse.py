"""Throughput of zembra.parse against the C host path on the same files, in
the same run, and of read_hit_objects on 2 threads against 1.

    /usr/bin/python3 python/benchmarks/bench_parse.py [--build-dir build] [--rounds 7]

Generates two corpora with the build tree's zembra-corpus (64 files of
64 KiB and 16 files of 1 MiB, seed 1) in a temporary directory, and measures
on each, alternating the sides within every round and keeping each side's
best round (the machine is shared, so a single timing says little):

- ``zembra.parse_file(path)``: the Python package, file to result;
- C host: the host helper's ``zembra_parse_file`` and ``zembra_result_free``,
  called through ctypes (about a microsecond per call): the work
  ``zembra-dump`` does for a file (read, size the arrays, defaults, allocate,
  parse, free) without printing. This is the reference of the ratios: a
  process per file (``zembra-dump --summary`` in a loop) would spend a
  millisecond starting, more than a 64 KiB parse takes;
- ``zembra.parse(bytes)`` on inputs already in memory;
- engine alone: ``parse`` into arrays allocated once for the largest file,
  on inputs in memory, as ``zembra-bench`` runs it: no sizing, no reading, no
  allocation, which every host pays; shown for what those cost.

Then ``read_hit_objects`` over each corpus with 1 and 2 threads, beside
the C host path on 1 and 2 threads (no GIL at all): what the cores give in
this run, since others may be using them.
"""

import argparse
import ctypes
import os
import pathlib
import subprocess
import sys
import tempfile
import time

REPOSITORY = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPOSITORY / "python"))


def best_round(fn, files, min_time):
    """Seconds per pass over ``files``: one round of passes lasting at least
    ``min_time``."""
    passes, start = 0, time.perf_counter()
    while True:
        for item in files:
            fn(item)
        passes += 1
        elapsed = time.perf_counter() - start
        if elapsed >= min_time:
            return elapsed / passes


def measure(sides, rounds, min_time):
    best = {name: float("inf") for name, _, _ in sides}
    for _ in range(rounds):
        for name, fn, items in sides:
            best[name] = min(best[name], best_round(fn, items, min_time))
    return best


def c_host_sides(zembra, files, datas):
    from zembra import _layout as L
    from zembra._library import find_helper

    engine = zembra.load_engine()
    # The helper's functions as the package declares them: the long ones
    # release the GIL, the short ones keep it.
    helper, held = find_helper().lib, find_helper().held

    def c_host(path):
        result = ctypes.c_void_p()
        if helper.zembra_parse_file(engine._handle, path, 0x3FE, ctypes.byref(result), None, 0) != 0:
            raise OSError(f"cannot parse {path!r}")
        held.zembra_result_free(result)

    # Arrays for the largest file, allocated once.
    capacities = L.ZembraCapacities()
    for data in datas:
        one = L.ZembraCapacities()
        helper.zembra_size_arrays(data, len(data), 0x3FE, one)
        for field, _ in L.ZembraCapacities._fields_:
            setattr(capacities, field, max(getattr(capacities, field), getattr(one, field)))
    block = (ctypes.c_uint64 * (held.zembra_capacity_bytes(capacities) // 8 + 1))()
    record, mask = L.BeatmapRecord(), ctypes.c_uint32(0x3FE)

    def engine_alone(data):
        held.zembra_set_defaults(ctypes.byref(record))
        held.zembra_attach_arrays(record, capacities, ctypes.addressof(block))
        engine._parse_fn(L.StrView(ctypes.cast(data, ctypes.c_void_p).value, len(data)), record, mask)

    return [("C host: zembra_parse_file + free", c_host, [os.fsencode(p) for p in files]),
            ("engine alone, preallocated arrays", engine_alone, datas)]


def parse_figures(zembra, files, rounds, min_time):
    datas = [p.read_bytes() for p in files]
    total = sum(map(len, datas))
    paths = [str(p) for p in files]
    sides = [("zembra.parse_file(path)", zembra.parse_file, paths),
             ("zembra.parse(bytes)", zembra.parse, datas)] + c_host_sides(zembra, paths, datas)
    best = measure(sides, rounds, min_time)
    print(f"  {'side':36} {'MB/s':>8} {'us/file':>9}")
    for name, _, _ in sides:
        print(f"  {name:36} {total / best[name] / 1e6:8.1f} {best[name] / len(files) * 1e6:9.1f}")
    reference = best["C host: zembra_parse_file + free"]
    print(f"  zembra.parse_file / C host:          {reference / best['zembra.parse_file(path)']:.2f}x")
    print(f"  zembra.parse / engine alone:         "
          f"{best['engine alone, preallocated arrays'] / best['zembra.parse(bytes)']:.2f}x")


def c_host_on_threads(zembra, paths, threads):
    """The C host path over ``paths`` on ``threads`` threads, each taking
    the next file as the readers' threads do (a core shared with another
    program then holds back only its own share): what two cores give this
    run with no GIL at all."""
    import itertools
    import threading
    c_host = c_host_sides(zembra, [], [])[0][1]
    names = [os.fsencode(p) for p in paths]
    counter = itertools.count()

    def work():
        for i in counter:
            if i >= len(names):
                return
            c_host(names[i])

    workers = [threading.Thread(target=work) for _ in range(threads)]
    for worker in workers:
        worker.start()
    for worker in workers:
        worker.join()


def thread_figures(zembra, files, rounds, min_time):
    total = sum(p.stat().st_size for p in files)
    paths = [str(p) for p in files]
    sides = []
    for n in (1, 2):
        label = f"{n} thread{'s' if n > 1 else ''}"
        sides.append((f"read_hit_objects, {label}", lambda p, n=n: zembra.read_hit_objects(p, threads=n), [paths]))
        sides.append((f"C host, {label}", lambda p, n=n: c_host_on_threads(zembra, p, n), [paths]))
    best = measure(sides, rounds, min_time)
    for name, _, _ in sides:
        print(f"  {name:30} {total / best[name] / 1e6:8.1f} MB/s {best[name] * 1e3:8.2f} ms")
    for what in ("read_hit_objects", "C host"):
        print(f"  {what}, 2 threads / 1 thread: {best[what + ', 1 thread'] / best[what + ', 2 threads']:.2f}x")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build-dir", default=str(REPOSITORY / "build"), help="build tree (default: build)")
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--min-time", type=float, default=0.2, help="seconds per side and round (default 0.2)")
    args = parser.parse_args()
    build = pathlib.Path(args.build_dir).resolve()
    os.environ["ZEMBRA_BUILD_DIR"] = str(build)
    os.environ.pop("ZEMBRA_LIBRARY", None)
    import zembra

    with tempfile.TemporaryDirectory() as tmp:
        corpora = {}
        for label, count, size in (("64 KiB", 64, "64k"), ("1 MiB", 16, "1m")):
            out = pathlib.Path(tmp) / size
            subprocess.run([build / "zembra-corpus", "--out", out, "--count", str(count), "--seed", "1",
                            "--size", size], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            corpora[label] = sorted(out.glob("*.txt"))
        print(f"library {zembra.load_engine().library}; best of {args.rounds} rounds, sides alternating")
        for label, files in corpora.items():
            mb = sum(p.stat().st_size for p in files) / 1e6
            print(f"parse, {len(files)} files of {label} ({mb:.1f} MB):")
            parse_figures(zembra, files, args.rounds, args.min_time)
        for label, files in corpora.items():
            print(f"read_hit_objects, {len(files)} files of {label}, threads=1 and threads=2 "
                  f"({os.cpu_count()} cores):")
            thread_figures(zembra, files, args.rounds, args.min_time)


if __name__ == "__main__":
    main()
