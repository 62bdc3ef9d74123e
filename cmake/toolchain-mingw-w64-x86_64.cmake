# Cross build of the 64-bit Windows DLL with Debian's mingw-w64 compilers.
#
#   cmake -S . -B build-windows -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64-x86_64.cmake
#
# The -posix compilers (package g++-mingw-w64-x86-64) are used because
# GoogleTest needs std::thread and std::mutex, which the -win32 thread model
# lacks. Everything links with -static: the C++ runtime, libgcc and the
# threads library go into each binary, so the DLL and the test programs
# depend on nothing but the system's own DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZEMBRA_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZEMBRA_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZEMBRA_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ZEMBRA_MINGW_TRIPLET}-windres)

# Headers and libraries come from the mingw sysroot only; the host's
# /usr/include must never be searched (its C library headers would win).
# The one host header directory the engine needs, fast_float, is exposed on
# its own by cmake/ZembraWindows.cmake.
set(CMAKE_FIND_ROOT_PATH /usr/${ZEMBRA_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Only -static drops the libwinpthread-1.dll import that the -posix runtime
# brings in; -static-libgcc -static-libstdc++ alone leave it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
