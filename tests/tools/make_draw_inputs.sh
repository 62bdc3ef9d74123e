#!/usr/bin/env bash
# Writes the maps the picture tests draw into DIR: three generated files
# (version 14, version 128 with typed segments, column mode) and a
# hand-made one whose title is hostile to XML.
#   make_draw_inputs.sh ZEMBRA_CORPUS DIR
set -euo pipefail
corpus=$1 dir=$2
rm -rf "$dir"
mkdir -p "$dir"

# Seed 7 of the generator at 16 KiB gives these kinds at these numbers; if
# the generator changes, pick numbers that give them again.
generate() {  # NAME INDEX PATTERN WHY
  "$corpus" --stdout --seed 7 --size 16k --index "$2" >"$dir/$1.txt"
  # grep reads to the end (no -q): an early exit would break the pipe.
  if ! tr -d '\r' <"$dir/$1.txt" | grep -E "$3" >/dev/null; then
    echo "make_draw_inputs.sh: map $2 of seed 7 is no longer $4" >&2
    exit 1
  fi
}
generate v14 1 '^Mode: ?0$' "a version 14 map in mode 0"
generate v128 31 '\|[BL]\|[0-9]' "a version 128 map with typed segments"
generate columns 4 '^Mode: ?3$' "a column-mode map"
for v in 14 128; do
  file=$dir/v$v.txt
  [[ "$(head -n 1 "$file" | tr -d '\r')" == *"format v$v" ]] || { echo "$file is not version $v" >&2; exit 1; }
done

# Markup characters, bytes that are not UTF-8 (a stray byte, a lead byte
# without continuation, a surrogate), a control character and U+FFFE.
printf '%s\n' 'osu file format v14' '' '[Metadata]' \
  $'Title:<&"\'> \xff\xfe bad \xc3\x28 x\x01y \xef\xbf\xbe end' \
  $'Version:]]> <!-- & "quoted" \xed\xa0\x80' \
  'Artist:-->' '' '[HitObjects]' '256,192,1000,5,0' \
  '100,100,1500,2,0,B|200:100|200:100|300:200|250:300|100:300|50:200|80:80|120:60,1,300' \
  >"$dir/hostile-title.txt"
