#!/usr/bin/env bash
# Whole-file throughput of two engine libraries, each as a ratio to the
# memchr line-end scan of the same bytes measured in the same run, in
# alternating passes (A B, B A, A B, ...), with the medians of the passes.
#
#   bash scripts/throughput-ab.sh BUILD OLD_LIBRARY NEW_LIBRARY CORPUS [PASSES]
#
# BUILD holds zembra-bench; CORPUS is a file or directory it reads (for
# example from `BUILD/zembra-corpus --out CORPUS --count 40 --seed 1`).
# PASSES defaults to 9. Each run is one zembra-bench round of at least
# 0.2 s, so one pass of each library takes a few seconds. A machine that
# runs other work swings the MB/s by 1.5x; the ratio to the line-end scan of
# the same run, and the alternation, are what make the two comparable.
set -euo pipefail

if [ $# -lt 4 ] || [ $# -gt 5 ]; then
  echo "usage: bash scripts/throughput-ab.sh BUILD OLD_LIBRARY NEW_LIBRARY CORPUS [PASSES]" >&2
  exit 2
fi
bench="$1/zembra-bench"
old=$2
new=$3
corpus=$4
passes=${5:-9}
[ -x "$bench" ] || { echo "throughput-ab: $bench is missing (build the tree first)" >&2; exit 1; }
for lib in "$old" "$new"; do
  [ -f "$lib" ] || { echo "throughput-ab: $lib is missing" >&2; exit 1; }
done
case $passes in
  ''|*[!0-9]*) echo "throughput-ab: PASSES must be a whole number" >&2; exit 2 ;;
esac

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Prints "LIBRARY_MBS MEMCHR_MBS" of one run, from zembra-bench's table of
# the whole file over the line-end scan, where the scan and the library are
# timed in turn, round by round.
one_run() {
  "$bench" --library "$1" --rounds 1 --min-time 0.2 "$corpus" > "$work/run.txt" 2> "$work/err.txt" || {
    echo "throughput-ab: zembra-bench failed with $1:" >&2
    cat "$work/err.txt" >&2
    exit 1
  }
  awk '
    /^whole file over the memchr line-end scan/ { table = 1 }
    table && $1 == "library" && $2 == "1" && lib == "" { lib = $3 }
    table && $1 == "(memchr" && $2 == "scan:" && scan == "" { scan = $3 }
    END {
      if (scan == "" || lib == "") exit 1
      print lib, scan
    }' "$work/run.txt" || { echo "throughput-ab: no whole-file ratio table in zembra-bench's report" >&2; exit 1; }
}

echo "processor: $(lscpu | sed -n 's/^Model name: *//p' | head -1)"
echo "corpus: $corpus"
printf '%-5s %12s %12s %9s   %12s %12s %9s\n' pass "A MB/s" "A memchr" "A ratio" "B MB/s" "B memchr" "B ratio"
: > "$work/a.txt"
: > "$work/b.txt"
for ((i = 1; i <= passes; i++)); do
  if ((i % 2 == 1)); then
    a=$(one_run "$old"); b=$(one_run "$new")
  else
    b=$(one_run "$new"); a=$(one_run "$old")
  fi
  echo "$a" >> "$work/a.txt"
  echo "$b" >> "$work/b.txt"
  awk -v i="$i" -v a="$a" -v b="$b" 'BEGIN {
    split(a, x, " "); split(b, y, " ")
    printf "%-5d %12.1f %12.1f %9.4f   %12.1f %12.1f %9.4f\n", i, x[1], x[2], x[1] / x[2], y[1], y[2], y[1] / y[2]
  }'
done

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
a_ratio=$(awk '{ print $1 / $2 }' "$work/a.txt" | median)
b_ratio=$(awk '{ print $1 / $2 }' "$work/b.txt" | median)
a_mbs=$(awk '{ print $1 }' "$work/a.txt" | median)
b_mbs=$(awk '{ print $1 }' "$work/b.txt" | median)
echo "A: $old"
echo "B: $new"
awk -v ar="$a_ratio" -v br="$b_ratio" -v am="$a_mbs" -v bm="$b_mbs" 'BEGIN {
  printf "median MB/s: A %.1f, B %.1f (B/A %.3fx)\n", am, bm, bm / am
  printf "median ratio to the line-end scan: A %.4f, B %.4f (B/A %.3fx)\n", ar, br, br / ar
}'
