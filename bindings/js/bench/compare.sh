#!/usr/bin/env bash
# The WebAssembly build in Node.js against the native baseline library on the
# same files: both parse each file through the host helper (sizing, defaults,
# a copy of the input, the parse) and free it, best of rounds; the two are
# run in turn PASSES times, and each side's best pass is kept, by the clock
# and by processor time. The native side is native_throughput.c, compiled
# here against NATIVE_BUILD's helper.
#
#   bash bindings/js/bench/compare.sh NATIVE_BUILD WASM_BUILD DIR [PASSES]
set -euo pipefail
cd "$(dirname "$0")/../../.."
native=$1 wasm=$2 dir=$3 passes=${4:-5}

program=$native/native_throughput
cc -O2 -Wall -Wextra -Werror -Iinclude bindings/js/bench/native_throughput.c -L"$native" -lzembra_host \
  -Wl,-rpath,"$(cd "$native" && pwd)" -o "$program"

best() { sort -g | tail -n 1; }
native_clock=() native_cpu=() wasm_clock=() wasm_cpu=()
for ((i = 1; i <= passes; ++i)); do
  line=$("$program" "$native/libzembra_engine_baseline.so" "$dir"/* --rounds 5 | tail -n 1)
  native_clock+=("$(awk '{print $(NF-5)}' <<<"$line")")
  native_cpu+=("$(awk '{print $(NF-1)}' <<<"$line")")
  line=$(node bindings/js/bench/throughput.mjs "$wasm/bindings/js/package" "$dir" --rounds 5 | sed -n 2p)
  wasm_clock+=("$(awk '{print $(NF-5)}' <<<"$line")")
  wasm_cpu+=("$(awk '{print $(NF-1)}' <<<"$line")")
  echo "pass $i: native ${native_clock[-1]} MB/s (processor ${native_cpu[-1]}), wasm ${wasm_clock[-1]} MB/s" \
    "(processor ${wasm_cpu[-1]}); load $(cut -d' ' -f1 /proc/loadavg)"
done
nc=$(printf '%s\n' "${native_clock[@]}" | best) np=$(printf '%s\n' "${native_cpu[@]}" | best)
wc=$(printf '%s\n' "${wasm_clock[@]}" | best) wp=$(printf '%s\n' "${wasm_cpu[@]}" | best)
echo "best: native $nc MB/s, wasm $wc MB/s: $(awk -v a="$wc" -v b="$nc" 'BEGIN{printf "%.2f", a/b}')x;" \
  "processor time: native $np, wasm $wp: $(awk -v a="$wp" -v b="$np" 'BEGIN{printf "%.2f", a/b}')x"
