#!/usr/bin/env bash
# Installs, when missing, the Debian packages of the Windows cross build: the
# mingw-w64 cross compilers (the -posix ones come with g++-mingw-w64-x86-64)
# and Wine to run the Windows test programs. Kept apart from
# scripts/install-deps.sh so that a Linux-only build never pulls in Wine.
set -euo pipefail
exec bash "$(dirname "$0")/install-packages.sh" g++-mingw-w64-x86-64 wine wine64
