#!/usr/bin/env python3
"""Runs the rows of cases.tsv whose tool is given, each under a time limit and
an address-space limit, and checks the exit status and the checks of stderr
and stdout (the format is at the top of cases.tsv).

    run_tool_cases.py WORK_DIR NAME=PATH... [--memory-mb N] [--time-limit S]

--memory-mb 0 sets no address-space limit (a sanitizer's runtime reserves
terabytes of it); the default is 1024 MiB, the time limit 60 s.

NAME=PATH gives a tool's program (zembra-dump=build/zembra-dump). WORK_DIR is
filled by make_inputs.py first. Exits 1 if any case other than an xfail one
fails; prints one line per case.
"""
import os
import re
import resource
import signal
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import make_inputs  # noqa: E402


def read_cases(path):
    cases = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            if len(fields) != 9:
                sys.exit(f"{path}:{number}: {len(fields)} fields, not 9")
            cases.append(dict(zip(("id", "tool", "args", "redirect", "status", "stderr", "stdout", "expect", "note"),
                                  fields)))
    ids = [c["id"] for c in cases]
    if len(ids) != len(set(ids)):
        sys.exit(f"{path}: an id is used twice")
    return cases


def check_text(expected, data, stream):
    """Problems of `data` against one checks column."""
    if expected == "-":
        return []
    if expected == "(empty)":
        return [] if not data else [f"{stream} not empty: {data[:300]!r}"]
    text = data.decode("utf-8", "surrogateescape")
    problems = []
    for pattern in expected.split(" && "):
        negate = pattern.startswith("!")
        found = re.search(pattern[1:] if negate else pattern, text) is not None
        if found == negate:
            problems.append(f"{stream} {'matches' if negate else 'lacks'} {pattern!r}: {text[:300]!r}")
    return problems


def run_case(case, program, work, memory_bytes, time_limit):
    args = [a.replace("{work}", work) for a in case["args"].split(" ") if a]
    redirect = [] if case["redirect"] == "-" else case["redirect"].split(",")
    opened, closes, feeder = [], [], None
    stdin, stdout, stderr = subprocess.DEVNULL, subprocess.PIPE, subprocess.PIPE
    for item in redirect:
        stream, what = item.split(":")
        if stream == "stdin" and what == "zero":
            stdin = open("/dev/zero", "rb")
            opened.append(stdin)
        elif stream == "stdin" and what == "endless":
            feeder = subprocess.Popen(["yes", "0,1"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
            stdin = feeder.stdout
        elif what in ("null", "full"):
            handle = open("/dev/" + what, "wb")
            opened.append(handle)
            stdout, stderr = (handle, stderr) if stream == "stdout" else (stdout, handle)
        elif what == "closed":
            closes.append(1 if stream == "stdout" else 2)
        elif what == "closed-pipe":
            read_end, write_end = os.pipe()
            os.close(read_end)
            handle = os.fdopen(write_end, "wb")
            opened.append(handle)
            stdout, stderr = (handle, stderr) if stream == "stdout" else (stdout, handle)
        else:
            sys.exit(f"{case['id']}: unknown redirect {item}")

    def limit_and_close():
        if memory_bytes:
            resource.setrlimit(resource.RLIMIT_AS, (memory_bytes, memory_bytes))
        for fd in closes:
            os.close(fd)

    problems = []
    try:
        done = subprocess.run([program, *args], stdin=stdin, stdout=stdout, stderr=stderr,
                              preexec_fn=limit_and_close, timeout=time_limit)
        out = done.stdout if stdout == subprocess.PIPE else b""
        err = done.stderr if stderr == subprocess.PIPE else b""
        if done.returncode < 0:
            problems.append(f"killed by signal {signal.Signals(-done.returncode).name}")
        elif str(done.returncode) != case["status"]:
            problems.append(f"exit status {done.returncode}, not {case['status']}; stderr {err[:300]!r}")
        problems += check_text(case["stderr"], err, "stderr") if stderr == subprocess.PIPE else []
        problems += check_text(case["stdout"], out, "stdout") if stdout == subprocess.PIPE else []
    except subprocess.TimeoutExpired:
        problems.append(f"still running after {time_limit} s")
    finally:
        for handle in opened:
            handle.close()
        if feeder is not None:
            feeder.kill()
            feeder.wait()
    return problems


def main():
    memory_mb, time_limit = 1024, 60
    work, tools, argv = None, {}, sys.argv[1:]
    while argv:
        arg = argv.pop(0)
        if not arg:
            # An empty argument (CMake passes one for a generator expression
            # that is off) must never become the work directory, which is
            # emptied: "" is the current directory.
            continue
        if arg == "--memory-mb":
            memory_mb = int(argv.pop(0))
        elif arg == "--time-limit":
            time_limit = float(argv.pop(0))
        elif not arg:
            sys.exit("run_tool_cases: an empty argument")
        elif "=" in arg:
            name, path = arg.split("=", 1)
            tools[name] = path
        elif work is None:
            work = arg
        else:
            sys.exit(f"run_tool_cases: a second work directory {arg!r}")
    if work is None or not tools:
        sys.exit(__doc__)
    work = os.path.abspath(work)
    make_inputs.make_all(work)
    root = os.geteuid() == 0

    failed = 0
    for case in read_cases(os.path.join(HERE, "cases.tsv")):
        if case["tool"] not in tools:
            continue
        if case["expect"] == "nonroot" and root:
            print(f"skip   {case['id']} (run as root, who reads every file)")
            continue
        problems = run_case(case, tools[case["tool"]], work, memory_mb << 20, time_limit)
        if case["expect"] == "xfail":
            print(f"{'xfail' if problems else 'XPASS'}  {case['id']}: {case['note']}")
        elif problems:
            failed += 1
            print(f"FAIL   {case['id']} ({case['note']}):")
            for p in problems:
                print(f"         {p}")
        else:
            print(f"ok     {case['id']}")
    if failed:
        sys.exit(f"{failed} hostile input case(s) failed")


if __name__ == "__main__":
    main()
