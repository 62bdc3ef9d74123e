"""Shared fixtures: the package from this source tree, the build tree's tools,
and the test files (the bundled example, the fuzz seeds, a generated corpus).

The build tree is ZEMBRA_BUILD_DIR (ctest sets it, and ZEMBRA_LIBRARY) or
the repository's build/.
"""

import os
import pathlib
import subprocess
import sys

import pytest

REPOSITORY = pathlib.Path(__file__).resolve().parents[2]
PACKAGE_ROOT = REPOSITORY / "python"
sys.path.insert(0, str(PACKAGE_ROOT))
# Worker processes (the Dask cluster, subprocesses) import the same package.
os.environ["PYTHONPATH"] = os.pathsep.join(filter(None, [str(PACKAGE_ROOT), os.environ.get("PYTHONPATH")]))

BUILD_DIR = pathlib.Path(os.environ.get("ZEMBRA_BUILD_DIR") or REPOSITORY / "build").resolve()
EXAMPLE = REPOSITORY / "examples" / "example_map.txt"
SEEDS = sorted((REPOSITORY / "fuzz" / "seeds").glob("*.txt"))


def build_tool(name):
    path = BUILD_DIR / name
    if not path.exists():
        pytest.skip(f"{path} is not built (configure with ZEMBRA_BUILD_TOOLS=ON)")
    return path


@pytest.fixture(scope="session")
def dump_tool():
    return build_tool("zembra-dump")


@pytest.fixture(scope="session")
def corpus(tmp_path_factory):
    """24 generated maps of about 16 KiB, and a few more chosen for content
    the common ones lack: version 128 (path segments, fractional positions)
    and column mode (hold notes)."""
    tool = build_tool("zembra-corpus")
    out = tmp_path_factory.mktemp("corpus")
    subprocess.run([tool, "--out", out, "--count", "24", "--seed", "1", "--size", "16k"], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    files = sorted(out.glob("*.txt"))
    extra = {"v128": None, "mode3": None}
    for index in range(1, 400):
        if all(extra.values()):
            break
        data = subprocess.run([tool, "--stdout", "--index", str(index), "--seed", "7", "--size", "4k"],
                              check=True, capture_output=True).stdout
        head = data[:64]
        key = "v128" if b"format v128" in head else "mode3" if b"\nMode: 3" in data or b"\nMode:3" in data else None
        if key and extra[key] is None:
            extra[key] = out / f"extra-{key}.txt"
            extra[key].write_bytes(data)
    return files + [p for p in extra.values() if p is not None]


@pytest.fixture(scope="session")
def test_files(corpus):
    return [EXAMPLE] + SEEDS + corpus
