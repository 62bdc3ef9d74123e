#!/usr/bin/env python3
"""Checks of zembra-dump over many inputs, run as separate ctest cases:

    check_dump_batch.py DUMP CORPUS_DIR WORK_DIR CASE

DUMP is the tool, CORPUS_DIR a generated corpus (a ctest fixture makes it),
WORK_DIR a scratch directory of this case's own. Exits non-zero with a
message on the first failed check.
"""
import json
import os
import shutil
import signal
import subprocess
import sys

DUMP, CORPUS, WORK, CASE = sys.argv[1:5]
SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SEEDS = os.path.join(SOURCE_DIR, "fuzz", "seeds")  # hand-made files of every shape
TIMEOUT = 120


def run(*args, stdin=None):
    """Runs the tool; returns (exit status, stdout bytes, stderr text)."""
    p = subprocess.run([DUMP, *args], input=stdin, capture_output=True, timeout=TIMEOUT)
    return p.returncode, p.stdout, p.stderr.decode("utf-8", "replace")


def check(condition, message):
    if not condition:
        sys.exit(f"FAIL [{CASE}]: {message}")


def corpus_files():
    return sorted(os.path.join(CORPUS, n) for n in os.listdir(CORPUS))


def json_lines(out):
    text = out.decode("utf-8")
    check(text.endswith("\n"), "the output does not end with a newline")
    return [json.loads(line) for line in text.splitlines()]


def same_json(a, b):
    """Equal members, in the same order, with the same values."""
    return json.dumps(a) == json.dumps(b)


def fresh_work_dir():
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)


def case_thread_order():
    # The corpus and the hand-made files in one batch, files named before and
    # after a directory: the same bytes for every thread count, and in JSON
    # Lines the paths in input order (the directory's files sorted).
    files = corpus_files()
    inputs = [files[5], CORPUS, SEEDS, files[2]]
    for extra in ([], ["--summary"], ["--sections", "Metadata,HitObjects"]):
        outputs = {}
        for threads in ("1", "2", "4", "16"):
            status, out, err = run("-j", threads, *extra, *inputs)
            check(status == 0, f"-j {threads} {extra}: exit status {status}: {err}")
            check(err == "", f"-j {threads} {extra}: stderr not empty (no terminal): {err!r}")
            outputs[threads] = out
        check(len(set(outputs.values())) == 1, f"{extra}: the output depends on the thread count")
    seeds = sorted(os.path.join(SEEDS, n) for n in os.listdir(SEEDS))
    expected = [files[5], *files, *seeds, files[2]]
    status, out, _ = run("-j", "4", *inputs)
    check([o["path"] for o in json_lines(out)] == expected, "JSON Lines paths are not in input order")


def case_matches_single():
    # Each JSON Lines record, "path" aside, is the single-file JSON of that
    # file, member for member in the same order.
    inputs = corpus_files()[:16] + [SEEDS, os.path.join(SOURCE_DIR, "examples", "example_map.txt")]
    for extra in ([], ["--sections", "General,Metadata,TimingPoints"]):
        status, out, err = run("-j", "3", *extra, *inputs)
        check(status == 0, f"batch {extra}: exit status {status}: {err}")
        records = json_lines(out)
        check(len(records) >= 30, f"only {len(records)} records")
        for record in records:
            line_keys = list(record)
            check(line_keys[0] == "path", "\"path\" is not the first member")
            path = record.pop("path")
            status, single, err = run(*extra, path)
            check(status == 0, f"{path}: exit status {status}: {err}")
            check(same_json(record, json.loads(single)), f"{path} {extra}: the record differs from the single-file JSON")
    # A single FILE with --jsonl gives the same line as in a batch.
    path = corpus_files()[0]
    _, alone, _ = run("--jsonl", path)
    _, batch, _ = run(path, corpus_files()[1])
    check(alone == batch.split(b"\n")[0] + b"\n", "--jsonl FILE differs from its line in a batch")


