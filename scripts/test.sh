#!/usr/bin/env bash
# Builds everything and runs every test. Pass a build directory and extra
# CMake options to test another configuration, e.g.
#   bash scripts/test.sh build-asan -DZEMBRA_SANITIZE=ON
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
shift || true
bash scripts/install-deps.sh
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build "$build_dir"
cd "$build_dir"
ctest --output-on-failure -j2
