#!/usr/bin/env bash
# Installs the Debian packages the build and tests need, when missing
# (qemu-user runs the tools on an emulated processor without AVX2).
set -euo pipefail
exec bash "$(dirname "$0")/install-packages.sh" \
  cmake ninja-build g++ binutils googletest libgtest-dev libbenchmark-dev libfast-float-dev \
  librsvg2-bin python3 mono-mcs mono-runtime qemu-user
