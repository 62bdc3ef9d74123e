# The Python package in python/zembra: pure Python over the host helper and
# the engine library, so nothing here is compiled.
#
# cmake --install places it when ZEMBRA_INSTALL_PYTHON is on (or, whatever the
# option, with --component python), in ZEMBRA_PYTHON_INSTALL_DIR, together with
# a generated _install_config.py that tells the package where the libraries
# were installed.
#
# ctest runs its tests with ZEMBRA_PYTHON when that interpreter has NumPy,
# pandas and pytest (Debian's python3-numpy, python3-pandas, python3-pytest).
set(ZEMBRA_PYTHON "/usr/bin/python3" CACHE FILEPATH "Python interpreter for the Python package's tests")

if(ZEMBRA_INSTALL)
  option(ZEMBRA_INSTALL_PYTHON "cmake --install also installs the Python package" OFF)
  # Debian's directory for packages of /usr; under /usr/local, Debian's
  # Python looks in lib/python3.X/dist-packages instead.
  set(ZEMBRA_PYTHON_INSTALL_DIR "lib/python3/dist-packages" CACHE STRING
      "Where cmake --install puts the Python package (relative to the prefix, or absolute)")
  if(ZEMBRA_INSTALL_PYTHON)
    set(_zembra_python_exclude "")
  else()
    set(_zembra_python_exclude EXCLUDE_FROM_ALL)
  endif()
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/python/zembra
    DESTINATION ${ZEMBRA_PYTHON_INSTALL_DIR}
    COMPONENT python ${_zembra_python_exclude}
    FILES_MATCHING PATTERN "*.py" PATTERN "__pycache__" EXCLUDE PATTERN "_install_config.py" EXCLUDE)
  # The library directory relative to the package, so that an install made
  # with --prefix, or moved afterwards, still finds its libraries (with an
  # absolute directory, the configured prefix's library directory).
  if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${ZEMBRA_PYTHON_INSTALL_DIR}")
    set(_zembra_libdir "${CMAKE_INSTALL_FULL_LIBDIR}")
    set(ZEMBRA_PYTHON_LIBRARY_DIR "\"${_zembra_libdir}\"")
  else()
    file(RELATIVE_PATH _zembra_libdir "/zembra-prefix/${ZEMBRA_PYTHON_INSTALL_DIR}/zembra"
         "/zembra-prefix/${CMAKE_INSTALL_LIBDIR}")
    set(ZEMBRA_PYTHON_LIBRARY_DIR "_os.path.join(_os.path.dirname(_os.path.abspath(__file__)), \"${_zembra_libdir}\")")
  endif()
  configure_file(${CMAKE_CURRENT_LIST_DIR}/zembra_install_config.py.in
                 ${PROJECT_BINARY_DIR}/python/_install_config.py @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/python/_install_config.py
    DESTINATION ${ZEMBRA_PYTHON_INSTALL_DIR}/zembra
    COMPONENT python ${_zembra_python_exclude})
endif()

if(ZEMBRA_BUILD_TESTS)
  add_test(NAME version_python_package
    COMMAND ${CMAKE_COMMAND} -DVERSION=${PROJECT_VERSION} -DFILE=${PROJECT_SOURCE_DIR}/python/zembra/_version.py
            -P ${PROJECT_SOURCE_DIR}/tests/check_python_version.cmake)

  set(_zembra_python_skip "")
  if(CMAKE_CROSSCOMPILING)
    set(_zembra_python_skip "a cross build's libraries do not load here")
  elseif(ZEMBRA_SANITIZE OR ZEMBRA_BUILD_FUZZERS)
    set(_zembra_python_skip "instrumented libraries do not load into an uninstrumented Python")
  else()
    execute_process(COMMAND ${ZEMBRA_PYTHON} -c "import numpy, pandas, pytest"
                    RESULT_VARIABLE _zembra_python_found OUTPUT_QUIET ERROR_QUIET)
    if(NOT _zembra_python_found EQUAL 0)
      set(_zembra_python_skip "${ZEMBRA_PYTHON} lacks numpy, pandas or pytest (Debian: python3-numpy python3-pandas python3-pytest)")
    endif()
  endif()
  if(_zembra_python_skip)
    message(STATUS "Python package tests left out: ${_zembra_python_skip}")
  else()
    # Three entries, so that ctest -j runs the slow two beside the rest.
    set(_zembra_pytest ${ZEMBRA_PYTHON} -m pytest -q -p no:cacheprovider)
    set(_zembra_tests ${PROJECT_SOURCE_DIR}/python/tests)
    add_test(NAME python_package COMMAND ${_zembra_pytest} ${_zembra_tests}
             --ignore=${_zembra_tests}/test_dask.py --ignore=${_zembra_tests}/test_install.py)
    add_test(NAME python_dask COMMAND ${_zembra_pytest} ${_zembra_tests}/test_dask.py)
    add_test(NAME python_install COMMAND ${_zembra_pytest} ${_zembra_tests}/test_install.py)
    set_tests_properties(python_package python_dask python_install PROPERTIES
      ENVIRONMENT "ZEMBRA_BUILD_DIR=${PROJECT_BINARY_DIR};ZEMBRA_LIBRARY=$<TARGET_SONAME_FILE:zembra_engine_avx2>;ZEMBRA_LAYOUT_TABLE=$<TARGET_FILE:zembra_layout_table>"
      TIMEOUT 600)
  endif()
endif()
