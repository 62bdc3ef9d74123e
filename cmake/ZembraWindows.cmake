# Pieces of the Windows cross build (cmake/toolchain-mingw-w64-x86_64.cmake)
# that the host build gets from find_package: the fast_float headers,
# GoogleTest built from source with the cross compiler, and Wine to run the
# test programs.

# fast_float is header-only and the same for every target, but the host's
# /usr/include must stay off the cross compiler's path. A directory in the
# build tree holds a link to the fast_float directory alone.
set(ZEMBRA_FAST_FLOAT_DIR /usr/include/fast_float CACHE PATH "Directory of the fast_float headers")
if(NOT EXISTS "${ZEMBRA_FAST_FLOAT_DIR}/fast_float.h")
  message(FATAL_ERROR "fast_float headers not found in ${ZEMBRA_FAST_FLOAT_DIR} (Debian package libfast-float-dev)")
endif()
set(_zembra_cross_include "${CMAKE_BINARY_DIR}/cross-include")
file(MAKE_DIRECTORY "${_zembra_cross_include}")
file(CREATE_LINK "${ZEMBRA_FAST_FLOAT_DIR}" "${_zembra_cross_include}/fast_float" SYMBOLIC)
add_library(FastFloat::fast_float INTERFACE IMPORTED)
set_target_properties(FastFloat::fast_float PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${_zembra_cross_include}")

# The Windows tools that the tests use on the host side.
find_program(ZEMBRA_MINGW_OBJDUMP NAMES ${ZEMBRA_MINGW_TRIPLET}-objdump x86_64-w64-mingw32-objdump REQUIRED)

# Test programs run under Wine, headless, in a prefix of this build tree's
# own, so that build trees never share (or corrupt) one another's prefix.
# wine-env.sh holds the environment, wine-run runs one program with it.
set(ZEMBRA_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH "Wine prefix for running the Windows test programs")
find_program(ZEMBRA_WINE wine)
find_program(ZEMBRA_WINESERVER wineserver)
if(NOT ZEMBRA_WINE OR NOT ZEMBRA_WINESERVER)
  message(WARNING "wine not found: the Windows programs build, but ctest cannot run them (bash scripts/install-windows-deps.sh)")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-env.sh.in ${CMAKE_BINARY_DIR}/wine-env.sh @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
endif()

if(ZEMBRA_SANITIZE)
  message(FATAL_ERROR "ZEMBRA_SANITIZE: mingw-w64 has no AddressSanitizer; run the sanitizer build on Linux")
endif()

# GoogleTest from the Debian source package, built by the cross compiler.
function(zembra_add_cross_googletest)
  set(ZEMBRA_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources to build for Windows")
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${ZEMBRA_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endfunction()
