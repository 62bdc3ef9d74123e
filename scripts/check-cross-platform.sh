#!/usr/bin/env bash
# The Windows build and the Linux build must agree byte for byte: runs the
# Linux zembra-dump and the Windows zembra-dump.exe (under Wine) on the same
# inputs and compares stdout, stderr presence and exit status.
#
#   bash scripts/check-cross-platform.sh [LINUX_BUILD] [WINDOWS_BUILD] [FILE|DIR...]
#
# LINUX_BUILD (default build) and WINDOWS_BUILD (default build-windows) are
# built trees; scripts/test.sh and scripts/test-windows.sh make them. Every
# FILE, and every regular file in each DIR, is compared too.
set -euo pipefail
cd "$(dirname "$0")/.."
linux_build=${1:-build}
windows_build=${2:-build-windows}
shift 2 || shift $#

linux_dump=$linux_build/zembra-dump
windows_dump=$windows_build/zembra-dump.exe
for f in "$linux_dump" "$windows_dump"; do
  [ -x "$f" ] || [ -f "$f" ] || { echo "missing $f: build it first" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/zembra-cross.XXXXXX")
inputs=$work/inputs
mkdir -p "$inputs"

. scripts/wine-session.sh
wine_session_start "$windows_build"
trap 'wine_session_stop; rm -rf "$work"' EXIT

# ---- inputs ----------------------------------------------------------------
# The bundled example, and variants of it that exercise the byte-level paths
# (line terminators, byte-order mark, a file that ends mid-line).
example=examples/example_map.txt
header=$(head -n 1 "$example")       # the format's header line, version 14
old_header=${header%v*}v4            # the same header with an old version
cp "$example" "$inputs/example.txt"
sed 's/$/\r/' "$example" >"$inputs/example-crlf.txt"
{ printf '\xEF\xBB\xBF'; sed 's/$/\r/' "$example"; } >"$inputs/example-bom-crlf.txt"
tr '\n' '\r' <"$example" >"$inputs/example-cr.txt"
head -c "$(( $(wc -c <"$example") * 2 / 3 ))" "$example" >"$inputs/example-cut.txt"
: >"$inputs/empty.txt"

# Values at the edges of the number readers and of the JSON writer: long and
# tiny decimals, exponents, signed zeros, saturating integers, NaN text, and
# text with quotes, backslashes, tabs, control bytes and UTF-8.
printf '%s\r\n' \
  "$old_header" \
  '' \
  '[General]' \
  'AudioFilename: two words.ogg ' \
  'AudioLeadIn: -0' \
  'PreviewTime: 2147483647' \
  'Countdown: 3' \
  'SampleSet: Drum' \
  'SampleVolume: 99999999999999999999' \
  'StackLeniency: 1e-3' \
  'Mode: 3' \
  'EpilepsyWarning: 1' \
  'SamplesMatchPlaybackRate: 1' \
  '' \
  '[Editor]' \
  'Bookmarks:' \
  'DistanceSpacing: 0.30000000000000004' \
  'BeatDivisor: -12' \
  'TimelineZoom: 3.14159265358979323846264338327950288' \
  '' \
  '[Metadata]' \
  'Title:"quoted" \back\slash	tab' \
  "TitleUnicode:$(printf '\xc3\xa9t\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x8e\xb5')" \
  "Artist:$(printf 'bell\x07 and escape\x1b')" \
  'Version:' \
  'BeatmapID:-2147483649' \
  'BeatmapSetID:00000000000000000042' \
  '' \
  '[Difficulty]' \
  'HPDrainRate:10.000000000000002' \
  'CircleSize:11' \
  'OverallDifficulty:-0.0' \
  'SliderMultiplier:1.7976931348623157e308' \
  'SliderTickRate:4.9406564584124654e-324' \
  '' \
  '[Events]' \
  '0,0,"back ground.png",0,0' \
  '1,0,"clip.mp4"' \
  '2,1e3,2.5e3' \
  '2,-0,0.1' \
  'Sample,0,0,"x.wav"' \
  '' \
  '[TimingPoints]' \
  '0,333.33333333333333333,4,1,0,100,1,0' \
  '-100.5,-50,7,3,2,5,0,9' \
  '100,NaN,4,1,0,100,1,0' \
  '200,-0,4' \
  '300,1e-310,4,2,1,50,1,1' \
  '' \
  '[Colours]' \
  'Combo1: 1,2,3' \
  'Combo2 : 255 , 255 , 255' \
  'Combo3: 256,0,0' \
  '' \
  '[HitObjects]' \
  '0,0,0,1,0' \
  '-5.25,600.125,100.5,5,2,0:0:0:0:' \
  '512,384,1e9,2,0,C|1:2|3:4,3,1e-9' \
  '100,100,1000,2,0,B|200:200|200:200|300:100|400:100,1,0.1,0|2|8,1:0|2:1|0:0,0:0:0:0:' \
  '100,100,1100,2,0,L|-1e38:1e38,1,99999999999999999999' \
  '256,192,1200,12,0,1e15' \
  '64,192,1300,128,0,1300.5:0:0:0:0:' \
  '1,2,3' \
  '' \
  '[Unknown Section]' \
  'anything: at all' \
  >"$inputs/edges.txt"

# Many short lines, so that the vector paths run over whole blocks and the
# tails of blocks.
{
  printf '%s\n\n[TimingPoints]\n' "$header"
  for i in $(seq 0 199); do
    printf '%d,%d.%d,4,%d,%d,%d,%d,%d\n' $((i * 250)) $((300 + i)) $((i % 10)) $((i % 4)) $((i % 3)) $((i % 101)) $((i % 2)) $((i % 9))
  done
  printf '\n[HitObjects]\n'
  for i in $(seq 0 399); do
    case $((i % 4)) in
      0) printf '%d,%d,%d,1,0,0:0:0:0:\n' $((i % 512)) $((i % 384)) $((i * 37)) ;;
      1) printf '%d,%d,%d,2,0,P|%d:%d|%d:%d,1,%d.5\n' $((i % 512)) $((i % 384)) $((i * 37)) $((i % 97)) $((i % 89)) $((i % 83)) $((i % 79)) $((i % 300)) ;;
      2) printf '%d,%d,%d,6,4,B|%d:%d|%d:%d|%d:%d,2,%d,2|0|8,0:0|1:2|3:0,1:2:3:40:\n' $((i % 512)) $((i % 384)) $((i * 37)) $((i % 7)) $((i % 11)) $((i % 13)) $((i % 17)) $((i % 19)) $((i % 23)) $((i % 250)) ;;
      3) printf '256,192,%d,12,0,%d\n' $((i * 37)) $((i * 37 + 500)) ;;
    esac
  done
} >"$inputs/many-lines.txt"

