# The Python package's version (python/zembra/_version.py, which pip reads
# from the source tree and so cannot be generated) must be the project's.
#   cmake -DVERSION=X.Y.Z -DFILE=.../_version.py -P check_python_version.cmake
file(STRINGS "${FILE}" line REGEX "^__version__ = ")
if(NOT line MATCHES "^__version__ = \"([^\"]*)\"$")
  message(FATAL_ERROR "${FILE}: no line __version__ = \"X.Y.Z\"")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  message(FATAL_ERROR "${FILE} says ${CMAKE_MATCH_1}, project(VERSION) in CMakeLists.txt says ${VERSION}: "
                      "write ${VERSION} there")
endif()
message(STATUS "python package version ${VERSION}")
