#!/usr/bin/env bash
# zembra-cs-dump (the C# sample, under Mono) must print byte for byte what
# zembra-dump prints, with the same exit status, on: the bundled example and
# variants of it, a generated corpus, generated version-128 and column-mode
# maps, the fuzzing seeds, a file of text and number edge cases, section
# subsets, standard input and a missing file.
#
#   bash check_dump.sh BUILD_DIR SOURCE_DIR WORK_DIR [MONO]
set -euo pipefail
build=$1
source=$2
work=$3
mono=${4:-mono}

rm -rf "$work"
inputs=$work/inputs
mkdir -p "$inputs"

# ---- inputs ----------------------------------------------------------------
example=$source/examples/example_map.txt
header=$(head -n 1 "$example")  # the format's header line
cp "$example" "$inputs/example.txt"
{ printf '\xEF\xBB\xBF'; sed 's/$/\r/' "$example"; } >"$inputs/example-bom-crlf.txt"
: >"$inputs/empty.txt"

"$build/zembra-corpus" --out "$work/corpus" --count 24 --seed 1 --size 16k >/dev/null
for f in "$work"/corpus/*.txt; do cp "$f" "$inputs/corpus-$(basename "$f")"; done

# Version-128 maps (fractional positions, path segment letters) and
# column-mode maps (hold notes) are rarer: pick three of each from a larger
# corpus.
"$build/zembra-corpus" --out "$work/more" --count 64 --seed 2 --size 8k >/dev/null
v128=0
columns=0
for f in "$work"/more/*.txt; do
  if [ $v128 -lt 3 ] && head -n 1 "$f" | grep -q 'v128'; then
    cp "$f" "$inputs/v128-$(basename "$f")"
    v128=$((v128 + 1))
  elif [ $columns -lt 3 ] && grep -q '^Mode: *3' "$f"; then
    cp "$f" "$inputs/columns-$(basename "$f")"
    columns=$((columns + 1))
  fi
done
if [ $v128 = 0 ] || [ $columns = 0 ]; then
  echo "FAIL: the generated corpus has no version-128 ($v128) or column-mode ($columns) map" >&2
  exit 1
fi

for f in "$source"/fuzz/seeds/*; do cp "$f" "$inputs/seed-$(basename "$f")"; done

# Text the JSON writer must escape (quotes, backslashes, control bytes, DEL)
# or pass through (UTF-8 of every length), bytes that are not UTF-8 (a lone
# continuation byte, 0xFF, an overlong form, an encoded surrogate, a code
# point above U+10FFFF, sequences cut short), and numbers the engine keeps
# that are edge cases of the formatting (NaN, signed zero, a subnormal, long
# fractions, exponents where the notation switches).
printf '%s\r\n' \
  "$header" \
  '[General]' \
  "AudioFilename: $(printf 'a"b\\c\td\x01e\x7f')" \
  'StackLeniency: -0' \
  '[Editor]' \
  'TimelineZoom: 0.000001' \
  '[Metadata]' \
  "Title:$(printf 'lone \x80 ff \xff overlong \xc0\xaf surrogate \xed\xa0\x80 high \xf4\x90\x80\x80')" \
  "TitleUnicode:$(printf '\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5 cut \xe2\x82')" \
  "Artist:$(printf 'end cut \xf0\x9f\x8e')" \
  'Tags:' \
  '[Events]' \
  '2,0.0001,0.001' \
  '2,1e15,1e16' \
  '[TimingPoints]' \
  '0,333.33333333333333333,4,1,0,100,1,0' \
  '100.5,-50,7,3,2,5,0,9' \
  '200,1e-310,4,2,1,50,1,1' \
  '400,-0,4,1,0,100,0,0' \
  '500,NaN,4,1,0,100,0,0' \
  '600,0.30000000000000004,4,1,0,100,1,0' \
  '[HitObjects]' \
  '100,100,1000,1,0' \
  '512,384,1e9,2,0,C|1:2|3:4,3,1e-9' \
  '64,192,1300,128,0,1300.5:0:0:0:0:' \
  >"$inputs/edges.txt"

# ---- comparison --------------------------------------------------------------
runs=()
for f in "$inputs"/*; do runs+=("$f"); done
runs+=("--sections Metadata,TimingPoints,HitObjects $inputs/example.txt")
runs+=("--sections Unknown,Events $inputs/edges.txt")
runs+=("$work/no-such-file.txt")

passed=0
failed=0
compare() {  # LABEL, then the two commands' outputs and statuses are in place
  local label=$1
  if [ "$cpp_status" != "$cs_status" ]; then
    echo "FAIL: $label: exit status $cpp_status from zembra-dump, $cs_status from zembra-cs-dump"
    cat "$work/cs.err"
    failed=$((failed + 1))
  elif ! cmp -s "$work/cpp.out" "$work/cs.out"; then
    echo "FAIL: $label: output differs"
    diff "$work/cpp.out" "$work/cs.out" | head -20 || true
    failed=$((failed + 1))
  else
    echo "same: $label ($(wc -c <"$work/cs.out") bytes, status $cs_status)"
    passed=$((passed + 1))
  fi
}

for run in "${runs[@]}"; do
  read -r -a args <<<"$run"
  cpp_status=0
  cs_status=0
  "$build/zembra-dump" "${args[@]}" >"$work/cpp.out" 2>"$work/cpp.err" || cpp_status=$?
  "$mono" "$build/zembra-cs-dump.exe" "${args[@]}" >"$work/cs.out" 2>"$work/cs.err" || cs_status=$?
  compare "${run//$inputs\//}"
done

cpp_status=0
cs_status=0
"$build/zembra-dump" "$example" >"$work/cpp.out" 2>"$work/cpp.err" || cpp_status=$?
"$mono" "$build/zembra-cs-dump.exe" - <"$example" >"$work/cs.out" 2>"$work/cs.err" || cs_status=$?
compare "standard input (-)"

echo "csharp dump: $passed same, $failed differ"
[ "$failed" = 0 ]
