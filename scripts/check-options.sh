#!/usr/bin/env bash
# Every combination of the build options in the README configures (the
# generator sees every target reference), and the combinations that change
# what is compiled build and pass their tests:
#   - tools off: the equivalence tests are still built and run;
#   - scalar library off, benchmarks on: the tests that need no scalar
#     library run, and the benchmarks build.
#   bash scripts/check-options.sh [WORK_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
work=${1:-build-options}
mkdir -p "$work"

combos=0
for tests in ON OFF; do
  for tools in ON OFF; do
    for bench in ON OFF; do
      for scalar in ON OFF; do
        dir="$work/configure"
        rm -rf "$dir"
        if ! cmake -S . -B "$dir" -G Ninja -DZEMBRA_BUILD_TESTS=$tests -DZEMBRA_BUILD_TOOLS=$tools \
             -DZEMBRA_BUILD_BENCH=$bench -DZEMBRA_SCALAR_LIBRARY=$scalar >"$work/configure.log" 2>&1; then
          cat "$work/configure.log"
          echo "check-options: configure failed: TESTS=$tests TOOLS=$tools BENCH=$bench SCALAR=$scalar" >&2
          exit 1
        fi
        combos=$((combos + 1))
      done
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
build_and_test no-scalar-bench -DZEMBRA_SCALAR_LIBRARY=OFF -DZEMBRA_BUILD_BENCH=ON
echo "check-options: the tool-less and the scalar-less builds build and pass"
