"""Many small files: the local reader against the Dask readers (threads
scheduler and a two-worker distributed LocalCluster) and the C batch tool,
the size of a Dask task, one table of ``frames()``, and ``parse_file``'s
cost per file beside the C call it makes.

    /usr/bin/python3 python/benchmarks/bench_archive.py [--build-dir build] [--count 10000] [--rounds 3]

Generates ``--count`` files of 4 KiB with the build tree's zembra-corpus
(seed 1) in a temporary directory. Every figure is the best of ``--rounds``
rounds with the sides alternating (the machine is shared).
"""

import argparse
import ctypes
import os
import pathlib
import pickle
import resource
import subprocess
import sys
import tempfile
import time

REPOSITORY = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPOSITORY / "python"))


def best(sides, rounds):
    times = {name: float("inf") for name, _ in sides}
    for _ in range(rounds):
        for name, fn in sides:
            start = time.perf_counter()
            fn()
            times[name] = min(times[name], time.perf_counter() - start)
    return times


def per_file_costs(zembra, paths, rounds):
    """(C call, parse_file) in microseconds per file: each file's best of
    ``rounds * 10`` calls on each side, alternating call by call (a busy
    machine inflates single calls, the best of many less so), summed."""
    from zembra import _library
    engine = zembra.load_engine()
    helper = _library.find_helper()
    parse_file, free = helper.lib.zembra_parse_file, helper.held.zembra_result_free
    owned = ctypes.c_void_p()
    clock = time.perf_counter
    c_total = python_total = 0.0
    for path in paths:
        name = path.encode()
        c_best = python_best = float("inf")
        for _ in range(rounds * 10):
            start = clock()
            parse_file(engine._handle, name, 0x3FE, ctypes.byref(owned), None, 0)
            free(owned)
            middle = clock()
            zembra.parse_file(path)
            end = clock()
            c_best, python_best = min(c_best, middle - start), min(python_best, end - middle)
        c_total += c_best
        python_total += python_best
    return c_total / len(paths) * 1e6, python_total / len(paths) * 1e6


def frame_costs(zembra, paths, rounds):
    """Microseconds per table of frames(), the median file's best."""
    results = [zembra.parse_file(p) for p in paths]
    out = {}
    for table in zembra.TABLE_NAMES:
        costs = []
        for m in results:
            fastest = float("inf")
            for _ in range(rounds * 5):
                frames = m.frames()
                start = time.perf_counter()
                frames[table]
                fastest = min(fastest, time.perf_counter() - start)
            costs.append(fastest)
        out[table] = sorted(costs)[len(costs) // 2] * 1e6, max(costs) * 1e6
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build-dir", default=str(REPOSITORY / "build"))
    parser.add_argument("--count", type=int, default=10000)
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    build = pathlib.Path(args.build_dir).resolve()
    os.environ["ZEMBRA_BUILD_DIR"] = str(build)
    os.environ.pop("ZEMBRA_LIBRARY", None)
    import distributed
    import zembra
    import zembra.dask

    with tempfile.TemporaryDirectory() as tmp:
        folder = pathlib.Path(tmp) / "maps"
        subprocess.run([build / "zembra-corpus", "--out", folder, "--count", str(args.count), "--seed", "1",
                        "--size", "4k"], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        paths = sorted(str(p) for p in folder.iterdir())
        mb = sum(os.path.getsize(p) for p in paths) / 1e6
        print(f"{len(paths)} files, {mb:.1f} MB; library {zembra.load_engine().library}; "
              f"best of {args.rounds} rounds, sides alternating")

        c, py = per_file_costs(zembra, paths[:200], args.rounds)
        print(f"parse_file per 4 KiB file: {py:.1f} us; the C call it makes (zembra_parse_file + free): "
              f"{c:.1f} us; ratio {py / c:.2f}")
        print("frames()[table] on 4 KiB files, median file / slowest file:")
        for table, (median, worst) in frame_costs(zembra, paths[:50], args.rounds).items():
            print(f"  {table:17} {median:6.0f} us {worst:6.0f} us")

        columns = ["time", "kind"]
        ddf = zembra.dask.read_hit_objects(folder, columns)
        graph = ddf.__dask_graph__()
        tasks = [graph[k] for k in graph if isinstance(k, tuple) and k[0].startswith("zembra-read-")]
        file_list = next(graph[k] for k in graph if isinstance(k, str) and k.startswith("zembra-file-list-"))
        print(f"dask: {ddf.npartitions} partitions of {zembra.dask.PARTITION_SIZE >> 20} MiB; task pickle "
              f"{max(len(pickle.dumps(t)) for t in tasks)} bytes at most; the file list (once per graph) "
              f"{len(pickle.dumps(file_list)) / 1e3:.0f} kB")
        start = time.perf_counter()
        zembra.dask.read_hit_objects(folder, columns)
        print(f"dask: making the frame (listing {len(paths)} files) {time.perf_counter() - start:.3f} s")

        def local():
            zembra.read_hit_objects(folder, columns).groupby("kind", observed=True).time.count()

        def local_file():
            zembra.read_hit_objects(folder, columns).groupby("file").size()

        def dask_threads():
            zembra.dask.read_hit_objects(folder, columns).groupby("kind").time.count().compute(
                scheduler="threads")

        def dump(*extra):
            subprocess.run([build / "zembra-dump", "-j", "2", *extra, folder], check=True,
                           stdout=subprocess.DEVNULL)

        sides = [("local reader + groupby(kind)", local), ("local reader + groupby(file)", local_file),
                 ("dask threads + groupby(kind)", dask_threads),
                 ("zembra-dump -j 2 --jsonl > /dev/null", lambda: dump("--jsonl")),
                 ("zembra-dump -j 2 --summary > /dev/null", lambda: dump("--summary"))]
        with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
                                      dashboard_address=None) as cluster, distributed.Client(cluster):
            def dask_cluster():
                zembra.dask.read_hit_objects(folder, columns).groupby("kind").time.count().compute()

            def dask_cluster_file():
                zembra.dask.read_hit_objects(folder, columns).groupby("file").size().compute()

            dask_cluster()  # the workers load the libraries once
            sides += [("dask LocalCluster(2) + groupby(kind)", dask_cluster),
                      ("dask LocalCluster(2) + groupby(file)", dask_cluster_file)]
            times = best(sides, args.rounds)
        for name, seconds in times.items():
            print(f"  {name:40} {seconds:7.3f} s")
        print(f"  LocalCluster / local, groupby(kind): "
              f"{times['dask LocalCluster(2) + groupby(kind)'] / times['local reader + groupby(kind)']:.2f}x")
        print(f"peak resident memory of this process: "
              f"{resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1e3:.0f} MB")


if __name__ == "__main__":
    main()
