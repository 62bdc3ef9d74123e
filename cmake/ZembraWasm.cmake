# The WebAssembly build, configured with Emscripten (emcmake cmake): one
# module holding the baseline engine core, the host helper (sizing, defaults,
# owned results), zembra-dump's JSON writer and zembra-draw's picture code;
# the JavaScript package around it (bindings/js), put together in the build
# tree ready for npm pack; and the page (web/) with a copy of the package.
#
#   emcmake cmake -S . -B build-wasm -G Ninja && cmake --build build-wasm
#
# No AVX2 here: the core is the baseline one, whose SSE2 searches Emscripten
# compiles to WebAssembly SIMD.

# Emscripten's own compilers run JavaScript helpers (acorn, ...) that
# Debian installs in its module folder, which Node.js does not search unless
# told: every link runs with NODE_PATH pointing there.
if(EXISTS /usr/share/nodejs/acorn)
  set(ZEMBRA_EMSCRIPTEN_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
  set(CMAKE_C_LINKER_LAUNCHER ${ZEMBRA_EMSCRIPTEN_LAUNCHER})
  set(CMAKE_CXX_LINKER_LAUNCHER ${ZEMBRA_EMSCRIPTEN_LAUNCHER})
endif()

# Header-only libraries from Debian's packages: fast_float (the engine's
# decimal conversion) and fmt (the shortest digits of the JSON's numbers,
# which this build's C++ library cannot write). Only their own folders are
# put on the include path: the rest of the machine's /usr/include belongs to
# the native C library.
set(ZEMBRA_WASM_INCLUDE ${PROJECT_BINARY_DIR}/header_only_include)
foreach(header fast_float/fast_float.h fmt/format.h)
  get_filename_component(folder ${header} DIRECTORY)
  string(MAKE_C_IDENTIFIER ${folder} variable)
  find_path(ZEMBRA_${variable}_INCLUDE ${header} PATHS /usr/include /usr/local/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  file(COPY ${ZEMBRA_${variable}_INCLUDE}/${folder} DESTINATION ${ZEMBRA_WASM_INCLUDE})
endforeach()
add_library(FastFloat::fast_float INTERFACE IMPORTED)
target_include_directories(FastFloat::fast_float INTERFACE ${ZEMBRA_WASM_INCLUDE})

include(cmake/ZembraFlags.cmake)
include(cmake/ZembraEngine.cmake)
add_subdirectory(host)
target_include_directories(zembra_json_objects SYSTEM PRIVATE ${ZEMBRA_WASM_INCLUDE})
add_subdirectory(tools)
add_subdirectory(bindings/js)
