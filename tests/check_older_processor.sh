#!/usr/bin/env bash
# The tools on a processor without AVX2: an x86-64 processor of the Westmere
# generation (SSE4.2, no AVX), emulated by qemu-user, runs the Linux build's
# programs; every instruction they execute, the libraries' included, is
# checked against that processor by the emulator, which raises SIGILL on an
# AVX or AVX2 instruction. One case per run:
#
#   dump     zembra-dump picks the baseline library and prints, byte for
#            byte, the JSON the AVX2 library gives natively: on the example,
#            a generated corpus and the hand-made seed files, one file at a
#            time and as one JSON Lines batch on two threads;
#   refused  the AVX2 library, named by --library or ZEMBRA_LIBRARY, gives the
#            helper's plain error and exit status 1, not a signal; and the
#            emulator does refuse AVX2: the AVX2 library under the baseline
#            library's name, which the helper then lets through, dies of
#            SIGILL (were it to run, this test could prove nothing);
#   tools    zembra-corpus writes the same bytes as natively, zembra-draw
#            the same picture, and zembra-bench --compare measures the
#            baseline library alone.
#
#   check_older_processor.sh CASE QEMU BUILD_DIR SOURCE_DIR WORK_DIR
# Exits 77 (skipped) when this machine cannot run the AVX2 library natively,
# since the comparison would then be with the baseline library itself.
set -euo pipefail
case_name=$1
qemu=$2
build=$3
source=$4
work=$5
older=("$qemu" -cpu Westmere)
example="$source/examples/example_map.txt"
avx2_library="$build/libzembra_engine_avx2.so.0"

fail() {
  echo "FAIL [$case_name]: $*" >&2
  exit 1
}

rm -rf "$work"
mkdir -p "$work"

native_variant=$("$build/zembra-dump" --summary "$example" | sed -n 's/^engine library   //p')
if [ "$native_variant" != avx2 ]; then
  echo "skipped: this machine does not run the AVX2 library natively (it chose '$native_variant')"
  exit 77
fi

case $case_name in
dump)
  "$build/zembra-corpus" --out "$work/corpus" --count 40 --seed 14 --size 16k >/dev/null
  inputs=("$example" "$work"/corpus/*.txt "$source"/fuzz/seeds/*.txt)
  summary=$("${older[@]}" "$build/zembra-dump" --summary "$example") || fail "zembra-dump --summary: exit status $?"
  grep -qx "engine library   baseline" <<<"$summary" || fail "the emulated processor did not get the baseline library: $summary"
  compared=0
  for f in "${inputs[@]}"; do
    "$build/zembra-dump" "$f" >"$work/native.json"
    "${older[@]}" "$build/zembra-dump" "$f" >"$work/older.json" || fail "zembra-dump $f: exit status $?"
    cmp -s "$work/native.json" "$work/older.json" || fail "$f: the baseline library's JSON differs from the AVX2 library's"
    compared=$((compared + 1))
  done
  "$build/zembra-dump" -j 2 --jsonl "${inputs[@]}" >"$work/native.jsonl"
  "${older[@]}" "$build/zembra-dump" -j 2 --jsonl "${inputs[@]}" >"$work/older.jsonl" || fail "batch: exit status $?"
  cmp -s "$work/native.jsonl" "$work/older.jsonl" || fail "the JSON Lines batch differs"
  echo "dump: $compared files, one by one and as a batch, the same bytes as the AVX2 library natively"
  ;;
refused)
  for how in option environment; do
    status=0
    if [ "$how" = option ]; then
      "${older[@]}" "$build/zembra-dump" --summary --library "$avx2_library" "$example" \
        >"$work/out.txt" 2>"$work/err.txt" || status=$?
    else
      ZEMBRA_LIBRARY="$avx2_library" "${older[@]}" "$build/zembra-dump" --summary "$example" \
        >"$work/out.txt" 2>"$work/err.txt" || status=$?
    fi
    [ "$status" = 1 ] || fail "the AVX2 library by $how: exit status $status, not 1 ($(cat "$work/err.txt"))"
    grep -q "lacks AVX2" "$work/err.txt" || fail "the AVX2 library by $how: no plain error: $(cat "$work/err.txt")"
    [ ! -s "$work/out.txt" ] || fail "the AVX2 library by $how: something was printed"
  done
  mkdir -p "$work/disguised"
  cp "$avx2_library" "$work/disguised/libzembra_engine_baseline.so.0"
  status=0
  "${older[@]}" "$build/zembra-dump" --library "$work/disguised/libzembra_engine_baseline.so.0" "$example" \
    >/dev/null 2>"$work/err.txt" || status=$?
  # The shell reports death by signal N as 128 + N; SIGILL is 4.
  [ "$status" = 132 ] || fail "the emulator ran the AVX2 library without SIGILL (exit status $status)"
  echo "refused: the AVX2 library gives the helper's error and status 1; unchecked, it dies of SIGILL"
  ;;
tools)
  "$build/zembra-corpus" --out "$work/native" --count 6 --seed 3 --size 12k >/dev/null
  "${older[@]}" "$build/zembra-corpus" --out "$work/older" --count 6 --seed 3 --size 12k >/dev/null ||
    fail "zembra-corpus: exit status $?"
  diff -r "$work/native" "$work/older" >/dev/null || fail "zembra-corpus wrote other files"
  "$build/zembra-draw" -o "$work/native.svg" "$example"
  "${older[@]}" "$build/zembra-draw" -o "$work/older.svg" "$example" || fail "zembra-draw: exit status $?"
  cmp -s "$work/native.svg" "$work/older.svg" || fail "zembra-draw drew another picture"
  "${older[@]}" "$build/zembra-bench" "$work/older" --compare --rounds 1 --min-time 0 --strict \
    >"$work/bench.txt" 2>"$work/bench.err" || fail "zembra-bench: $(cat "$work/bench.err")"
  grep -q "^library 1: .*libzembra_engine_baseline.so.0 (baseline)$" "$work/bench.txt" ||
    fail "zembra-bench did not measure the baseline library first"
  if grep -q "^library 2:" "$work/bench.txt"; then fail "zembra-bench measured a second library"; fi
  echo "tools: zembra-corpus, zembra-draw and zembra-bench run on the emulated processor"
  ;;
*)
  fail "unknown case (dump, refused, tools)"
  ;;
esac
