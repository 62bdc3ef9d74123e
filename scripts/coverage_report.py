#!/usr/bin/env python3
"""Line and branch coverage of src/ per engine library, from a merged profile.

    coverage_report.py [--check] --llvm-cov PATH --profile PROFDATA --src DIR
                       --unreached FILE --not-measured FILE NAME=LIBRARY...

For each library: the lines and branch outcomes reached per file and per
folder of src/, then everything never reached (runs of lines, and branch
outcomes as file:line:column true|false), each with its reason from the
--unreached file or marked NOT LISTED. Last, the figures per folder of
every library side by side.

A branch is one condition of the source (an if, a loop test, each operand
of && and ||, a ?:, a switch's implicit default). Each has two outcomes,
each counted once however many copies of the code the library holds
(templates, inline functions); a condition inside a macro counts where the
macro is used. The condition of an `if constexpr` is the compiler's, not a
branch. Lines are counted as llvm-cov counts them.

The --not-measured file names functions left out of one library's figures
(`LIBRARY PATTERN REASON`; PATTERN is a glob over the mangled name): code
that library compiles but that can never run in it.

With --check, exits with status 1 when something never reached is missing
from the --unreached file, when that file names something that was
reached or does not exist, or when a --not-measured pattern matches no
function of its library: the lists stay exact, so any fall in coverage
fails until its reason is written down.

--unreached file, one entry per line, '#' starts a comment:
    LIBRARY  src/FILE:LINE:COLUMN  true|false  REASON...
    LIBRARY  src/FILE:LINE[-LINE]  lines       REASON...
LIBRARY is a NAME given here, or 'both'.
"""
import argparse
import fnmatch
import json
import os
import re
import subprocess
import sys
from collections import defaultdict

FOLDERS = ("base", "driver", "fields", "sections", "hitobjects")


def percent(hit, total):
    return 100.0 * hit / total if total else 100.0


def export(llvm_cov, profdata, library, src_dir, fmt):
    return subprocess.run(
        [llvm_cov, "export", f"-format={fmt}", "-instr-profile", profdata, library, src_dir],
        check=True, stdout=subprocess.PIPE, text=True).stdout


def measure(llvm_cov, profdata, library, src_dir, excluded):
    """Per file of src_dir: ({line: count}, {"LINE:COLUMN": [true count, false count]}),
    without the functions whose names match a pattern of `excluded`; and the
    patterns that matched."""
    data = json.loads(export(llvm_cov, profdata, library, src_dir, "text"))["data"][0]
    matched = set()
    dropped = defaultdict(set)  # file -> lines of the functions left out
    for f in data["functions"]:
        patterns = [p for p in excluded if fnmatch.fnmatchcase(f["name"], p)]
        if not patterns:
            continue
        matched.update(patterns)
        own = [r for r in f["regions"] if r[5] == 0]  # the regions in the function's own file
        dropped[f["filenames"][0]].update(range(min(r[0] for r in own), max(r[2] for r in own) + 1))

    files = {}
    for f in data["files"]:
        path = os.path.relpath(f["filename"], src_dir)
        if path.startswith(".."):
            continue
        skip = dropped.get(f["filename"], set())
        with open(f["filename"], encoding="utf-8") as source:
            text = source.read().split("\n")
        branches = defaultdict(lambda: [0, 0])
        for b in f["branches"]:
            line, column, true_count, false_count = b[0], b[1], b[4], b[5]
            if line in skip:
                continue
            # llvm-cov shows these as "Folded": decided at compile time.
            if true_count == 0 and false_count == 0 and \
                    text[line - 1][:column - 1].rstrip().endswith("if constexpr ("):
                continue
            counts = branches[f"{line}:{column}"]
            counts[0] += true_count
            counts[1] += false_count
        # A condition inside a macro (ZEMBRA_LIKELY(x)) is mapped in the
        # macro's definition: it counts where the macro is used.
        for e in f["expansions"]:
            line, column = e["source_region"][0], e["source_region"][1]
            if line in skip or e["filenames"][0] != f["filename"]:
                continue
            for k, b in enumerate(sorted(e["branches"])):
                counts = branches[f"{line}:{column}" + (f"#{k + 1}" if k else "")]
                counts[0] += b[4]
                counts[1] += b[5]
        files[path] = ({}, branches, skip)

    # Line counts as llvm-cov computes them, from its lcov form.
    current = None
    for line in export(llvm_cov, profdata, library, src_dir, "lcov").splitlines():
        if line.startswith("SF:"):
            current = files.get(os.path.relpath(line[3:], src_dir))
        elif line.startswith("DA:") and current is not None:
            number, count = (int(x) for x in line[3:].split(",")[:2])
            if number not in current[2]:
                current[0][number] = count
    return {path: (lines, branches) for path, (lines, branches, _) in files.items()}, matched


def read_entries(path, names, fields, check_fields):
    """The entries of a list file: (library, fields..., reason) per library named."""
    entries = []
    problems = []
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            parts = line.split(None, fields + 1)
            if len(parts) < fields + 2 or parts[0] not in names + ["both"] or not check_fields(parts[1:-1]):
                problems.append(f"{path}:{number}: not an entry of this file (see its first lines)")
                continue
            for library in names if parts[0] == "both" else [parts[0]]:
                entries.append((library, *parts[1:]))
    return entries, problems


def is_unreached_entry(fields):
    location, outcome = fields
    if outcome == "lines":
        return re.fullmatch(r"src/[^:]+:\d+(-\d+)?", location) is not None
    return outcome in ("true", "false") and re.fullmatch(r"src/[^:]+:\d+:\d+(#\d+)?", location) is not None


