"""``python -m zembra`` prints what ``zembra-dump --summary`` prints, byte for
byte: one file's summary, or the table of several inputs."""

import os
import subprocess
import sys

import pytest

from conftest import BUILD_DIR, EXAMPLE, PACKAGE_ROOT, SEEDS

V128 = next(p for p in SEEDS if "v128" in p.name)


def run_both(dump_tool, args, cwd, stdin=None, **env_changes):
    env = {k: v for k, v in os.environ.items() if not k.startswith("ZEMBRA_")}
    env.update(ZEMBRA_BUILD_DIR=str(BUILD_DIR), PYTHONPATH=str(PACKAGE_ROOT), **env_changes)
    ours = subprocess.run([sys.executable, "-m", "zembra", *args], input=stdin, capture_output=True, cwd=cwd,
                          env=env)
    theirs = subprocess.run([dump_tool, "--summary", *args], input=stdin, capture_output=True, cwd=cwd, env=env)
    return ours, theirs


@pytest.mark.parametrize("args, env, status", [
    ([EXAMPLE], {}, 0),
    ([V128], {}, 0),
    (["--sections", "HitObjects,Metadata", SEEDS[0]], {}, 0),
    ([EXAMPLE], {"ZEMBRA_ASSUME_NO_AVX2": "1"}, 0),
    ([EXAMPLE, SEEDS[0], V128], {}, 0),
    (["seeds"], {}, 0),
    (["seeds/", EXAMPLE, "missing.txt", "nowhere/"], {}, 1),
    (["links", "-"], {}, 0),
    (["missing.txt"], {}, 1),
], ids=["one file", "version 128", "sections", "without avx2", "several files", "a directory",
        "a missing file among them", "links and standard input", "one missing file"])
def test_the_output_is_zembra_dumps(dump_tool, tmp_path, args, env, status):
    # A tree of inputs: the seeds in a directory, links to a file and to a
    # directory (which is not followed).
    seeds = tmp_path / "seeds"
    seeds.mkdir()
    for p in SEEDS[:6]:
        (seeds / p.name).write_bytes(p.read_bytes())
    (seeds / "deeper").mkdir()
    (seeds / "deeper" / "a.txt").write_bytes(EXAMPLE.read_bytes())
    (tmp_path / "links").mkdir()
    (tmp_path / "links" / "file.txt").symlink_to(EXAMPLE)
    (tmp_path / "links" / "dir").symlink_to(seeds, target_is_directory=True)

    ours, theirs = run_both(dump_tool, args, tmp_path, stdin=EXAMPLE.read_bytes(), **env)
    assert (ours.returncode, ours.stdout) == (status, theirs.stdout)
    assert theirs.returncode == status
    assert ours.stderr.replace(b"python -m zembra: ", b"zembra-dump: ") == theirs.stderr
    variant = b"baseline" if env else b"avx2"
    if len(args) == 1 and args[0] != "seeds" and status == 0:
        assert ours.stdout.endswith(b"\nengine library   " + variant + b"\n")


def test_usage_errors(tmp_path):
    env = dict(os.environ, PYTHONPATH=str(PACKAGE_ROOT))
    for args in (["--sections", "Hitobjects", EXAMPLE], ["-", "-"], []):
        out = subprocess.run([sys.executable, "-m", "zembra", *args], capture_output=True, cwd=tmp_path, env=env)
        assert out.returncode == 2 and b"usage: python -m zembra" in out.stderr, args
