#!/usr/bin/env bash
# Builds the libFuzzer targets in their own build tree (build-fuzz, clang,
# AddressSanitizer and UndefinedBehaviorSanitizer, coverage in the engine
# libraries) and runs each target for a while from the kept corpus and the
# seeds, then merges what the run found into the kept corpus.
#
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]
#   bash scripts/fuzz.sh --replay [TARGET...]
#
# SECONDS per target defaults to 3600. TARGET defaults to every target
# (fuzz_parse, fuzz_differential, fuzz_sizing, fuzz_draw_geometry,
# fuzz_json_writer, fuzz_summary_writer).
#
# The kept corpus, fuzz/corpus/TARGET, is in the repository: every run
# starts from it, and after a run the inputs that reach code the kept corpus
# does not are merged into it (libFuzzer's -merge=1), so that the next
# commit can keep them (ZEMBRA_FUZZ_KEEP=0 skips the merge). --replay runs
# every kept input and seed once through each target (the kept inputs of
# fuzz_parse and fuzz_differential through both), and fails on the first
# fault. A run's own corpus grows in build-fuzz/corpus/TARGET; a crash
# leaves its input in build-fuzz/artifacts/ and the script exits non-zero
# after the remaining targets ran. Reproduce one with:
# build-fuzz/TARGET ARTIFACT. Extra libFuzzer options can be passed in
# ZEMBRA_FUZZ_OPTIONS.
set -euo pipefail
cd "$(dirname "$0")/.."

replay=0
if [ "${1:-}" = --replay ]; then
  replay=1
  shift
  seconds=0
else
  seconds=${1:-3600}
  shift || true
fi
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(fuzz_parse fuzz_differential fuzz_sizing fuzz_draw_geometry fuzz_json_writer fuzz_summary_writer)
fi
build_dir=${ZEMBRA_FUZZ_BUILD_DIR:-build-fuzz}

bash scripts/install-deps.sh
bash scripts/install-packages.sh clang libclang-rt-14-dev

CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZEMBRA_BUILD_FUZZERS=ON -DZEMBRA_BUILD_TESTS=OFF -DZEMBRA_BUILD_TOOLS=OFF >/dev/null
cmake --build "$build_dir" --parallel 2 --target "${targets[@]}"

# The starting corpus: every hand-made seed and bundled example behind a few
# parameter prefixes (layout in fuzz/fuzz_case.h): all sections with ample
# capacities; known sections only with capacity 1 and version 128; every
# mask bit with capacity 2, version 3, Mode 3, CircleSize -0 and a NaN
# OverallDifficulty. (fuzz/replay_main.cpp puts the same ones in front of
# the seeds it replays for scripts/coverage.sh.)
seed_dir="$build_dir/seed-corpus"
rm -rf "$seed_dir" "$build_dir/generated"
mkdir -p "$seed_dir" "$build_dir/artifacts"
prefixes=(
  '\xfe\x03\xff\xff\xff\xff\xff\xff\xff\xff\x00\x00\x00'
  '\xfe\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x00\x00'
  '\xff\xff\x82\x82\x82\x82\x82\x82\x82\x82\x02\x33\x0d'
)
# A few fresh files from the project's corpus generator, when it is built.
# (A replay takes the fixed seeds alone, so it is the same every time.)
for corpus_tool in "${ZEMBRA_CORPUS_TOOL:-}" build/zembra-corpus build-ci/zembra-corpus; do
  [ "$replay" = 0 ] || break
  if [ -n "$corpus_tool" ] && [ -x "$corpus_tool" ]; then
    corpus_seed=$RANDOM
    echo "seeding from $corpus_tool --seed $corpus_seed"
    "$corpus_tool" --out "$build_dir/generated" --count 4 --seed "$corpus_seed" --size 4k >/dev/null
    break
  fi
