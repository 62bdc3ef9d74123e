#!/usr/bin/env bash
# Line and branch coverage of the engine's sources (src/), measured on both
# engine libraries: builds the project with clang's source-based coverage
# (ZEMBRA_COVERAGE=ON, in build-coverage), runs every test (ctest), replays
# the fuzz corpus through the fuzz targets' replay programs, merges the
# profiles and prints, for the AVX2 and for the baseline library, the lines
# and branch outcomes reached per file and per folder of src/, then every
# branch outcome never taken with its reason from
# tests/coverage/unreached.txt.
#
#   bash scripts/coverage.sh [--check] [--corpus DIR]...
#
# The corpus replayed: the kept corpus fuzz/corpus/TARGET (when present),
# the same TARGET directories under every --corpus DIR (e.g. the corpus a
# fuzzing run left in build-fuzz/corpus), and the hand-made seeds in
# fuzz/seeds/ and the example in examples/, each behind the parameter
# prefixes scripts/fuzz.sh gives them. The inputs of fuzz_parse and
# fuzz_differential share one layout, so both targets replay both corpora.
#
# --check: exit with status 1 when a library has less than 100 % of its
# lines or 98 % of its branch outcomes, or when the outcomes never taken and
# the list differ either way (see scripts/coverage_report.py).
# ZEMBRA_COVERAGE_BUILD_DIR names another build directory.
set -euo pipefail
cd "$(dirname "$0")/.."

check=()
corpora=(fuzz/corpus)
while [ $# -gt 0 ]; do
  case $1 in
    --check) check=(--check) ;;
    --corpus) corpora+=("$2"); shift ;;
    *) echo "usage: bash scripts/coverage.sh [--check] [--corpus DIR]..." >&2; exit 2 ;;
  esac
  shift
done
build_dir=${ZEMBRA_COVERAGE_BUILD_DIR:-build-coverage}
start=$SECONDS

bash scripts/install-deps.sh
bash scripts/install-packages.sh clang llvm-14 libclang-rt-14-dev
llvm_profdata=$(command -v llvm-profdata-14 || command -v llvm-profdata)
llvm_cov=$(command -v llvm-cov-14 || command -v llvm-cov)

# The tools, the C# bindings and the install checks add nothing to what the
# tests reach in src/; they stay out to keep the build short.
CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEMBRA_COVERAGE=ON \
  -DZEMBRA_BUILD_TOOLS=OFF -DZEMBRA_BUILD_CSHARP=OFF -DZEMBRA_INSTALL=OFF >/dev/null
cmake --build "$build_dir" --parallel 2
echo "coverage: built in $((SECONDS - start)) s"

# Every instrumented module writes its own profile (%m), merged on the fly
# into a pool of four files per module.
profiles="$build_dir/profiles"
rm -rf "$profiles"
mkdir -p "$profiles"
export LLVM_PROFILE_FILE="$PWD/$profiles/%4m.profraw"

if ! (cd "$build_dir" && ctest -j2 --output-on-failure >ctest.log 2>&1); then
  cat "$build_dir/ctest.log" >&2
  exit 1
fi
tail -n 3 "$build_dir/ctest.log"
echo "coverage: tests done at $((SECONDS - start)) s"

parse_inputs=()
sizing_inputs=()
for root in "${corpora[@]}"; do
  for target in fuzz_parse fuzz_differential; do
    if [ -d "$root/$target" ]; then parse_inputs+=("$root/$target"); fi
  done
  if [ -d "$root/fuzz_sizing" ]; then sizing_inputs+=("$root/fuzz_sizing"); fi
done
seeds=(--plain fuzz/seeds examples)
"$build_dir/fuzz_parse_replay" "${parse_inputs[@]}" "${seeds[@]}"
"$build_dir/fuzz_differential_replay" "${parse_inputs[@]}" "${seeds[@]}"
"$build_dir/fuzz_sizing_replay" "${sizing_inputs[@]}" "${seeds[@]}"
echo "coverage: corpus replayed at $((SECONDS - start)) s"

"$llvm_profdata" merge -sparse "$profiles"/*.profraw -o "$build_dir/coverage.profdata"
status=0
python3 scripts/coverage_report.py "${check[@]}" --llvm-cov "$llvm_cov" --profile "$build_dir/coverage.profdata" \
  --src src --unreached tests/coverage/unreached.txt --not-measured tests/coverage/not_measured.txt \
  "avx2=$build_dir/libzembra_engine_avx2.so" "baseline=$build_dir/libzembra_engine_baseline.so" || status=$?
echo "coverage: done in $((SECONDS - start)) s"
exit $status
