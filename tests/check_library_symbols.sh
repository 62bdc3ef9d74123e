#!/usr/bin/env bash
# The engine library's dynamic symbol table: exactly one defined export,
# zembra_engine_v2, and no reference to an allocator, stdio, abort or the
# exception machinery (the engine allocates, prints and throws nothing).
set -euo pipefail
lib=$1

# A Windows DLL has no ELF symbol table: its import and export tables are
# checked instead (objdump from ZEMBRA_OBJDUMP, or the mingw-w64 one).
if [ "$(head -c 2 "$lib")" = MZ ]; then
  exec "$(dirname "$0")/check_dll_tables.sh" "${ZEMBRA_OBJDUMP:-x86_64-w64-mingw32-objdump}" "$lib"
fi

defined=$(nm -D --defined-only "$lib" | awk '{print $3}' | sort)
if [ "$defined" != "zembra_engine_v2" ]; then
  echo "FAIL: $lib exports: $defined" >&2
  exit 1
fi

if [ "${ZEMBRA_SANITIZED:-0}" = 1 ]; then
  echo "ok: one export (undefined symbols not checked in a sanitizer build)"
  exit 0
fi

forbidden='^(malloc|calloc|realloc|free|posix_memalign|aligned_alloc|_Zn[wa]m.*|_Zd[la]Pv.*|printf|fprintf|puts|fputs|fwrite|write|abort|exit|__cxa_throw|__cxa_allocate_exception|__cxa_guard_acquire|pthread_.*)$'
bad=$(nm -D --undefined-only "$lib" | awk '{print $NF}' | sed 's/@.*//' | grep -E "$forbidden" || true)
if [ -n "$bad" ]; then
  echo "FAIL: $lib references: $bad" >&2
  exit 1
fi
echo "ok: one export, no allocator/stdio/exception references"
