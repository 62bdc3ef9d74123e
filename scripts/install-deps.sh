#!/usr/bin/env bash
# Installs the Debian packages the build and tests need, when missing
# (qemu-user runs the tools on an emulated processor without AVX2; the
# python3-* packages serve /usr/bin/python3 for the Python package).
set -euo pipefail
exec bash "$(dirname "$0")/install-packages.sh" \
  cmake ninja-build g++ binutils googletest libgtest-dev libbenchmark-dev libfast-float-dev libfmt-dev \
  librsvg2-bin python3 mono-mcs mono-runtime qemu-user \
  python3-numpy python3-pandas python3-dask python3-distributed python3-pytest python3-venv python3-pip \
  python3-setuptools
