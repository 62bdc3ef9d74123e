#!/usr/bin/env bash
# The engine on the web: the WebAssembly build (Emscripten), the JavaScript
# package tested in Node.js (node --test) and the page tested in headless
# Chromium (playwright-core). Installs what it needs: Debian's emscripten
# and chromium, and the pinned npm packages of web/package-lock.json.
#
#   bash scripts/test-web.sh [NATIVE_BUILD] [WASM_BUILD]
#
# NATIVE_BUILD (default build) gives zembra-dump, zembra-draw and
# zembra-corpus, which the tests hold the package and the page to; they are
# built there when missing or out of date. WASM_BUILD defaults to
# build-wasm. Ends with one line: "web: ..." with the counts and sizes.
set -euo pipefail
cd "$(dirname "$0")/.."
native=${1:-build}
wasm=${2:-build-wasm}

bash scripts/install-packages.sh cmake ninja-build g++ libfast-float-dev libfmt-dev libgtest-dev \
  libbenchmark-dev emscripten chromium
command -v node >/dev/null && command -v npm >/dev/null || {
  echo "test-web.sh: node and npm (Node.js 20) are needed" >&2
  exit 1
}

if [ ! -f "$native/CMakeCache.txt" ]; then
  cmake -S . -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$native" --target zembra-dump zembra-draw zembra-corpus zembra_engine_avx2 zembra_engine_baseline

emcmake cmake -S . -B "$wasm" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$wasm"

npm ci --prefix web --no-audit --no-fund --loglevel=error

log_dir=$(mktemp -d "${TMPDIR:-/tmp}/zembra-web.XXXXXX")
trap 'rm -rf "$log_dir"' EXIT
status=0
run_tests() {  # NAME TESTS_DIR, with the environment already set
  node --expose-gc --test --test-reporter=tap "$2"/ | tee "$log_dir/$1.tap" || status=1
}
ZEMBRA_JS_PACKAGE=$wasm/bindings/js/package ZEMBRA_NATIVE_BUILD=$native ZEMBRA_TSC=$PWD/web/node_modules/.bin/tsc \
  run_tests package bindings/js/tests
ZEMBRA_WEB_SITE=$wasm/web ZEMBRA_NATIVE_BUILD=$native ZEMBRA_SCREENSHOTS=$wasm/screenshots \
  run_tests page web/tests

count() { awk -v what="# $2" '$1 " " $2 == what {print $3}' "$log_dir/$1.tap"; }
gzipped() { gzip -9c "$@" | wc -c; }
package=$wasm/bindings/js/package
js_files=("$package"/*.js "$package"/*.mjs)
echo "web: package $(count package pass) passed, $(count package fail) failed;" \
  "page $(count page pass) passed, $(count page fail) failed;" \
  "zembra_wasm.wasm $(wc -c <"$package/zembra_wasm.wasm") bytes ($(gzipped "$package/zembra_wasm.wasm") gzip)," \
  "JavaScript $(cat "${js_files[@]}" | wc -c) bytes ($(cat "${js_files[@]}" | gzipped) gzip);" \
  "screenshots in $wasm/screenshots"
exit $status
