"""Installing the package: pip into a virtual environment, and cmake --install."""

import os
import shutil
import subprocess
import sys

import pytest

from conftest import BUILD_DIR, EXAMPLE, PACKAGE_ROOT, SEEDS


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
    code = "import zembra; print(zembra.__file__); print(zembra.parse(b'').library)"
    package, library = subprocess.run([venv / "bin" / "python", "-c", code], check=True, capture_output=True,
                                      text=True, cwd=tmp_path, env=env).stdout.split()
    assert package.startswith(str(venv)) and library == str(checkout / "build" / "libzembra_engine_avx2.so.0")

    files = [EXAMPLE, SEEDS[0], next(p for p in SEEDS if "v128" in p.name)]
    summaries = []
    for path in files:
        ours = subprocess.run([venv / "bin" / "python", "-m", "zembra", path], capture_output=True, cwd=tmp_path,
                              env=env)
        theirs = subprocess.run([dump_tool, "--summary", path], capture_output=True, check=True).stdout
        assert (ours.returncode, ours.stdout, ours.stderr) == (0, theirs, b"")
        summaries.append(theirs)
    several = subprocess.run([venv / "bin" / "python", "-m", "zembra", *files, tmp_path / "missing.txt"],
                             capture_output=True, cwd=tmp_path, env=env)
    assert several.returncode == 1 and b"missing.txt" in several.stderr
    assert several.stdout == b"".join(b"file             %s\n%s\n" % (str(p).encode(), s)
                                      for p, s in zip(files, summaries))
    usage = subprocess.run([venv / "bin" / "python", "-m", "zembra", "--sections", "Hitobjects", EXAMPLE],
                           capture_output=True, cwd=tmp_path, env=env)
    assert usage.returncode == 2 and b"unknown section name" in usage.stderr


def test_cmake_install_places_a_package_that_finds_its_libraries(tmp_path):
    if not (BUILD_DIR / "cmake_install.cmake").exists():
        pytest.skip("this build tree has no install rules (ZEMBRA_INSTALL=OFF)")
    prefix = tmp_path / "prefix"
    for extra in ([], ["--component", "python"]):
        subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", prefix, *extra], check=True,
                       stdout=subprocess.DEVNULL)
    packages = list(prefix.glob("**/dist-packages/zembra/__init__.py"))
    assert len(packages) == 1
    code = "import zembra, sys; m = zembra.parse(sys.argv[1]); print(m.library); print(zembra.__file__)"
    out = subprocess.run([sys.executable, "-c", code, EXAMPLE], capture_output=True, text=True, cwd=tmp_path,
                         env=clean_env(PYTHONPATH=str(packages[0].parent.parent)))
    assert out.returncode == 0, out.stderr
    library, package = out.stdout.split()
    assert library.startswith(str(prefix)) and package.startswith(str(prefix))
