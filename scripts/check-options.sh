#!/usr/bin/env bash
# Every combination of the build options in the README configures (the
# generator sees every target reference), and the combinations that change
# what is compiled build and pass their tests:
#   - tools off: the equivalence tests are still built and run;
#   - benchmarks on: the benchmarks build beside everything else.
#   bash scripts/check-options.sh [WORK_DIR]
# ZEMBRA_BENCH_BUILD_DIR names a tree already built and tested with the
# benchmarks on (CI's release tree): it then stands for the benchmark build,
# which is not built a second time.
set -euo pipefail
cd "$(dirname "$0")/.."
work=${1:-build-options}
mkdir -p "$work"

combos=0
for tests in ON OFF; do
  for tools in ON OFF; do
    for bench in ON OFF; do
      dir="$work/configure"
      rm -rf "$dir"
      if ! cmake -S . -B "$dir" -G Ninja -DZEMBRA_BUILD_TESTS=$tests -DZEMBRA_BUILD_TOOLS=$tools \
           -DZEMBRA_BUILD_BENCH=$bench >"$work/configure.log" 2>&1; then
        cat "$work/configure.log"
        echo "check-options: configure failed: TESTS=$tests TOOLS=$tools BENCH=$bench" >&2
        exit 1
      fi
      combos=$((combos + 1))
    done
  done
done
rm -rf "$work/configure"
echo "check-options: $combos option combinations configure"

build_and_test() {
  local name=$1
  shift
  cmake -S . -B "$work/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  cmake --build "$work/$name" >/dev/null
  (cd "$work/$name" && ctest -j2 --output-on-failure | tail -3)
}

build_and_test no-tools -DZEMBRA_BUILD_TOOLS=OFF
listed=$(cd "$work/no-tools" && ctest -N)
if ! grep -q WholeFileEquivalence <<<"$listed"; then
  echo "check-options: the equivalence tests are missing without the tools" >&2
  exit 1
fi
if [ -n "${ZEMBRA_BENCH_BUILD_DIR:-}" ]; then
  if ! grep -q '^ZEMBRA_BUILD_BENCH:BOOL=ON$' "$ZEMBRA_BENCH_BUILD_DIR/CMakeCache.txt"; then
    echo "check-options: $ZEMBRA_BENCH_BUILD_DIR is not a build with ZEMBRA_BUILD_BENCH=ON" >&2
    exit 1
  fi
else
  build_and_test bench -DZEMBRA_BUILD_BENCH=ON
fi
echo "check-options: the tool-less and the benchmark builds build and pass"
