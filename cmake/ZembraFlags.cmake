# Target processors. The AVX2 library: Haswell-class x86-64 with AVX2 and
# the bit-manipulation sets that come with it. Everything else that ships
# (the baseline library, the host helper, the tools): plain x86-64, whose
# only vector set is SSE2, so that it runs on any x86-64 processor and the
# helper can choose the library before any AVX2 instruction runs. The
# explicit -march also overrides a -march=native a build may carry in its
# CMAKE_CXX_FLAGS.
set(ZEMBRA_AVX2_ARCH_FLAGS -mavx2 -mbmi -mbmi2 -mlzcnt -mpopcnt -mfma)
set(ZEMBRA_BASELINE_ARCH_FLAGS -march=x86-64 -mtune=generic)
if(EMSCRIPTEN)
  # The WebAssembly build has the baseline core alone. Its SSE2 searches
  # compile to WebAssembly SIMD (128-bit, which every current browser and
  # Node.js runs); they measured faster than plain byte loops there.
  set(ZEMBRA_BASELINE_ARCH_FLAGS -msimd128 -msse2)
endif()

# Our own code treats warnings as errors, so narrowing between the 64-bit
# counters and the 32-bit record fields is always written out on purpose.
# Inside someone else's build (a subproject) warnings stay warnings: their
# compiler may know warnings ours does not.
set(ZEMBRA_WARNING_FLAGS -Wall -Wextra -Wconversion -Wshadow)
if(PROJECT_IS_TOP_LEVEL)
  list(APPEND ZEMBRA_WARNING_FLAGS -Werror)
endif()

if(ZEMBRA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# The fuzz build instruments everything it compiles for libFuzzer's coverage
# and for the sanitizers, so that the engine libraries the fuzz targets load
# report every fault. libFuzzer comes with clang alone.
if(ZEMBRA_BUILD_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ZEMBRA_BUILD_FUZZERS needs clang: configure with CMAKE_CXX_COMPILER=clang++ CMAKE_C_COMPILER=clang")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer -g)
  # The warning gate is the main build's compiler; clang's extra diagnostics
  # are shown here but must not stop a fuzzing run.
  list(REMOVE_ITEM ZEMBRA_WARNING_FLAGS -Werror)
  add_link_options(-fsanitize=address,undefined)
endif()

# The coverage build (scripts/coverage.sh) instruments everything it
# compiles with clang's source-based coverage: the engine cores, the
# libraries made of them and every program that links a core statically or
# inlines its headers, so that each function's counters are the same
# wherever it is compiled. Each instrumented library carries its own copy
# of the profile runtime, which allocates and writes files: the checks on
# the libraries' symbols and instructions do not apply to these libraries.
if(ZEMBRA_COVERAGE)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ZEMBRA_COVERAGE needs clang: configure with CMAKE_CXX_COMPILER=clang++ CMAKE_C_COMPILER=clang")
  endif()
  if(ZEMBRA_BUILD_FUZZERS OR ZEMBRA_SANITIZE)
    message(FATAL_ERROR "ZEMBRA_COVERAGE is a build of its own: not with ZEMBRA_BUILD_FUZZERS or ZEMBRA_SANITIZE")
  endif()
  # Atomic counter updates: several tests parse on many threads at once,
  # and a lost update would make llvm-cov derive counts (a region's count
  # is often its parent's minus its siblings') that are off by one, showing
  # code as run that never ran.
  add_compile_options(-fprofile-instr-generate -fcoverage-mapping -fprofile-update=atomic)
  add_link_options(-fprofile-instr-generate)
  # As in the fuzz build, the warning gate is the main build's compiler.
  list(REMOVE_ITEM ZEMBRA_WARNING_FLAGS -Werror)
endif()

# With clang the sanitizer runtimes live in the executable, not in a shared
# library's dependencies, so an instrumented engine library has undefined
# runtime symbols until the host process provides them.
set(ZEMBRA_SANITIZER_RUNTIME_FROM_HOST OFF)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND (ZEMBRA_SANITIZE OR ZEMBRA_BUILD_FUZZERS))
  set(ZEMBRA_SANITIZER_RUNTIME_FROM_HOST ON)
endif()
