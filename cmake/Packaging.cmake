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

# The manual page, the desktop entry with its icon, the AppStream metadata and the documents
# belong to the native program with its window; a sanitizer or fuzzing build is not for
# installing.
set(MEASDEMO_PACKAGING OFF)
if(NOT MEASDEMO_PROGRAM OR NOT MEASDEMO_WINDOW OR CMAKE_CROSSCOMPILING OR MEASDEMO_SANITIZE
   OR MEASDEMO_FUZZ)
  return()
endif()
# The manual page is made from the program's help by help2man, the icon from its screen by
# ImageMagick, and the release is read from the Debian changelog by dpkg-parsechangelog.
include(${CMAKE_CURRENT_LIST_DIR}/Tools.cmake)
measdemo_find_tools(measdemo_packaging_missing
                    help2man convert dpkg-parsechangelog)
if(measdemo_packaging_missing)
  message(STATUS "Manual page and desktop entry: off (missing: "
                 "${measdemo_packaging_missing}; `tools/install-deps.sh deb` installs them)")
  return()
endif()
set(MEASDEMO_PACKAGING ON)

# Where the project lives: the home page that the package and the AppStream metadata name (the
# metadata's screenshot is screen.png there), and the AppStream id, the reverse of its domain.
set(MEASDEMO_HOMEPAGE "https://measdemo.example.org" CACHE STRING
    "The home page that the package and the AppStream metadata name, with screen.png")
set(MEASDEMO_APPSTREAM_ID "org.example.measdemo" CACHE STRING
    "The AppStream component id: the reverse of the home page's domain")
add_subdirectory(packaging)