done
for seed in fuzz/seeds/* examples/*.txt "$build_dir"/generated/*.txt; do
  [ -f "$seed" ] || continue
  name=$(basename "$seed")
  for i in "${!prefixes[@]}"; do
    { printf "${prefixes[$i]}"; cat "$seed"; } >"$seed_dir/$i-$name"
  done
done

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# Merges a run's corpus into the kept one in two passes, so that it stays
# small: every input that reaches a branch the kept corpus does not (edges
# alone), then the inputs of at most 1 KiB that reach a known branch a new
# number of times (libFuzzer's hit-count features). Taking the hit-count
# features of every input kept thousands of multi-kilobyte files (12 MB after
# an hour of fuzz_parse) for the same branches.
merge_into_kept() {
  local target=$1 kept=$2 corpus=$3 small
  small=$(mktemp -d)
  find "$corpus" -type f -size -1025c -exec cp -t "$small" {} +
  "$build_dir/$target" -merge=1 -use_counters=0 -rss_limit_mb=4096 -timeout=20 "$kept" "$corpus" &&
    "$build_dir/$target" -merge=1 -rss_limit_mb=4096 -timeout=20 "$kept" "$small"
  local merged=$?
  rm -rf "$small"
  return $merged
}

status=0
for target in "${targets[@]}"; do
  kept="fuzz/corpus/$target"
  mkdir -p "$kept"
  if [ "$replay" = 1 ]; then
    # fuzz_parse and fuzz_differential read the same cases, so each replays
    # the kept inputs of both.
    replayed=("$kept")
    case $target in
      fuzz_parse | fuzz_differential)
        replayed=()
        for dir in fuzz/corpus/fuzz_parse fuzz/corpus/fuzz_differential; do
          if [ -d "$dir" ]; then replayed+=("$dir"); fi
        done
        ;;
    esac
    kept_count=$(find "${replayed[@]}" -type f | wc -l)
    echo "== $target: replaying $kept_count kept inputs and the seeds"
    if ! "$build_dir/$target" -runs=0 -rss_limit_mb=4096 -timeout=20 "${replayed[@]}" "$seed_dir" \
        >"$build_dir/$target-replay.log" 2>&1; then
      echo "FAIL: $target faults on a kept input; see $build_dir/$target-replay.log" >&2
      tail -n 60 "$build_dir/$target-replay.log" >&2
      status=1
    else
      echo "replayed: $target, $kept_count kept inputs and $(find "$seed_dir" -type f | wc -l) seeds, no fault"
    fi
    continue
  fi
  corpus="$build_dir/corpus/$target"
  mkdir -p "$corpus"
  # The writers are small, straight code that saturates in seconds: half
  # the time, so that CI's minute per target stays within its budget.
  run_seconds=$seconds
  case $target in fuzz_json_writer | fuzz_summary_writer) run_seconds=$((seconds / 2)) ;; esac
  echo "== $target for ${run_seconds}s"
  # New inputs land in the first directory only; the kept corpus and the
  # seeds are read.
  # shellcheck disable=SC2086
  if ! "$build_dir/$target" "$corpus" "$kept" "$seed_dir" \
      -dict=fuzz/beatmap.dict -max_total_time="$run_seconds" -max_len=16384 -timeout=20 \
      -rss_limit_mb=4096 -print_final_stats=1 \
      -artifact_prefix="$build_dir/artifacts/$target-" ${ZEMBRA_FUZZ_OPTIONS:-} \
      >"$build_dir/$target.log" 2>&1; then
    echo "FAIL: $target found a fault; see $build_dir/$target.log and $build_dir/artifacts/" >&2
    tail -n 60 "$build_dir/$target.log" >&2
    status=1
    continue
  fi
  grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)|#[0-9]+ *DONE' "$build_dir/$target.log" || true
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build_dir/$target.log" | tail -n 1)
  echo "fuzzed: $target, ${executions:-?} executions in ${run_seconds} s, no fault"
  if [ "${ZEMBRA_FUZZ_KEEP:-1}" != 0 ]; then
    before=$(find "$kept" -type f | wc -l)
    if ! merge_into_kept "$target" "$kept" "$corpus" >"$build_dir/$target-merge.log" 2>&1; then
      echo "FAIL: merging into $kept; see $build_dir/$target-merge.log" >&2
      status=1
      continue
    fi
    echo "kept corpus $kept: $before -> $(find "$kept" -type f | wc -l) inputs, $(du -sh --apparent-size "$kept" | cut -f1)"
  fi
done
exit $status
