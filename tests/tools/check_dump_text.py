#!/usr/bin/env python3
"""zembra-dump's outputs under hostile text, one rule for all of them:

    check_dump_text.py DUMP EXAMPLE WORK_DIR

Map text with terminal escapes, NUL and bytes that are not UTF-8; file names
that are not UTF-8 or hold a newline and ESC; a file that is no map. The JSON
is valid UTF-8 and its paths read back to the names' bytes; the table and the
summary hold no raw control character; the header flag shows in the JSON,
the table and --stats; a failed write is status 1. Exits non-zero with a
message on the first failed check.
"""
import base64
import json
import os
import re
import shutil
import subprocess
import sys

DUMP, EXAMPLE, WORK = sys.argv[1:4]
TIMEOUT = 60
HOSTILE_TITLE = b"\x1b]0;retitled\x07\x1b[2J\x1b[31mred\x00cut\xff\xc3(\xe2\x82"


def run(*args):
    p = subprocess.run([DUMP, *args], capture_output=True, timeout=TIMEOUT)
    return p.returncode, p.stdout, p.stderr


def check(condition, message):
    if not condition:
        sys.exit(f"FAIL: {message}")


def no_raw_controls(out, what):
    """Only newlines end lines; no other byte below 0x20, no DEL, no C1 control."""
    for line in out.split(b"\n"):
        bad = re.search(rb"[\x00-\x1f\x7f]", line)
        check(bad is None, f"{what}: raw control byte {bad and bad.group()!r} in {line[:120]!r}")
        text = line.decode("utf-8")  # strict: the rule replaces every ill-formed sequence
        check(not re.search("[\x80-\x9f]", text), f"{what}: raw C1 control in {text[:120]!r}")


def json_records(out):
    return [json.loads(line) for line in out.decode("utf-8").splitlines()]


def path_bytes(record):
    if "path_bytes" in record:
        return base64.b64decode(record["path_bytes"], validate=True)
    return record["path"].encode("utf-8")


def main():
    shutil.rmtree(WORK, ignore_errors=True)
    folder = os.path.join(WORK, "names").encode()
    os.makedirs(folder)
    with open(EXAMPLE, "rb") as f:
        example = f.read()
    hostile = re.sub(rb"(?m)^Title:.*$", lambda _: b"Title:" + HOSTILE_TITLE, example, count=1)
    check(hostile != example, "the example has no Title line")
    files = {  # name -> (bytes, has the header line)
        b"x\xff.txt": (example, True),
        b"x\xc3\xbf.txt": (example, True),  # what a byte-for-character reading makes of the first
        b"row\nsplit\x1b[2J.txt": (hostile, True),
        b"not-a-map.bin": (bytes(range(256)) * 4, False),
    }
    for name, (data, _) in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    hostile_path = os.path.join(folder, b"row\nsplit\x1b[2J.txt")

    # JSON Lines: valid UTF-8, one record per file, each path back to its bytes.
    # (--headerless keep: the file that is no map is listed too, not left out.)
    status, out, err = run("--headerless", "keep", os.fsdecode(folder))
    check(status == 0, f"batch: exit status {status}: {err!r}")
    records = json_records(out)
    names = sorted(files)
    check([os.path.basename(path_bytes(r)) for r in records] == names,
          f"paths do not read back to the names: {[r['path'] for r in records]}")
    check(len({r["path"] for r in records}) == len(records), "two names print the same path")
    for r in records:
        name = os.path.basename(path_bytes(r))
        check(r["format_header"] is files[name][1], f"{name!r}: format_header {r['format_header']}")
        check(("path_bytes" in r) == (name == b"x\xff.txt"), f"{name!r}: path_bytes only for names not UTF-8")
    title = next(r for r in records if os.path.basename(path_bytes(r)) == os.path.basename(hostile_path))["Title"]
    check(title == "\x1b]0;retitled\x07\x1b[2J\x1b[31mred\x00cut\ufffd\ufffd(\ufffd",
          f"the title under the text rule: {title!r}")

    # One file: the same record without the path members.
    status, single, _ = run(os.fsdecode(hostile_path))
    check(status == 0 and json.loads(single.decode("utf-8"))["Title"] == title, "single-file JSON of the title")

    # The table and the summary: nothing raw reaches the terminal.
    status, table, _ = run("--summary", "--stats", "--headerless", "keep", os.fsdecode(folder))
    check(status == 0, f"--summary batch: exit status {status}")
    no_raw_controls(table, "--summary table")
    lines = table.decode("utf-8").splitlines()
    check(lines[0].split()[:2] == ["version", "header"], f"table header {lines[0]!r}")
    rows = lines[1:1 + len(files)]
    check([row.split()[1] for row in rows] == ["yes" if files[n][1] else "no" for n in names],
          f"the header column: {rows}")
    check(rows[1].endswith("/row\\nsplit\\x1b[2J.txt"), f"an escaped name in its row: {rows[1]!r}")
    check(rows[3].endswith("/x\ufffd.txt"), f"a name that is not UTF-8 in its row: {rows[3]!r}")
    check("no format header 1" in lines, f"--stats count of files without the header line: {lines[-12:]}")

    status, summary, _ = run("--summary", os.fsdecode(hostile_path))
    check(status == 0, f"--summary: exit status {status}")
    no_raw_controls(summary, "--summary")
    check(summary.startswith(b"format header    yes\n"), "--summary: format header line")
    check("\\x1b]0;retitled\\x07\\x1b[2J\\x1b[31mred\\0cut\ufffd\ufffd(\ufffd".encode() in summary,
          f"--summary: the escaped title: {summary[:300]!r}")

    # Output that cannot be written is a failure, with a message.
    if os.path.exists("/dev/full"):
        for args in (["--summary", EXAMPLE], [EXAMPLE], ["--summary", os.fsdecode(folder)], [os.fsdecode(folder)]):
            with open("/dev/full", "wb") as full:
                p = subprocess.run([DUMP, *args], stdout=full, stderr=subprocess.PIPE, timeout=TIMEOUT)
            check(p.returncode == 1, f"{args[0]} to a full disk: exit status {p.returncode}")
            check(b"cannot write" in p.stderr, f"{args[0]} to a full disk: message {p.stderr!r}")
    print("dump text: ok")


main()