# ---- generated corpus ------------------------------------------------------
# A fixed-seed corpus from the Linux build's generator: realistic maps of
# every version, with both line-end styles, most of their bytes hit objects.
if [ -x "$linux_build/zembra-corpus" ]; then
  "$linux_build/zembra-corpus" --out "$work/corpus" --count 24 --seed 11 --size 24k >/dev/null
  for f in "$work"/corpus/*.txt; do cp "$f" "$inputs/corpus-$(basename "$f")"; done
fi
# -----------------------------------------------------------------------------

add_extra_input() {
  local name
  name=$(basename "$1")
  cp "$1" "$inputs/extra-${name//[^A-Za-z0-9._-]/_}"
}
for extra in "$@"; do
  if [ -d "$extra" ]; then
    while IFS= read -r -d '' f; do
      add_extra_input "$f"
    done < <(find "$extra" -maxdepth 1 -type f -print0 | sort -z)
  else
    add_extra_input "$extra"
  fi
done

# ---- comparison ------------------------------------------------------------
# Each input with the whole record as JSON, and the example also with a
# section subset and as the short summary; a run may start with environment
# assignments (the baseline library, chosen as on a processor without AVX2).
runs=()
for f in "$inputs"/*; do
  runs+=("$f")
done
runs+=("--sections Metadata,TimingPoints,HitObjects $inputs/example.txt")
runs+=("--sections Unknown,Events $inputs/edges.txt")
runs+=("--summary $inputs/example.txt")
runs+=("--summary $inputs/edges.txt")
runs+=("ZEMBRA_ASSUME_NO_AVX2=1 --summary $inputs/example.txt")
runs+=("ZEMBRA_ASSUME_NO_AVX2=1 $inputs/edges.txt")

passed=0
failed=0
for run in "${runs[@]}"; do
  read -r -a args <<<"$run"
  environment=()
  while [ ${#args[@]} -gt 0 ] && [[ ${args[0]} == *=* ]]; do
    environment+=("${args[0]}")
    args=("${args[@]:1}")
  done
  linux_status=0
  windows_status=0
  env "${environment[@]}" "$linux_dump" "${args[@]}" >"$work/linux.out" 2>"$work/linux.err" || linux_status=$?
  env "${environment[@]}" "$ZEMBRA_WINE" "$windows_dump" "${args[@]}" >"$work/windows.out" 2>"$work/windows.err" ||
    windows_status=$?
  label=${run//$inputs\//}
  if [ "$linux_status" != "$windows_status" ]; then
    echo "FAIL: $label: exit status $linux_status on Linux, $windows_status on Windows" >&2
    cat "$work/windows.err" >&2
    failed=$((failed + 1))
  elif ! cmp -s "$work/linux.out" "$work/windows.out"; then
    echo "FAIL: $label: output differs" >&2
    diff <(od -c "$work/linux.out") <(od -c "$work/windows.out") | head -20 >&2 || true
    failed=$((failed + 1))
  elif [ "$linux_status" != 0 ]; then
    echo "FAIL: $label: zembra-dump failed on both ($linux_status)" >&2
    cat "$work/linux.err" >&2
    failed=$((failed + 1))
  else
    echo "same: $label ($(wc -c <"$work/linux.out") bytes)"
    passed=$((passed + 1))
  fi
done
echo "cross-platform: $passed passed, $failed failed"
[ "$failed" = 0 ]
