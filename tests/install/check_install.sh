#!/usr/bin/env bash
# Installs the build tree into a temporary prefix and builds a small C host
# and the same host in C++ (each with types of its own named Beatmap, Slider
# and HitObject) against the installed package, with find_package and with
# pkg-config: C as C99 and C11, pedantic; C++ at the compiler's default
# language level. Runs them and the installed zembra-dump on the bundled
# example (and checks that no installed file names the source or build
# tree), with the library the helper chooses on this processor and with
# the baseline one. Checks the package's version rule (0.x: the same minor
# version only), compiles the C and C++ examples of README.md and
# docs/hosts.md, and checks what was installed: the headers, both engine
# libraries, the helper, the tools and the package files, and nothing else.
#   check_install.sh BUILD_DIR SOURCE_DIR WORK_DIR VERSION
set -euo pipefail
build=$1
source=$2
work=$3
version=$4
major=${version%%.*}
minor=${version#*.}
minor=${minor%%.*}
example="$source/examples/example_map.txt"
rm -rf "$work"
mkdir -p "$work"
prefix="$work/prefix"

cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "check_install: $*" >&2; exit 1; }

# What was installed, relative to the prefix.
(cd "$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort) > "$work/installed.txt"
expected=(
  include/zembra_engine.h include/zembra_host.h include/zembra_host.hpp include/zembra_version.h
  lib/libzembra_engine_avx2.so "lib/libzembra_engine_avx2.so.$major" "lib/libzembra_engine_avx2.so.$version"
  lib/libzembra_engine_baseline.so "lib/libzembra_engine_baseline.so.$major" "lib/libzembra_engine_baseline.so.$version"
  lib/libzembra_host.so "lib/libzembra_host.so.$major" "lib/libzembra_host.so.$version"
  lib/cmake/ZembraEngine/ZembraEngineConfig.cmake lib/cmake/ZembraEngine/ZembraEngineConfigVersion.cmake
  lib/pkgconfig/zembra-engine.pc
  bin/zembra-dump bin/zembra-corpus bin/zembra-bench
)
for f in "${expected[@]}"; do
  grep -qx "$f" "$work/installed.txt" || fail "not installed: $f"
done
if grep -E 'scalar|test|gtest|\.a$' "$work/installed.txt"; then
  fail "installed something that is not for hosts (above)"
fi
for lib in zembra_engine_avx2 zembra_engine_baseline zembra_host; do
  soname=$(objdump -p "$prefix/lib/lib$lib.so.$version" | awk '/SONAME/ {print $2}')
  [ "$soname" = "lib$lib.so.$major" ] || fail "lib$lib SONAME is '$soname'"
done

# The installed tool finds the helper and the engine on its own: the AVX2
# library here, the baseline one on a processor without AVX2.
for variant in avx2 baseline; do
  assume_no_avx2=$([ "$variant" = baseline ] && echo 1 || echo 0)
  ZEMBRA_ASSUME_NO_AVX2=$assume_no_avx2 "$prefix/bin/zembra-dump" --summary "$example" > "$work/tool.txt"
  grep -q "hit objects      9" "$work/tool.txt" && grep -qx "engine library   $variant" "$work/tool.txt" ||
    fail "installed zembra-dump ($variant): $(cat "$work/tool.txt")"
done

# The installed tools and libraries are self-contained: no path of the source
# or build tree is compiled in (the tools must work with the checkout gone),
# and zembra-dump without an input is a usage error, not a read of a file
# that was in the checkout.
for f in "$prefix"/bin/* "$prefix"/lib/*.so; do
  if strings -a "$f" | grep -F -e "$(cd "$source" && pwd -P)" -e "$(cd "$build" && pwd -P)"; then
    fail "$f holds a path of the source or build tree (above)"
  fi
done
set +e
"$prefix/bin/zembra-dump" >/dev/null 2>"$work/no-input.txt"
status=$?
set -e
[ "$status" = 2 ] && grep -q "no FILE" "$work/no-input.txt" ||
  fail "installed zembra-dump without an input: status $status, $(cat "$work/no-input.txt")"

expected_line="Morning Walk: 9 hit objects, 3 sliders, 4 timing points, 0 rejected lines"

# 1. find_package, asking for this major.minor version
consumer_project() {  # DIR REQUESTED-VERSION
  cmake -S "$source/tests/install/consumer" -B "$1" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_BUILD_TYPE=Release -DZEMBRA_REQUESTED_VERSION="$2" >"$1.log" 2>&1
}
consumer_project "$work/by-cmake" "$major.$minor" || fail "find_package($major.$minor): $(cat "$work/by-cmake.log")"
cmake --build "$work/by-cmake" >/dev/null
for consumer in consumer consumer_cpp; do
  [ "$("$work/by-cmake/$consumer" "$example")" = "$expected_line" ] || fail "find_package $consumer printed something else"
done
for variant in avx2 baseline; do
  grep -q "$prefix/lib/libzembra_engine_$variant.so" "$work/by-cmake/engine-path.txt" ||
    fail "ZembraEngine::engine_$variant points elsewhere"
done
# Versions the package must refuse: a later minor version always, and while
# the major version is 0 an earlier one too (a 0.x minor version may break
# the interface); from 1.0 on an earlier minor version of the same major
# version is accepted.
refused=("$major.$((minor + 1))" "$((major + 1)).0")
if [ "$major" = 0 ] && [ "$minor" -gt 0 ]; then refused+=("0.$((minor - 1))"); fi
for requested in "${refused[@]}"; do
  if consumer_project "$work/by-cmake-$requested" "$requested"; then
    fail "find_package(ZembraEngine $requested) accepted $version"
  fi
done

# 2. pkg-config, with the flags exactly as the .pc file gives them
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
[ "$(pkg-config --modversion zembra-engine)" = "$version" ] || fail "pkg-config version"
libdir=$(pkg-config --variable=libdir zembra-engine)
# shellcheck disable=SC2046
for std in c99 c11; do
  cc -std=$std -pedantic -Wall -Wextra -Werror -o "$work/by-pkg-config-$std" \
    "$source/tests/install/consumer/consumer.c" $(pkg-config --cflags --libs zembra-engine) -Wl,-rpath,"$libdir"
  [ "$("$work/by-pkg-config-$std" "$example")" = "$expected_line" ] || fail "pkg-config consumer ($std) printed something else"
done
# The compiler's default language level: no -std.
# shellcheck disable=SC2046
c++ -Wall -Wextra -pedantic -Werror -o "$work/by-pkg-config-cpp" "$source/tests/install/consumer/consumer.cpp" \
  $(pkg-config --cflags --libs zembra-engine) -Wl,-rpath,"$libdir"
[ "$("$work/by-pkg-config-cpp" "$example")" = "$expected_line" ] || fail "pkg-config C++ consumer printed something else"
[ -f "$(pkg-config --variable=engine_library zembra-engine)" ] || fail "engine_library variable points nowhere"
[ -f "$(pkg-config --variable=baseline_library zembra-engine)" ] || fail "baseline_library variable points nowhere"

# 3. The examples of the documentation compile against the installed headers.
python3 "$source/tests/install/extract_examples.py" "$work/examples" "$source/README.md" "$source/docs/hosts.md"
for example_file in "$work"/examples/*; do
  case "$example_file" in
    *.c) compiler=(cc -std=c99) ;;
    *.cpp) compiler=(c++) ;;
  esac
  # shellcheck disable=SC2046
  "${compiler[@]}" -pedantic -Wall -Wextra -Werror -o "${example_file%.*}" "$example_file" \
    $(pkg-config --cflags --libs zembra-engine) -Wl,-rpath,"$libdir" || fail "$(basename "$example_file") does not compile"
done

echo "check_install: installed package used through find_package and pkg-config"
