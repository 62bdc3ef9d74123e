#!/usr/bin/env bash
# Builds a parent project that takes this source tree as a subproject: only
# the engine libraries and the helper may be built (no tests, tools, bench or
# fuzz targets), and a consumer linked to ZembraEngine::host runs with the
# library the helper chooses on this processor and with the baseline one.
#   check_subproject.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source=$1
work=$2
rm -rf "$work"
cmake -S "$source/tests/install/subproject" -B "$work" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DZEMBRA_SOURCE="$source" >/dev/null
targets=$(cmake --build "$work" --target help | awk -F: '/: phony|: CUSTOM|: EXECUTABLE|: SHARED|: STATIC|: OBJECT/ {print $1}')
for unwanted in zembra-dump zembra-bench zembra-corpus zembra_unit_tests zembra_interface_tests fuzz_parse zembra_bench; do
  if echo "$targets" | grep -qx "$unwanted"; then
    echo "check_subproject: the subproject defines $unwanted" >&2
    exit 1
  fi
done
cmake --build "$work" >/dev/null
for consumer in consumer consumer_cpp; do
  for assume_no_avx2 in 0 1; do
    out=$(ZEMBRA_ASSUME_NO_AVX2=$assume_no_avx2 "$work/$consumer" "$source/examples/example_map.txt")
    [ "$out" = "Morning Walk: 9 hit objects, 3 sliders, 4 timing points, 0 rejected lines" ] || {
      echo "check_subproject: $consumer (ZEMBRA_ASSUME_NO_AVX2=$assume_no_avx2) printed: $out" >&2
      exit 1
    }
  done
done
echo "check_subproject: built as a subproject with the libraries and helper alone"
