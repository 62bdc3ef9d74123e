"""Installing the package: pip into a virtual environment, and cmake --install."""

import os
import shutil
import subprocess
import sys

import pytest

from conftest import BUILD_DIR, EXAMPLE, PACKAGE_ROOT


def clean_env(**changes):
    env = {k: v for k, v in os.environ.items() if not k.startswith("ZEMBRA_") and k != "PYTHONPATH"}
    env.update(changes)
    return env


def test_pip_install_and_the_summary_of_python_m_zembra(tmp_path, dump_tool):
    # pip builds in the source directory: install from a copy, in a checkout
    # of its own whose build tree is this one.
    checkout = tmp_path / "checkout"
    shutil.copytree(PACKAGE_ROOT, checkout / "python",
                    ignore=shutil.ignore_patterns("__pycache__", "build", "*.egg-info"))
    (checkout / "build").symlink_to(BUILD_DIR, target_is_directory=True)
    venv = tmp_path / "venv"
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", venv], check=True)
    subprocess.run([venv / "bin" / "pip", "install", "--no-build-isolation", "--no-index", "--quiet",
                    checkout / "python"], check=True, cwd=tmp_path, env=clean_env())
    # No variable names a library: the installed package remembers its
    # checkout and finds the libraries in the checkout's build tree.
    env = clean_env()
    code = ("import importlib.metadata, zembra; print(zembra.__file__); print(zembra.parse(b'').library); "
            "print(importlib.metadata.version('zembra') == zembra.__version__)")
    package, library, same_version = subprocess.run([venv / "bin" / "python", "-c", code], check=True,
                                                    capture_output=True, text=True, cwd=tmp_path, env=env).stdout.split()
    assert package.startswith(str(venv)) and library == str(checkout / "build" / "libzembra_engine_avx2.so.0")
    assert same_version == "True", "pip's metadata and zembra.__version__ differ"

    # The installed command; test_command compares it with the tool at length.
    ours = subprocess.run([venv / "bin" / "python", "-m", "zembra", EXAMPLE], capture_output=True, cwd=tmp_path,
                          env=env)
    theirs = subprocess.run([dump_tool, "--summary", EXAMPLE], capture_output=True, check=True,
                            env=env).stdout
    assert (ours.returncode, ours.stdout, ours.stderr) == (0, theirs, b"")
    assert theirs.endswith(b"engine library   avx2\n")


def test_cmake_install_places_a_package_that_finds_its_libraries(tmp_path):
    cache = BUILD_DIR / "CMakeCache.txt"
    if not cache.exists() or "ZEMBRA_INSTALL:BOOL=OFF" in cache.read_text():
        pytest.skip("this build tree has no install rules (ZEMBRA_INSTALL=OFF)")
    prefix = tmp_path / "prefix"
    for extra in ([], ["--component", "python"]):
        subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", prefix, *extra], check=True,
                       stdout=subprocess.DEVNULL)
    packages = list(prefix.glob("**/dist-packages/zembra/__init__.py"))
    assert len(packages) == 1
    code = "import zembra, sys; m = zembra.parse(sys.argv[1]); print(m.library); print(zembra.__file__)"
    # Both libraries are installed, and the processor chooses between them.
    for hidden, name in (("0", "libzembra_engine_avx2.so.0"), ("1", "libzembra_engine_baseline.so.0")):
        out = subprocess.run([sys.executable, "-c", code, EXAMPLE], capture_output=True, text=True, cwd=tmp_path,
                             env=clean_env(PYTHONPATH=str(packages[0].parent.parent), ZEMBRA_ASSUME_NO_AVX2=hidden))
        assert out.returncode == 0, out.stderr
        library, package = out.stdout.split()
        assert library.startswith(str(prefix)) and package.startswith(str(prefix))
        assert os.path.basename(library) == name
