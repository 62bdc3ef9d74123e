#!/usr/bin/env bash
# A Windows engine DLL's PE tables, as objdump -p reads them: a 64-bit DLL
# whose export directory carries its name (NAME, by default the file's) that
#   - imports from exactly the system DLLs its static runtime needs, and so
#     from no compiler runtime DLL (libwinpthread-1.dll, libstdc++-6.dll,
#     libgcc_s_seh-1.dll) that a host machine would not have;
#   - exports exactly one entry, by the name zembra_engine_v2.
# Usage: check_dll_tables.sh OBJDUMP DLL [NAME]
set -euo pipefail
objdump=$1
dll=$2
expected_name=${3:-$(basename "$dll")}

expected_imports=$'KERNEL32.dll\nmsvcrt.dll'

tables=$("$objdump" -p "$dll")
status=0
fail() {
  echo "FAIL: $dll: $*" >&2
  status=1
}

grep -q 'file format pei-x86-64' <<<"$tables" || fail "not a 64-bit PE file"

imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$tables" | sort)
if [ "$imports" != "$expected_imports" ]; then
  fail "imports from: $(tr '\n' ' ' <<<"$imports")(expected exactly: $(tr '\n' ' ' <<<"$expected_imports"))"
fi

# The export directory's own name for the DLL.
name=$(awk '$1 == "Name" && NF >= 3 { print $3; exit }' <<<"$tables")
[ "$name" = "$expected_name" ] || fail "export directory names the DLL '$name'"

# Every entry of the export address table (ordinal-only ones too) and every
# name of the name table.
address_entries=$(awk '/^Export Address Table -- /{on=1; next} on && /^[[:space:]]*$/{exit} on && /\[ *[0-9]+\]/{n++} END{print n+0}' <<<"$tables")
names=$(awk '/^\[Ordinal\/Name Pointer\] Table/{on=1; next} on && /^[[:space:]]*$/{exit} on && /\[ *[0-9]+\]/{print $NF}' <<<"$tables")
[ "$address_entries" = 1 ] || fail "export address table has $address_entries entries"
[ "$names" = zembra_engine_v2 ] || fail "exported names: $(tr '\n' ' ' <<<"$names")"

if [ "$status" = 0 ]; then
  echo "ok: $expected_name imports from $(tr '\n' ' ' <<<"$imports")only; exports zembra_engine_v2 alone"
fi
exit "$status"
