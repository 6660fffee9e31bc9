# The WebAssembly build (configured through emcmake with the wasm preset). Its tests run under
# node, and GoogleTest is built here from Debian's sources, since no prebuilt one fits the target.

# Node runs a test's generated .js, which loads the .wasm beside it from the file system; node's
# own fetch cannot read a plain path.
find_program(MEASDEMO_NODE node REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${MEASDEMO_NODE} --no-experimental-fetch)

# What every test executable links: a heap that grows as the tests need, and a runtime that ends
# with main, so that output is flushed and the exit code is main's.
add_library(measdemo_test_runtime INTERFACE)
target_link_options(measdemo_test_runtime INTERFACE -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)

if(MEASDEMO_TESTS)
  set(MEASDEMO_GOOGLETEST_SOURCE /usr/src/googletest
      CACHE PATH "GoogleTest's sources (Debian package googletest)")
  if(NOT EXISTS ${MEASDEMO_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest's sources are missing: install the Debian package googletest")
  endif()
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${MEASDEMO_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()
