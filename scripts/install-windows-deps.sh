#!/usr/bin/env bash
# Installs, when missing, the Debian packages of the Windows cross build: the
# mingw-w64 cross compilers (the -posix ones come with g++-mingw-w64-x86-64)
# and Wine to run the Windows test programs. Kept apart from
# scripts/install-deps.sh so that a Linux-only build never pulls in Wine.
set -euo pipefail

packages=(g++-mingw-w64-x86-64 wine wine64)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
sudo_cmd=()
if [ "$(id -u)" != 0 ]; then sudo_cmd=(sudo); fi
echo "installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
