"""The package's version: the project's, which CMakeLists.txt's project(VERSION)
states. A test (version_python_package) fails when the two differ."""

__version__ = "0.2.0"
