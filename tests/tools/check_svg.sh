#!/usr/bin/env bash
# Runs a tool that writes an SVG picture, then checks the picture the way a
# reader's software meets it: it parses as XML with an <svg> root and a
# <title>, its text holds each expected string, and a real SVG renderer
# draws it into a PNG without error.
#   check_svg.sh PYTHON RSVG_CONVERT SVG [--stdout] [--expect TEXT]... -- COMMAND...
# With --stdout the command's standard output is the picture; otherwise the
# command writes SVG itself.
set -euo pipefail
python=$1 rsvg=$2 svg=$3
shift 3
to_stdout=0
expect=()
while [ "$1" != "--" ]; do
  case $1 in
    --stdout) to_stdout=1 ;;
    --expect) expect+=("$2"); shift ;;
    *) echo "check_svg.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
shift

rm -f "$svg" "$svg.png"
if [ $to_stdout = 1 ]; then "$@" >"$svg"; else "$@" >/dev/null; fi

"$python" - "$svg" "${expect[@]}" <<'PY'
import sys
import xml.etree.ElementTree as ET

svg_ns = "{http://www.w3.org/2000/svg}"
root = ET.parse(sys.argv[1]).getroot()
if root.tag != svg_ns + "svg":
    sys.exit(f"root element is {root.tag}, not svg")
if root.find(svg_ns + "title") is None:
    sys.exit("no <title>")
text = " ".join(root.itertext())
for wanted in sys.argv[2:]:
    if wanted not in text:
        sys.exit(f"text {wanted!r} not found in the picture")
PY

if ! command -v "$rsvg" >/dev/null 2>&1; then
  echo "check_svg.sh: $rsvg not found: install librsvg2-bin (scripts/install-deps.sh)" >&2
  exit 1
fi
"$rsvg" -w 1200 "$svg" -o "$svg.png"
if [ "$(head -c 8 "$svg.png" | od -An -tx1 | tr -d ' \n')" != "89504e470d0a1a0a" ]; then
  echo "check_svg.sh: $svg.png is not a PNG" >&2
  exit 1
fi
echo "$svg: valid XML, rendered to $svg.png"
