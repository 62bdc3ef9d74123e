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
status=0
ctest --output-on-failure -j2 || status=$?
# ctest keeps what each test printed: show the pytest suites' own summaries.
awk '/^[0-9]+\/[0-9]+ Test: /{name=$3}
     /^[0-9]+ (passed|failed|skipped|errors?)(, [0-9]+ [a-z]+)* in [0-9.]+s/{print "pytest " name ": " $0}' \
  Testing/Temporary/LastTest.log
exit $status
