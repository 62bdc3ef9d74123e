# cmake --install: the public headers, both engine libraries (AVX2 and
# baseline, side by side, where the helper looks for them), the host helper,
# the tools, and the package files for find_package(ZembraEngine) and
# pkg-config. Nothing else: no tests, no static cores.
include(CMakePackageConfigHelpers)

install(FILES
  ${PROJECT_SOURCE_DIR}/include/zembra_engine.h
  ${PROJECT_SOURCE_DIR}/include/zembra_host.h
  ${PROJECT_SOURCE_DIR}/include/zembra_host.hpp
  ${PROJECT_BINARY_DIR}/include/zembra_version.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

install(TARGETS zembra_engine_avx2 zembra_engine_baseline zembra_host
  EXPORT ZembraEngineTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(ZEMBRA_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/ZembraEngine)
install(EXPORT ZembraEngineTargets
  NAMESPACE ZembraEngine::
  DESTINATION ${ZEMBRA_CMAKE_PACKAGE_DIR})
configure_package_config_file(
  ${CMAKE_CURRENT_LIST_DIR}/ZembraEngineConfig.cmake.in
  ${PROJECT_BINARY_DIR}/ZembraEngineConfig.cmake
  INSTALL_DESTINATION ${ZEMBRA_CMAKE_PACKAGE_DIR})
# Which requested versions this one satisfies: while the major version is 0
# a new minor version may break the interface, so 0.x accepts requests for
# its own minor version alone (find_package(ZembraEngine 0.1) refuses 0.2.0);
# from 1.0 on any request for the same major version.
if(PROJECT_VERSION_MAJOR EQUAL 0)
  set(ZEMBRA_VERSION_COMPATIBILITY SameMinorVersion)
else()
  set(ZEMBRA_VERSION_COMPATIBILITY SameMajorVersion)
endif()
write_basic_package_version_file(
  ${PROJECT_BINARY_DIR}/ZembraEngineConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY ${ZEMBRA_VERSION_COMPATIBILITY})
install(FILES
  ${PROJECT_BINARY_DIR}/ZembraEngineConfig.cmake
  ${PROJECT_BINARY_DIR}/ZembraEngineConfigVersion.cmake
  DESTINATION ${ZEMBRA_CMAKE_PACKAGE_DIR})

# pkg-config: paths relative to the .pc file's own directory, so that an
# install made with --prefix (or moved afterwards) finds itself.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(ZEMBRA_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH _zembra_up "/zembra-prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/zembra-prefix")
  string(REGEX REPLACE "/$" "" _zembra_up "${_zembra_up}")
  set(ZEMBRA_PC_PREFIX "\${pcfiledir}/${_zembra_up}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(ZEMBRA_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
else()
  set(ZEMBRA_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(ZEMBRA_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
else()
  set(ZEMBRA_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
if(WIN32)
  set(ZEMBRA_PC_ENGINE_LIBRARY "\${prefix}/${CMAKE_INSTALL_BINDIR}/zembra_engine_avx2.dll")
  set(ZEMBRA_PC_BASELINE_LIBRARY "\${prefix}/${CMAKE_INSTALL_BINDIR}/zembra_engine_baseline.dll")
else()
  set(ZEMBRA_PC_ENGINE_LIBRARY "\${libdir}/libzembra_engine_avx2.so.${PROJECT_VERSION_MAJOR}")
  set(ZEMBRA_PC_BASELINE_LIBRARY "\${libdir}/libzembra_engine_baseline.so.${PROJECT_VERSION_MAJOR}")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/zembra-engine.pc.in ${PROJECT_BINARY_DIR}/zembra-engine.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/zembra-engine.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

if(ZEMBRA_BUILD_TOOLS)
  install(TARGETS zembra-dump zembra-corpus zembra-bench zembra-draw RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
