#!/usr/bin/env bash
# zembra-cs-dump on inputs and outputs that go wrong: each case must end in
# bounded time and memory (2 minutes, 1.5 GB of address space) with the
# expected exit status (1 a failed input or output,
# 2 a usage error, never a crash or 0) and a message that names the cause
# on one line, with control characters escaped; the inputs that are fine
# but unusual (a FIFO, a pipe) must give zembra-dump's JSON.
#
#   bash check_sample_failures.sh BUILD_DIR SOURCE_DIR WORK_DIR MONO HOST_LIBRARY BASELINE_LIBRARY
set -uo pipefail
build=$1
source=$2
work=$3
mono=$4
host_library=$5
baseline_library=$6
sample=$build/zembra-cs-dump.exe
example=$source/examples/example_map.txt

rm -rf "$work"
mkdir -p "$work"
"$build/zembra-corpus" --stdout --seed 3 --index 1 --size 512k >"$work/big.txt"
"$build/zembra-dump" "$example" >"$work/expected.json"

passed=0
failed=0
# CASE NAME, EXPECTED STATUS, TEXT THE MESSAGE HOLDS ("" for no message),
# then the command; its stdout and stderr are in $work/out and $work/err.
check() {
  local name=$1 want_status=$2 want_text=$3
  shift 3
  local status=0
  timeout 120 bash -c 'ulimit -v 1500000 && "$@"' case "$@" >"$work/out" 2>"$work/err" </dev/null || status=$?
  local problem=""
  if [ "$status" != "$want_status" ]; then
    problem="exit status $status, expected $want_status"
  elif [ -z "$want_text" ] && [ -s "$work/err" ]; then
    problem="a message where none was expected"
  elif [ -n "$want_text" ] && ! grep -qF -- "$want_text" "$work/err"; then
    problem="the message does not say '$want_text'"
  elif grep -q 'Exception\|   at ' "$work/err"; then
    problem="an exception or a stack trace reached the user"
  elif LC_ALL=C grep -q $'[\x01-\x08\x0b-\x1f\x7f]' "$work/err"; then
    problem="a raw control character in the message"
  fi
  if [ -n "$problem" ]; then
    echo "FAIL: $name: $problem"
    sed 's/^/      /' "$work/err" | head -5
    failed=$((failed + 1))
  else
    echo "ok:   $name (status $status)"
    passed=$((passed + 1))
  fi
}

run() { "$mono" "$sample" "$@"; }
# The command's stdout as the case runs it: these take the place of the
# redirection check() makes.
closed_stdout() { "$mono" "$sample" "$@" >&-; }
full_stdout() { "$mono" "$sample" "$@" >/dev/full; }
into_closed_pipe() {
  "$mono" "$sample" "$@" | head -c 1 >/dev/null
  return "${PIPESTATUS[0]}"
}
same_as_dump() {  # the case's JSON must equal zembra-dump's
  "$@" && cmp -s "$work/out" "$work/expected.json"
}
from_fifo() {
  rm -f "$work/fifo"
  mkfifo "$work/fifo"
  cat "$example" >"$work/fifo" &
  "$mono" "$sample" "$work/fifo" >"$work/out"
  local status=$?
  wait
  cmp -s "$work/out" "$work/expected.json" || status=9
  return $status
}
from_pipe() {
  "$mono" "$sample" - <"$example" >"$work/out" && cmp -s "$work/out" "$work/expected.json"
}
endless_pipe() { yes 'Title: x' | "$mono" "$sample" --max-input 64k -; }
export mono sample work example
export -f run closed_stdout full_stdout into_closed_pipe same_as_dump from_fifo from_pipe endless_pipe
strange_name=$work/$'no\x1b[2Jsuch\nfile\x07.txt'

check "standard output closed" 1 "cannot write standard output" closed_stdout "$example"
check "--which with standard output closed" 1 "cannot write standard output" closed_stdout --which
check "standard output on a full disk" 1 "No space left on device" full_stdout "$example"
check "a reader that goes away: quiet" 1 "" into_closed_pipe "$work/big.txt"
check "a FIFO named as the file" 0 "" from_fifo
check "standard input from a pipe" 0 "" from_pipe
check "a directory" 1 "$work: is a directory" run "$work"
check "a missing file" 1 "no such file or directory" run "$work/missing.txt"
check "a name with control characters" 1 'no\x1b[2Jsuch\nfile\x07.txt' run "$strange_name"
check "/dev/zero stops at --max-input" 1 "larger than --max-input 1048576 bytes" run --max-input 1m /dev/zero
check "/dev/zero stops at the default limit" 1 "larger than --max-input 268435456 bytes" run /dev/zero
check "an endless pipe stops at --max-input" 1 "larger than --max-input 65536 bytes" endless_pipe
check "a regular file over --max-input" 1 "larger than --max-input 1024 bytes" run --max-input 1k "$example"
check "--host: a library that is not the helper" 1 "not the host helper" \
  run --host "$baseline_library" "$example"
check "--host: a missing library" 1 "cannot load the host helper" run --host "$work/none.so" "$example"
check "--library: not an engine" 1 "zembra_engine_v2" run --library "$host_library" "$example"
check "--sections with no name" 2 "at least one name" run --sections "" "$example"
check "--sections with an unknown name" 2 "unknown section name" run --sections General,Nowhere "$example"
check "--max-input 0" 2 "bad size for --max-input" run --max-input 0 "$example"
check "no FILE" 2 "no FILE given" run
check "JSON of a regular file" 0 "" same_as_dump run "$example"

echo "csharp sample failures: $passed as expected, $failed not"
[ "$failed" = 0 ]