def folder_of(path):
    return path.split("/", 1)[0] if "/" in path else "."


def line_ranges(numbers):
    """[3, 4, 5, 9] -> ['3-5', '9']."""
    ranges = []
    for n in sorted(numbers):
        if ranges and ranges[-1][1] == n - 1:
            ranges[-1][1] = n
        else:
            ranges.append([n, n])
    return [f"{a}-{b}" if a != b else f"{a}" for a, b in ranges]


def row(name, lines_hit, lines, outcomes_hit, outcomes):
    branch = f"{outcomes_hit:5}/{outcomes:<5} {percent(outcomes_hit, outcomes):6.2f} %" if outcomes else \
        f"{'-':>20}"
    return f"  {name:<36} {lines_hit:5}/{lines:<5} {percent(lines_hit, lines):6.2f} %   {branch}"


def report(name, library, files, listed):
    """Prints one library's tables and what it never reached; returns (failures, figures per folder)."""
    print(f"== {name} library: {library}")
    print(f"  {'file of src/':<36} {'lines':>20}   {'branch outcomes':>20}")
    folders = defaultdict(lambda: [0, 0, 0, 0])
    unreached = []  # (location, outcome), outcome "lines" for a run of lines never run
    for path in sorted(files, key=lambda p: (folder_of(p), p)):
        lines, branches = files[path]
        lines_hit = sum(1 for count in lines.values() if count)
        unreached += [(f"src/{path}:{r}", "lines") for r in line_ranges(n for n, c in lines.items() if not c)]
        outcomes_hit = 0
        for place, counts in sorted(branches.items(), key=lambda i: [int(x) for x in re.split("[:#]", i[0])]):
            for taken, outcome in zip(counts, ("true", "false")):
                if taken:
                    outcomes_hit += 1
                else:
                    unreached.append((f"src/{path}:{place}", outcome))
        figures = (lines_hit, len(lines), outcomes_hit, 2 * len(branches))
        print(row(path, *figures))
        for key in (folder_of(path), "total"):
            folders[key] = [a + b for a, b in zip(folders[key], figures)]
    print(f"  {'-' * 84}")
    for key in [f for f in FOLDERS if f in folders] + [f for f in sorted(folders) if f not in FOLDERS + ("total",)]:
        print(row(key + "/", *folders[key]))
    print(row("total", *folders["total"]))

    failures = []
    lines_unrun = sum(1 for _, o in unreached if o == "lines")
    print(f"  never reached: {len(unreached) - lines_unrun} branch outcomes, {lines_unrun} runs of lines")
    for location, outcome in unreached:
        reason = listed.get((name, location, outcome))
        if reason is None:
            failures.append(f"{name}: {location} {outcome}: never reached and not listed")
        print(f"    {location:<48} {outcome:<5}  {reason if reason is not None else 'NOT LISTED'}")
    found = set(unreached)
    for (library, location, outcome) in sorted(listed):
        if library == name and (location, outcome) not in found:
            failures.append(f"{name}: {location} {outcome}: listed as never reached, but it was reached "
                            "(or is no branch, or the run of lines differs)")
    print()
    return failures, folders


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--llvm-cov", required=True)
    parser.add_argument("--profile", required=True)
    parser.add_argument("--src", required=True)
    parser.add_argument("--unreached", required=True)
    parser.add_argument("--not-measured", required=True)
    parser.add_argument("libraries", nargs="+", metavar="NAME=LIBRARY")
    args = parser.parse_args()
    libraries = [a.split("=", 1) for a in args.libraries]
    names = [n for n, _ in libraries]

    unreached, failures = read_entries(args.unreached, names, 2, is_unreached_entry)
    listed = {(library, location, outcome): reason for library, location, outcome, reason in unreached}
    not_measured, problems = read_entries(args.not_measured, names, 1, lambda f: True)
    failures += problems

    summary = {}
    for name, library in libraries:
        excluded = [pattern for lib, pattern, _ in not_measured if lib == name]
        files, matched = measure(args.llvm_cov, args.profile, library, args.src, excluded)
        found, summary[name] = report(name, library, files, listed)
        failures += found
        failures += [f"{name}: not-measured pattern {p} matches no function" for p in excluded if p not in matched]

    print("== per folder of src/: lines, branch outcomes")
    print(f"  {'folder':<12}" + "".join(f"{n + ' lines':>18}{n + ' branches':>20}" for n in names))
    for key in list(FOLDERS) + ["total"]:
        cells = ""
        for name in names:
            lines_hit, lines, outcomes_hit, outcomes = summary[name].get(key, [0, 0, 0, 0])
            cells += f"{percent(lines_hit, lines):17.2f}%{percent(outcomes_hit, outcomes):19.2f}%"
        print(f"  {key + ('/' if key != 'total' else ''):<12}{cells}")

    listed_count = sum(1 for library, _, _ in listed if library in names)
    print()
    print("coverage of src/: " + "; ".join(
        f"{name} lines {percent(summary[name]['total'][0], summary[name]['total'][1]):.2f} %, "
        f"branch outcomes {percent(summary[name]['total'][2], summary[name]['total'][3]):.2f} %"
        for name in names) + f"; {listed_count} entries listed as unreachable, "
        + ("the lists match" if not failures else f"{len(failures)} differences"))
    for f in failures:
        print(f"coverage: {f}", file=sys.stderr)
    return 1 if failures and args.check else 0


if __name__ == "__main__":
    sys.exit(main())
