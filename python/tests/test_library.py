"""Finding and loading the libraries, and the errors when that fails."""

import json
import os
import pickle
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


NO_AVX2 = """
import json, sys, zembra
from zembra import _library
print(zembra.cpu_supports_avx2())
results = [zembra.parse_file(path) for path in sys.argv[1:]]
print(results[0].engine_variant, results[0].library, repr(zembra.load_engine()))
print(json.dumps([m.to_dict() for m in results]))
avx2 = _library.variant_library_path(_library.find_helper(), "avx2")
for request in ({"library": avx2}, {}):
    if not request:
        import os
        os.environ["ZEMBRA_LIBRARY"] = avx2
    try:
        zembra.parse(b"", **request)
    except zembra.UnsupportedProcessorError as error:
        print(type(error).__name__, isinstance(error, RuntimeError), error)
    else:
        print("parsed")
"""


def as_json(results):
    return json.loads(json.dumps([m.to_dict() for m in results]))


@pytest.mark.parametrize("cpu", [
    pytest.param(["env", "ZEMBRA_ASSUME_NO_AVX2=1"], id="avx2 hidden from the helper"),
    pytest.param(["qemu-x86_64", "-cpu", "Westmere"], id="a processor without avx2 (qemu)"),
])
def test_without_avx2_the_baseline_library_serves_and_an_avx2_one_is_refused(tmp_path, corpus, cpu):
    if shutil.which(cpu[0]) is None:
        pytest.skip(f"{cpu[0]} is not installed (Debian: qemu-user)")
    files = [EXAMPLE] + corpus[:3] + corpus[-2:]
    env = {k: v for k, v in os.environ.items() if not k.startswith("ZEMBRA_")}
    env.update(ZEMBRA_BUILD_DIR=str(BUILD_DIR), PYTHONPATH=str(PACKAGE_ROOT))
    out = subprocess.run([*cpu, sys.executable, "-c", NO_AVX2, *map(str, files)], env=env, cwd=tmp_path,
                         capture_output=True, text=True)
    assert out.returncode == 0, out.stderr
    supported, served, results, *refusals = out.stdout.splitlines()
    baseline = str(BUILD_DIR / "libzembra_engine_baseline.so.0")
    assert supported == "False"
    assert served == f"baseline {baseline} <zembra.Engine baseline {baseline!r}>"
    assert json.loads(results) == as_json(zembra.parse_file(p) for p in files)
    assert zembra.parse_file(EXAMPLE).engine_variant == "avx2"  # this machine has it
    # Named by library= or by ZEMBRA_LIBRARY, the AVX2 library is a plain
    # error that says why, before anything is parsed.
    assert len(refusals) == 2
    for line in refusals:
        assert line.startswith("UnsupportedProcessorError True ") and "lacks AVX2" in line
        assert "libzembra_engine_avx2.so.0" in line and baseline in line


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
    assert (default.engine_variant, zembra.load_engine().variant) == ("avx2", "avx2")
    baseline = BUILD_DIR / "libzembra_engine_baseline.so.0"
    other = zembra.parse(EXAMPLE, library=baseline)
    assert (other.library, other.engine_variant) == (str(baseline), "baseline")
    assert repr(zembra.load_engine(baseline)) == f"<zembra.Engine baseline {str(baseline)!r}>"
    assert other.to_dict() == default.to_dict()
    with pytest.raises(AttributeError):
        other.engine_variant = "avx2"


PICKLED_HERE = """
import pickle, sys, zembra
engine, result, chosen = pickle.load(sys.stdin.buffer)
print(engine.variant, result.engine_variant, chosen.variant, result.to_dict() == zembra.parse(bytes(result.input)).to_dict())
"""


def test_pickles_carry_the_request_not_the_library_it_chose(tmp_path):
    # The default engine, and a result of it, made here with AVX2, must
    # choose again where they are unpickled: a process without AVX2 takes
    # the baseline library. An explicit library stays what was asked for.
    baseline = BUILD_DIR / "libzembra_engine_baseline.so.0"
    data = pickle.dumps((zembra.load_engine(), zembra.parse_file(EXAMPLE), zembra.load_engine(baseline)))
    env = {k: v for k, v in os.environ.items() if not k.startswith("ZEMBRA_")}
    env.update(ZEMBRA_BUILD_DIR=str(BUILD_DIR), PYTHONPATH=str(PACKAGE_ROOT))
    for hidden, expected in (("1", "baseline baseline baseline True"), ("0", "avx2 avx2 baseline True")):
        out = subprocess.run([sys.executable, "-c", PICKLED_HERE], input=data, capture_output=True, cwd=tmp_path,
                             env=dict(env, ZEMBRA_ASSUME_NO_AVX2=hidden))
        assert out.stdout.decode().strip() == expected, out.stderr.decode()
