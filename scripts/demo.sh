#!/usr/bin/env bash
# Installs what is missing, builds the engine and its tools, and parses the
# bundled example through the library's export.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target zembra-dump
./build/zembra-dump --summary examples/example_map.txt
