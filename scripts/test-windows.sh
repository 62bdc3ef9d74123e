#!/usr/bin/env bash
# Cross-builds the Windows DLLs (zembra_engine_avx2.dll and
# zembra_engine_baseline.dll), the test programs and zembra-dump.exe with
# mingw-w64, and runs every test under Wine. Pass a
# build directory and extra CMake options to test another configuration:
#   bash scripts/test-windows.sh build-windows-debug -DCMAKE_BUILD_TYPE=Debug
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-windows}
shift || true
bash scripts/install-deps.sh          # cmake, ninja, GoogleTest sources, fast_float headers
bash scripts/install-windows-deps.sh  # mingw-w64, Wine
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64-x86_64.cmake "$@" >/dev/null
cmake --build "$build_dir"

. scripts/wine-session.sh
wine_session_start "$build_dir"
cd "$build_dir"
ctest --output-on-failure -j2
