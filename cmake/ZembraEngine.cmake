# The engine: a static core per variant and a shared library per variant
# that exports zembra_engine_v2 alone.
#   - AVX2 (zembra_core_avx2, zembra_engine_avx2): every fast decoder;
#   - baseline (zembra_core_baseline, zembra_engine_baseline): the
#     general readers alone and the byte searches with SSE2, for plain x86-64.
#     It runs on any x86-64 processor, and it is the reference the tests
#     and the differential fuzzer hold the AVX2 library against.
file(GLOB_RECURSE ZEMBRA_CORE_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*.cpp)
list(FILTER ZEMBRA_CORE_SOURCES EXCLUDE REGEX "engine_export\\.cpp$")

function(zembra_engine_arch_flags out avx2_build)
  if(avx2_build)
    set(${out} ${ZEMBRA_AVX2_ARCH_FLAGS} PARENT_SCOPE)
  else()
    set(${out} ${ZEMBRA_BASELINE_ARCH_FLAGS} PARENT_SCOPE)
  endif()
endfunction()

function(zembra_add_engine_core name avx2_build)
  set(sources ${ZEMBRA_CORE_SOURCES})
  if(NOT avx2_build)
    # The vector decoders (*_avx2.cpp) belong to the AVX2 core alone: the
    # other core's seam headers declare stand-ins that decline.
    list(FILTER sources EXCLUDE REGEX "_avx2\\.cpp$")
  endif()
  zembra_engine_arch_flags(arch ${avx2_build})
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/include)
  target_compile_definitions(${name} PRIVATE ZEMBRA_AVX2_BUILD=${avx2_build} ZEMBRA_BUILDING_ENGINE)
  target_compile_options(${name} PRIVATE ${arch} ${ZEMBRA_WARNING_FLAGS} -fno-exceptions -fno-rtti)
  target_link_libraries(${name} PRIVATE FastFloat::fast_float)
  set_target_properties(${name} PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
endfunction()

function(zembra_add_engine_library name core avx2_build)
  zembra_engine_arch_flags(arch ${avx2_build})
  add_library(${name} SHARED ${PROJECT_SOURCE_DIR}/src/driver/engine_export.cpp)
  target_compile_definitions(${name} PRIVATE ZEMBRA_AVX2_BUILD=${avx2_build} ZEMBRA_BUILDING_ENGINE)
  target_compile_options(${name} PRIVATE ${arch} ${ZEMBRA_WARNING_FLAGS} -fno-exceptions -fno-rtti)
  target_link_libraries(${name} PRIVATE ${core})
  set_target_properties(${name} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  if(WIN32)
    # zembra_engine_avx2.dll (zembra_engine_baseline.dll), without the "lib"
    # prefix mingw would add. The
    # module-definition file is the last word on what the DLL exports; the
    # runtime is linked in statically (see the toolchain file).
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/engine_exports.def)
    set_target_properties(${name} PROPERTIES PREFIX "")
    target_link_options(${name} PRIVATE
      -Wl,--exclude-libs,ALL
      -Wl,--no-undefined)
  else()
    # The version script is the last word on what the library exports. The
    # file carries the version, its SONAME the major version.
    set_target_properties(${name} PROPERTIES
      LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/engine_exports.map
      VERSION ${PROJECT_VERSION}
      SOVERSION ${PROJECT_VERSION_MAJOR})
    target_link_options(${name} PRIVATE
      -Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/engine_exports.map
      -Wl,--exclude-libs,ALL)
    if(NOT ZEMBRA_SANITIZER_RUNTIME_FROM_HOST)
      target_link_options(${name} PRIVATE -Wl,--no-undefined)
    endif()
  endif()
endfunction()

# The WebAssembly build has no shared libraries and no AVX2: the baseline
# core alone with its export, which cmake/ZembraWasm.cmake links into its
# module.
if(EMSCRIPTEN)
  zembra_add_engine_core(zembra_core_baseline 0)
  target_sources(zembra_core_baseline PRIVATE ${PROJECT_SOURCE_DIR}/src/driver/engine_export.cpp)
  set_target_properties(zembra_core_baseline PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  return()
endif()

zembra_add_engine_core(zembra_core_avx2 1)
zembra_add_engine_library(zembra_engine_avx2 zembra_core_avx2 1)
zembra_add_engine_core(zembra_core_baseline 0)
zembra_add_engine_library(zembra_engine_baseline zembra_core_baseline 0)
foreach(variant avx2 baseline)
  add_library(ZembraEngine::engine_${variant} ALIAS zembra_engine_${variant})
  set_target_properties(zembra_engine_${variant} PROPERTIES EXPORT_NAME engine_${variant})
  target_include_directories(zembra_engine_${variant} INTERFACE
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
endforeach()
