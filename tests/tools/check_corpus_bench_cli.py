"""zembra-corpus and zembra-bench on bad command lines, hostile corpus
directories and closed pipes, each under a time and a memory limit.

    check_corpus_bench_cli.py ZEMBRA_CORPUS ZEMBRA_BENCH WORK_DIR [--no-memory-limit]

Usage errors end with status 2 and a message, before any work; a size that
would not fit in memory is a usage error, never an abort or endless growth; a
symbolic link loop or a FIFO in a corpus directory does not stop the
benchmark (the loop is reported, the FIFO passed over as not a regular file);
a reader that has gone ends either tool with status 1, quietly.
"""

import os
import resource
import subprocess
import sys

MEMORY_LIMIT = 400 * 1024 * 1024
TIME_LIMIT = 120


def limits(memory_limit):
    def apply():
        if memory_limit:
            resource.setrlimit(resource.RLIMIT_AS, (MEMORY_LIMIT, MEMORY_LIMIT))
    return apply


def run(command, memory_limit, **kwargs):
    kwargs.setdefault("stdout", subprocess.DEVNULL)
    done = subprocess.run(command, preexec_fn=limits(memory_limit), timeout=TIME_LIMIT, stderr=subprocess.PIPE, **kwargs)
    return done.returncode, done.stderr.decode(errors="replace")


def closed_pipe():
    read_end, write_end = os.pipe()
    os.close(read_end)
    return write_end


def main():
    corpus, bench, work = sys.argv[1:4]
    memory_limit = "--no-memory-limit" not in sys.argv[4:]
    quick = ["--rounds", "1", "--min-time", "0"]
    failures = []

    usage_errors = [
        ("corpus: unknown option", [corpus, "--bogus"], "unknown or incomplete option"),
        ("corpus: size beyond the range", [corpus, "--stdout", "--size", "100000000m"], "out of range"),
        ("corpus: size of 18 digits", [corpus, "--stdout", "--size", "999999999999999999"], "out of range"),
        ("corpus: size too large to read", [corpus, "--size", "99999999999999999999"], "bad number"),
        ("corpus: size 0", [corpus, "--stdout", "--size", "0"], "out of range"),
        ("corpus: index 0", [corpus, "--stdout", "--index", "0"], "--index"),
        ("bench: unknown option", [bench, "--bogus"], "unknown or incomplete option"),
        ("bench: size beyond the range", [bench, "--size", "100000000m", "--generate", "1"], "bad size"),
        ("bench: size of 18 digits", [bench, "--size", "999999999999999999"], "bad size"),
        ("bench: a corpus beyond memory", [bench, "--size", "256m", "--generate", "1000"], "4 GiB"),
        ("bench: bad thread count", [bench, "-j", "0"], "-j"),
    ]
    for why, command, expected in usage_errors:
        status, message = run(command, memory_limit)
        if status != 2 or expected not in message:
            failures.append(f"{why}: status {status}, stderr {message!r} (want 2 and {expected!r})")

    # A corpus directory with a symbolic link loop and a FIFO beside a map.
    directory = os.path.join(work, "hostile-dir")
    os.makedirs(directory, exist_ok=True)
    for name in ("loop-a", "loop-b", "fifo"):
        if os.path.lexists(os.path.join(directory, name)):
            os.remove(os.path.join(directory, name))
    os.symlink("loop-b", os.path.join(directory, "loop-a"))
    os.symlink("loop-a", os.path.join(directory, "loop-b"))
    os.mkfifo(os.path.join(directory, "fifo"))
    with open(os.path.join(directory, "map.txt"), "wb") as f:
        f.write(subprocess.run([corpus, "--stdout", "--size", "8k"], check=True, stdout=subprocess.PIPE).stdout)
    status, message = run([bench, directory, *quick], memory_limit, stdout=subprocess.PIPE)
    if status != 1 or "loop-a" not in message or "loop-b" not in message or "fifo" in message:
        failures.append(f"bench on a directory with a loop and a FIFO: status {status}, stderr {message!r}")

    # Closed pipes.
    for why, command in [("corpus --stdout", [corpus, "--stdout", "--size", "256k"]),
                         ("bench", [bench, "--generate", "2", "--size", "4k", *quick])]:
        pipe = closed_pipe()
        status, message = run(command, memory_limit, stdout=pipe)
        os.close(pipe)
        if status != 1 or message:
            failures.append(f"{why} into a closed pipe: status {status}, stderr {message!r} (want 1 and nothing)")

    for failure in failures:
        print("FAILED:", failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
