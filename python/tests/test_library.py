"""Finding and loading the libraries, and the errors when that fails."""

import os
import shutil
import subprocess
import sys

import pytest

import zembra

from conftest import BUILD_DIR, EXAMPLE, PACKAGE_ROOT


def run_python(code, env_changes, cwd):
    env = {k: v for k, v in os.environ.items() if not k.startswith("ZEMBRA_") and k != "PYTHONPATH"}
    env.update(env_changes)
    return subprocess.run([sys.executable, "-c", code], env=env, cwd=cwd, capture_output=True, text=True)


REPORT_ERROR = """
import zembra
try:
    zembra.parse(b"")
except Exception as error:
    print(type(error).__name__, isinstance(error, ImportError), isinstance(error, RuntimeError))
    print(error)
else:
    print("parsed")
"""


def test_no_library_anywhere_lists_every_place_looked(tmp_path):
    # A copy of the package outside the repository, so that no build tree
    # is near it either.
    shutil.copytree(PACKAGE_ROOT / "zembra", tmp_path / "zembra", ignore=shutil.ignore_patterns("__pycache__"))
    missing = tmp_path / "nowhere" / "libzembra_engine_avx2.so.0"
    out = run_python(REPORT_ERROR, {"ZEMBRA_LIBRARY": str(missing), "ZEMBRA_BUILD_DIR": str(tmp_path / "build"),
                                    "PYTHONPATH": str(tmp_path), "LD_LIBRARY_PATH": ""}, tmp_path)
    assert out.returncode == 0, out.stderr
    if out.stdout.startswith("parsed"):
        pytest.skip("the libraries are installed on this machine, so they are found")
    first, message = out.stdout.split("\n", 1)
    assert first == "LibraryNotFoundError True False"
    for place in [tmp_path / "nowhere" / "libzembra_host.so.0", tmp_path / "build" / "libzembra_host.so.0",
                  os.path.join(sys.prefix, "lib", "libzembra_host.so.0"), "libzembra_host.so.0 (system loader)",
                  tmp_path.parent / "build" / "libzembra_host.so.0"]:
        assert f"  {place}: " in message


def test_a_processor_without_avx2_gets_a_plain_error_before_any_parse(tmp_path):
    code = "import zembra; print(zembra.cpu_supports_avx2())\n" + REPORT_ERROR
    out = run_python(code, {"ZEMBRA_ASSUME_NO_AVX2": "1", "ZEMBRA_BUILD_DIR": str(BUILD_DIR),
                            "PYTHONPATH": str(PACKAGE_ROOT)}, tmp_path)
    lines = out.stdout.splitlines()
    assert lines[:2] == ["False", "UnsupportedProcessorError False True"], out.stdout + out.stderr
    assert "lacks AVX2" in lines[2]
    assert zembra.cpu_supports_avx2()  # this machine has it


def test_an_engine_library_that_cannot_be_loaded(tmp_path):
    missing = tmp_path / "libzembra_engine_avx2.so.0"
    with pytest.raises(zembra.LibraryNotFoundError, match="engine library cannot be loaded") as caught:
        zembra.parse(b"", library=missing)
    assert [where for where, _ in caught.value.places][-1] == str(missing)
    not_an_engine = BUILD_DIR / "libzembra_host.so.0"
    with pytest.raises(ImportError, match="zembra_engine_v2"):
        zembra.load_engine(not_an_engine)


def test_the_result_names_the_library_that_served():
    default = zembra.parse(EXAMPLE)
    assert os.path.samefile(os.path.dirname(default.library), BUILD_DIR)
    scalar = BUILD_DIR / "libzembra_engine_scalar.so.0"
    if not scalar.exists():
        pytest.skip("no scalar library in this build")
    other = zembra.parse(EXAMPLE, library=scalar)
    assert other.library == str(scalar) and zembra.load_engine(scalar).library == str(scalar)
    assert other.to_dict() == default.to_dict()
