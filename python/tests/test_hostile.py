"""Hostile inputs and surroundings: odd names and files, output that cannot
be written, a fork in the middle, an interrupt, a library that is not the
helper. Each runs in its own process under a time limit, and says that
nothing else was lost."""

import os
import shutil
import subprocess
import sys

import pytest

from conftest import BUILD_DIR, PACKAGE_ROOT

LIMIT = 60  # seconds: a hang fails instead of stopping the suite


def run(args, cwd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, code=None, script=None, **env_changes):
    env = {k: v for k, v in os.environ.items() if not k.startswith("ZEMBRA_")}
    env.update({"ZEMBRA_BUILD_DIR": str(BUILD_DIR), "PYTHONPATH": str(PACKAGE_ROOT), **env_changes})
    command = [sys.executable, "-m", "zembra", *args]
    if code:
        command = [sys.executable, "-c", code, *args]
    elif script:
        command = [sys.executable, script, *args]
    return subprocess.run(command, cwd=cwd, stdin=stdin, stdout=stdout, stderr=subprocess.PIPE, env=env,
                          timeout=LIMIT)


@pytest.fixture
def folder(tmp_path, corpus):
    """Two maps, one with a line break in its name and one whose title holds
    terminal control sequences and a NUL, beside a FIFO and a link loop."""
    d = tmp_path / "folder"
    d.mkdir()
    (d / "a\nb.txt").write_bytes(corpus[0].read_bytes())
    (d / "title.txt").write_bytes(b"[Metadata]\nTitle:\x1b]0;owned\x07\x1b[2J\x1b[31mred\x00cut\n")
    os.mkfifo(d / "pipe")
    os.symlink("loop", d / "loop")
    return d


def test_python_m_zembra_on_hostile_names_and_text(folder):
    out = run([folder.name], folder.parent)
    assert out.returncode == 1  # the loop
    rows = out.stdout.decode().splitlines()
    assert [r.rsplit("  ", 1)[-1] if "error" not in r else r.split("  error: ")[0].split()[-1] for r in rows[1:]] == [
        "folder/a\\nb.txt", "folder/loop", "folder/title.txt"]
    assert out.stderr.decode() == ("python -m zembra: cannot read folder/loop: Too many levels of symbolic "
                                   "links\n")
    single = run([str(folder / "a\nb.txt")], folder)
    assert single.returncode == 0 and single.stdout.startswith(b"format header    yes\nformat version")
    title = run(["title.txt"], folder).stdout.splitlines()[2]
    assert title == b"song             - - \\x1b]0;owned\\x07\\x1b[2J\\x1b[31mred\\0cut [-] by -"
    assert not any(b < 0x20 or b == 0x7F for b in run([folder.name], folder.parent).stdout.replace(b"\n", b""))


@pytest.mark.parametrize("where", ["full", "closed"])
def test_output_that_cannot_be_written_is_a_message_and_status_1(folder, where):
    if where == "full" and not os.path.exists("/dev/full"):
        pytest.skip("no /dev/full here")
    with open("/dev/full" if where == "full" else os.devnull, "wb") as sink:
        if where == "full":
            out = run(["title.txt"], folder, stdout=sink)
        else:
            out = run(["title.txt"], folder, stdout=None, code="import os, sys, runpy; os.close(1); sys.stdout = "
                      "None; sys.argv = ['python -m zembra'] + sys.argv[1:]; runpy.run_module('zembra', "
                      "run_name='__main__')")
    assert out.returncode == 1, out.stderr
    expected = b"No space left on device" if where == "full" else b"standard output is closed"
    assert expected in out.stderr and b"Traceback" not in out.stderr


FORKED = """
import concurrent.futures, multiprocessing, sys, zembra

def rows(paths):
    return len(zembra.read_hit_objects(paths, threads=3))

if __name__ == "__main__":
    paths = sys.argv[1:]
    expected = rows(paths)  # the pool's threads now run in this process
    for method in ("fork", "forkserver", "spawn"):
        with multiprocessing.get_context(method).Pool(2) as pool:
            assert pool.map(rows, [paths] * 2) == [expected] * 2, method
    with concurrent.futures.ProcessPoolExecutor(2) as pool:
        assert list(pool.map(rows, [paths] * 2)) == [expected] * 2
    print("ok", expected)
"""


def test_readers_work_in_forked_and_spawned_children(corpus, tmp_path):
    script = tmp_path / "forked.py"
    script.write_text(FORKED)
    out = run([str(p) for p in corpus[:8]], tmp_path, script=str(script))
    assert out.returncode == 0 and out.stdout.startswith(b"ok "), out.stderr.decode()


INTERRUPTED = """
import os, signal, sys, threading, time, zembra
paths = sys.argv[1:] * 20000
timer = threading.Timer(0.5, lambda: (setattr(timer, "sent", time.monotonic()), os.kill(os.getpid(), signal.SIGINT)))
timer.start()
try:
    zembra.read_table(paths, "timing_points", threads=3)
    print("finished")
except KeyboardInterrupt:
    print("interrupted after %.3f s" % (time.monotonic() - timer.sent))
"""


def test_an_interrupt_ends_a_many_file_read_promptly(corpus, tmp_path):
    # 20,000 files per path take many seconds; the read must not run on to
    # the end of them (the bound is loose: this is no measurement).
    out = run([str(p) for p in corpus[:4]], tmp_path, code=INTERRUPTED)
    words = out.stdout.decode().split()
    assert words[0] == "interrupted", out.stdout + out.stderr
    assert float(words[2]) < 2.0


def test_a_library_that_is_not_the_helper_is_passed_over(tmp_path):
    # A loadable library under the helper's name comes first; the package
    # copy outside the repository sees no build tree besides it.
    impostor = tmp_path / "impostor"
    impostor.mkdir()
    shutil.copy(BUILD_DIR / "libzembra_engine_baseline.so.0", impostor / "libzembra_host.so.0")
    shutil.copytree(PACKAGE_ROOT / "zembra", tmp_path / "zembra", ignore=shutil.ignore_patterns("__pycache__"))
    code = ("import zembra\ntry:\n    zembra.parse(b'')\nexcept zembra.LibraryNotFoundError as error:\n"
            "    print(error)\nelse:\n    print('parsed')")
    alone = run([], tmp_path, code=code, ZEMBRA_BUILD_DIR=str(impostor), PYTHONPATH=str(tmp_path),
                LD_LIBRARY_PATH="")
    assert alone.returncode == 0, alone.stderr.decode()
    if alone.stdout.startswith(b"parsed"):
        pytest.skip("the libraries are installed on this machine, so they are found")
    assert f"{impostor / 'libzembra_host.so.0'}: not the host helper".encode() in alone.stdout
    # With the checkout's build tree later in the order, that one serves.
    if not (PACKAGE_ROOT.parent / "build" / "libzembra_host.so.0").exists():
        pytest.skip("this checkout has no build tree of its own")
    found = run([], impostor, code=code, ZEMBRA_BUILD_DIR=str(impostor), PYTHONPATH=str(PACKAGE_ROOT))
    assert found.stdout == b"parsed\n", found.stderr.decode()