def case_missing_file():
    files = corpus_files()
    missing = os.path.join(WORK, "no-such-file.txt")
    fresh_work_dir()
    inputs = [files[0], missing, files[1]]

    status, out, err = run("-j", "2", *inputs)
    check(status == 1, f"exit status {status}, not 1")
    records = json_lines(out)
    check([r["path"] for r in records] == inputs, "not one record per input, in order")
    check(list(records[1]) == ["path", "error"] and "no-such-file.txt" in records[1]["error"],
          f"no error record for the missing file: {records[1]}")
    check("HitObjects" in records[0] and "HitObjects" in records[2], "the files around the missing one are missing")
    check("no-such-file.txt" in err, f"stderr does not name the missing file: {err!r}")

    status, out, err = run("--summary", *inputs)
    rows = out.decode().splitlines()
    check(status == 1 and len(rows) == 4, f"--summary: exit status {status}, {len(rows)} lines")
    check(rows[2].endswith("error: " + records[1]["error"]) and missing in rows[2], f"no error row: {rows[2]!r}")
    check(rows[1].endswith(files[0]) and rows[3].endswith(files[1]), "the rows around the error row are wrong")


def case_closed_pipe():
    # The reader goes away after one line: the tool ends with status 1, by
    # itself (no SIGPIPE death), quietly, and in bounded time, whatever
    # its threads were doing. subprocess gives the child the default SIGPIPE
    # action, so the tool must ignore it itself.
    fresh_work_dir()
    inputs = [CORPUS] * 20
    # One file whose JSON is far larger than a pipe's buffer: a map whose
    # hit objects (its last section) come 200 times over.
    with open(corpus_files()[0], "rb") as f:
        head, objects = f.read().split(b"[HitObjects]", 1)
    big = os.path.join(WORK, "big.txt")
    with open(big, "wb") as f:
        f.write(head + b"[HitObjects]" + objects * 200)
    for args in (["-j", "2", *inputs], ["-j", "4", "--summary", *inputs], ["-j", "1", *inputs], [big]):
        p = subprocess.Popen([DUMP, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        p.stdout.read(100)
        p.stdout.close()
        try:
            status = p.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            p.kill()
            check(False, f"{args[:3]}: still running {TIMEOUT} s after the pipe closed")
        err = p.stderr.read().decode()
        check(status != -signal.SIGPIPE, f"{args[:3]}: killed by SIGPIPE")
        check(status == 1, f"{args[:3]}: exit status {status}, not 1")
        check(err == "", f"{args[:3]}: a closed pipe is reported: {err!r}")


def case_inputs():
    fresh_work_dir()
    first = corpus_files()[0]
    with open(first, "rb") as f:
        data = f.read()

    # Standard input alone prints what the file prints; inside a batch its
    # path is "-".
    for extra in ([], ["--summary"]):
        _, from_file, _ = run(*extra, first)
        status, from_stdin, err = run(*extra, "-", stdin=data)
        check(status == 0 and from_stdin == from_file, f"{extra}: - differs from the file: {err}")
    status, out, _ = run(first, "-", stdin=data)
    records = json_lines(out)
    check(status == 0 and records[1]["path"] == "-", "- in a batch")
    records[0].pop("path")
    records[1].pop("path")
    check(same_json(records[0], records[1]), "- in a batch differs from the file")

    # A tree with files that a name filter keeps or drops, in sorted order
    # per directory, subdirectories in their place.
    tree = os.path.join(WORK, "tree")
    layout = ["b-map.txt", "a-map.txt", "notes.md", "sub/deeper/c-map.txt", "sub/a-map.TXT", "sub/readme",
              "sub/[x].txt", "zz/empty/.keep"]
    for name in layout:
        os.makedirs(os.path.dirname(os.path.join(tree, name)), exist_ok=True)
        shutil.copy(first, os.path.join(tree, name))
    # A link to a directory inside the tree is not followed (a cycle would
    # never end); a link to a file is a file.
    os.symlink(tree, os.path.join(tree, "sub", "loop"))
    os.symlink(os.path.join(tree, "a-map.txt"), os.path.join(tree, "sub", "link.txt"))

    cases = [  # (filters, expected files, reason)
        ([], ["a-map.txt", "b-map.txt", "notes.md", "sub/[x].txt", "sub/a-map.TXT", "sub/deeper/c-map.txt",
              "sub/link.txt", "sub/readme", "zz/empty/.keep"], "every regular file, sorted per directory"),
        (["*.txt"], ["a-map.txt", "b-map.txt", "sub/[x].txt", "sub/deeper/c-map.txt", "sub/link.txt"],
         "a suffix, case-sensitive"),
        (["?-map.*"], ["a-map.txt", "b-map.txt", "sub/a-map.TXT", "sub/deeper/c-map.txt"], "? is one byte"),
        (["[!ab]*"], ["notes.md", "sub/[x].txt", "sub/deeper/c-map.txt", "sub/link.txt", "sub/readme",
                      "zz/empty/.keep"], "a negated set"),
        (["[a-b]-*", "readme"], ["a-map.txt", "b-map.txt", "sub/a-map.TXT", "sub/readme"], "two patterns, a range"),
        (["\\[x\\].txt"], ["sub/[x].txt"], "escaped brackets"),
        (["[x].txt"], [], "a set matches one byte"),
        (["*map*txt"], ["a-map.txt", "b-map.txt", "sub/deeper/c-map.txt"], "two stars"),
    ]
    for filters, expected, reason in cases:
        args = [a for f in filters for a in ("--name", f)]
        status, out, err = run(*args, tree)
        if not expected:  # nothing read: said on stderr, and a failure
            check(status == 1 and "matches --name" in err, f"{filters}: no file, status {status}: {err!r}")
            continue
        check(status == 0, f"{filters}: exit status {status}: {err}")
        paths = [r["path"] for r in json_lines(out)] if out else []
        check(paths == [tree + "/" + e for e in expected], f"{filters} ({reason}): got {paths}")

    # A named file counts whatever the filter; a directory alone is a batch.
    status, out, _ = run("--name", "*.none", os.path.join(tree, "notes.md"), tree)
    check(status == 0 and len(json_lines(out)) == 1, "a named file is filtered")
    status, out, _ = run(os.path.join(tree, "sub", "deeper"))
    check(status == 0 and len(json_lines(out)) == 1, "a directory with one file is not a batch")


def case_usage_errors():
    cases = [  # (arguments, reason)
        (["-j", "0"], "no threads"),
        (["-j", "two"], "a thread count that is not a number"),
        (["-j5x"], "trailing bytes after the count"),
        (["--jobs"], "a missing value"),
        (["--name"], "a missing pattern"),
        (["--bogus"], "an unknown option"),
        (["--summary=yes"], "a value for a flag"),
        (["--sections", "Nope"], "an unknown section"),
        (["--summary", "--jsonl"], "two output forms"),
        (["-", "-"], "standard input twice"),
    ]
    for args, reason in cases:
        status, out, err = run(*args, stdin=b"")
        check(status == 2, f"{args} ({reason}): exit status {status}, not 2")
        check(out == b"" and "zembra-dump:" in err, f"{args} ({reason}): output {out[:60]!r}, stderr {err!r}")
    status, out, _ = run("--help")
    check(status == 0 and b"usage: zembra-dump" in out and b"--jobs" in out, "--help")
    status, out, _ = run("--version")
    check(status == 0 and out.startswith(b"zembra-dump ") and out.count(b".") == 2, f"--version: {out!r}")
    # Option forms that take a value.
    status, _, err = run("-j3", "--jobs=2", "--name=*.txt", "--sections=all", "--", corpus_files()[0], CORPUS)
    check(status == 0, f"glued and = option values: {err}")


def case_stats():
    # --stats: the totals of what the JSON Lines hold; objects by kind from
    # the Type bits, the lowest of circle (1), slider (2), spinner (8) and
    # hold (128) deciding. After a --summary table on stdout, else on stderr.
    inputs = [CORPUS, SEEDS]
    status, out, err = run("--stats", "-j", "2", *inputs)
    check(status == 0, f"exit status {status}")
    records = json_lines(out)
    kinds = {"circles": 0, "sliders": 0, "spinners": 0, "holds": 0, "other": 0}
    for r in records:
        for o in r["HitObjects"]:
            t = o["Type"]
            kind = ("circles" if t & 1 else "sliders" if t & 2 else "spinners" if t & 8
                    else "holds" if t & 128 else "other")
            kinds[kind] += 1
    objects = sum(kinds.values())
    expected = (f"objects          {objects}: {kinds['circles']} circles, {kinds['sliders']} sliders, "
                f"{kinds['spinners']} spinners, {kinds['holds']} holds, {kinds['other']} other")
    check(expected in err.splitlines(), f"objects line: expected {expected!r} in {err!r}")
    check(kinds["spinners"] > 0 and kinds["holds"] > 0, "the inputs lack a kind of object")
    check(f"files            {len(records)} parsed, 0 failed" in err, "files line")
    total_bytes = sum(os.path.getsize(os.path.join(d, n)) for d in inputs for n in os.listdir(d))
    check(f"bytes            {total_bytes}" in err, "bytes line")
    for name, member in (("rejected lines", "RejectedLines"), ("skipped events", "SkippedEventLines")):
        value = sum(r[member] for r in records)
        check(f"{name:<16} {value}" in err, f"{name}: expected {value}")
    check(any(line.startswith("time ") and line.endswith(" MB/s") for line in err.splitlines()), "time line")

    status, out, err = run("--stats", "--summary", *inputs)
    lines = out.decode().splitlines()
    check(status == 0 and err == "", "--summary --stats writes to stderr")
    check(lines[len(records) + 1].startswith("files ") and expected in lines, "--summary --stats on stdout")


def case_storage_sizes():
    # Files at the size where a worker stops parsing into the storage it
    # keeps from file to file (1 MiB) and just past it, made of the shortest
    # lines of each kind, so that arrays sized by the input's length alone
    # fill to their bound; then small files after a large one. Every record
    # equals the single-file JSON, for every thread count.
    fresh_work_dir()
    limit = 1 << 20
    header = b"osu file format v128\n"

    def fill(name, section, line, size):
        body = header + section
        body += line * ((size - len(body)) // len(line))
        body += b"0" * (size - len(body))  # one last line without its line end
        path = os.path.join(WORK, name)
        with open(path, "wb") as f:
            f.write(body)
        return path

    inputs = [
        fill("objects-at-limit.txt", b"[HitObjects]\n", b"0,0,0,1,0\n", limit),
        corpus_files()[0],
        fill("timing-at-limit.txt", b"[TimingPoints]\n", b"0,1\n", limit),
        corpus_files()[1],
        fill("sliders-at-limit.txt", b"[HitObjects]\n", b"0,0,0,2,0,B|0:0|B|0:0|1:1,1,1\n", limit),
        fill("objects-past-limit.txt", b"[HitObjects]\n", b"0,0,0,1,0\n", limit + 1),
        fill("presets-at-limit.txt", b"[Editor]\nVelocityPresets: ", b"1,", limit),
    ] + corpus_files()[2:6]
    outputs = set()
    for threads in ("1", "2", "3"):
        status, out, err = run("-j", threads, *inputs)
        check(status == 0, f"-j {threads}: exit status {status}: {err}")
        outputs.add(out)
    check(len(outputs) == 1, "the output differs between thread counts")
    records = json_lines(outputs.pop())
    check(len(records) == len(inputs), f"{len(records)} records for {len(inputs)} files")
    for record, path in zip(records, inputs):
        check(record.pop("path") == path, f"{path}: out of order")
        _, single, err = run(path)
        check(same_json(record, json.loads(single)), f"{path}: the record differs from the single-file JSON")
    check(len(records[0]["HitObjects"]) > 100000, "the file of short object lines lost objects")

    # Below the input limit, large files are refused in their place.
    status, out, err = run("--summary", "--max-input", "512k", *inputs)
    check(status == 1 and err.count("larger than the input limit") == 5, f"--max-input: {status} {err}")


CASES = {name[len("case_"):]: f for name, f in globals().items() if name.startswith("case_")}
if CASE not in CASES:
    sys.exit(f"unknown case {CASE}; known: {', '.join(CASES)}")
CASES[CASE]()
print(f"{CASE}: ok")
