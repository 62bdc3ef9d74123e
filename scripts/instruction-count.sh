#!/usr/bin/env bash
# Instructions the engine's parse executes per input byte, counted by
# callgrind over a fixed generated corpus, for both engine libraries of a
# build tree, and with a second build tree the same for it and the ratios.
# Builds nothing: the trees must hold zembra-corpus, zembra-dump and the two
# engine libraries.
#
#   bash scripts/instruction-count.sh BUILD [OTHER_BUILD]
#
# BUILD's zembra-corpus writes the corpus and BUILD's zembra-dump loads
# every library (--library), so only the engine differs between the rows.
# Each file is parsed in a process of its own (a batch keeps its arrays from
# file to file and may parse a file again when they must grow).
# Callgrind counts exactly: the figures do not depend on the machine's load,
# only on the code and the compiler. ZEMBRA_COUNT_FILES (default 40),
# ZEMBRA_COUNT_SIZE (64k) and ZEMBRA_COUNT_SEED (1) choose the corpus;
# ZEMBRA_COUNT_KEEP=DIR keeps the callgrind outputs there (one per file
# and library).
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: bash scripts/instruction-count.sh BUILD [OTHER_BUILD]" >&2
  exit 2
fi
builds=("$@")
for b in "${builds[@]}"; do
  for lib in avx2 baseline; do
    if [ ! -f "$b/libzembra_engine_$lib.so.0" ]; then
      echo "instruction-count: $b/libzembra_engine_$lib.so.0 is missing (build the tree first)" >&2
      exit 1
    fi
  done
done
for tool in zembra-corpus zembra-dump; do
  if [ ! -x "$1/$tool" ]; then
    echo "instruction-count: $1/$tool is missing (build the tree with its tools)" >&2
    exit 1
  fi
done
command -v valgrind >/dev/null || { echo "instruction-count: valgrind is not installed" >&2; exit 1; }

files=${ZEMBRA_COUNT_FILES:-40}
size=${ZEMBRA_COUNT_SIZE:-64k}
seed=${ZEMBRA_COUNT_SEED:-1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out_dir=${ZEMBRA_COUNT_KEEP:-$work}
mkdir -p "$out_dir"

if ! "$1/zembra-corpus" --out "$work/corpus" --count "$files" --seed "$seed" --size "$size" \
    >/dev/null 2>"$work/corpus.txt"; then
  echo "instruction-count: zembra-corpus failed:" >&2
  cat "$work/corpus.txt" >&2
  exit 1
fi
bytes=$(cat "$work"/corpus/* | wc -c)
echo "corpus: $files files, --size $size --seed $seed, $bytes bytes"
echo "processor: $(lscpu | sed -n 's/^Model name: *//p' | head -1)"

# Inclusive instructions of the engine's parse (the driver's entry, which
# the exported record's parse_entry calls) for each library.
declare -A counts
tree=0
for b in "${builds[@]}"; do
  tree=$((tree + 1))
  for lib in avx2 baseline; do
    tag="tree$tree-$lib"
    n=0
    # One process per file: the single-file route parses each file exactly
    # once into arrays sized for it, so the sum is one parse per file.
    for f in "$work"/corpus/*; do
      out="$out_dir/callgrind-$tag-$(basename "$f").out"
      valgrind --tool=callgrind --callgrind-out-file="$out" \
        "$1/zembra-dump" --summary --library "$b/libzembra_engine_$lib.so.0" "$f" \
        >"$work/dump.txt" 2>"$work/valgrind.txt" || {
          echo "instruction-count: zembra-dump failed under callgrind on $f with $b's $lib library" >&2
          tail -5 "$work/valgrind.txt" >&2
          exit 1
        }
      # (Trees from before the public names took their prefix say StrView.)
      one=$(callgrind_annotate --inclusive=yes "$out" 2>/dev/null |
            grep -E '::parse\((Zembra)?StrView' | head -1 | awk '{gsub(",", "", $1); print $1}' || true)
      if [ -z "$one" ]; then
        echo "instruction-count: no parse( symbol in $out" >&2
        exit 1
      fi
      n=$((n + one))
    done
    counts["$b|$lib"]=$n
    awk -v b="$b" -v lib="$lib" -v n="$n" -v bytes="$bytes" \
      'BEGIN { printf "%-32s %-9s %14d instructions  %7.3f per byte\n", b, lib, n, n / bytes }'
  done
done

if [ ${#builds[@]} -eq 2 ]; then
  for lib in avx2 baseline; do
    awk -v lib="$lib" -v a="${counts["$1|$lib"]}" -v b="${counts["$2|$lib"]}" \
      'BEGIN { printf "%-9s first tree over second: %.3fx\n", lib, a / b }'
  done
fi
