# Installation beyond the executables.
#
# Everything is installed at places relative to the prefix, so that the program's companions stay
# where the program looks for them (relative to its own executable) under any prefix: the one of
# `cmake --install --prefix`.

# The page, in the build that makes it.
if(TARGET measdemo_page)
  install(FILES ${CMAKE_BINARY_DIR}/web/measdemo.html ${CMAKE_BINARY_DIR}/web/index.html
                ${CMAKE_BINARY_DIR}/web/index.js ${CMAKE_BINARY_DIR}/web/index.wasm
          DESTINATION ${CMAKE_INSTALL_DATADIR}/measdemo/web)
endif()

# The manual page belongs to the native program with its window; a sanitizer or fuzzing build
# is not for installing.
set(MEASDEMO_PACKAGING OFF)
if(NOT MEASDEMO_PROGRAM OR NOT MEASDEMO_WINDOW OR CMAKE_CROSSCOMPILING OR MEASDEMO_SANITIZE
   OR MEASDEMO_FUZZ)
  return()
endif()
# The manual page is made from the program's help by help2man, dated by the release that
# dpkg-parsechangelog reads from the Debian changelog.
include(${CMAKE_CURRENT_LIST_DIR}/Tools.cmake)
measdemo_find_tools(measdemo_packaging_missing
                    help2man dpkg-parsechangelog)
if(measdemo_packaging_missing)
  message(STATUS "Manual page: off (missing: "
                 "${measdemo_packaging_missing}; `tools/install-deps.sh deb` installs them)")
  return()
endif()
set(MEASDEMO_PACKAGING ON)

add_subdirectory(packaging)
