# Installation beyond the executables, and the Debian package.
#
# Everything is installed at places relative to the prefix, so that the program's companions stay
# where the program looks for them (relative to its own executable) under any prefix: the one of
# `cmake --install --prefix`, and /usr in the package.

# The page, in the build that makes it.
if(TARGET measdemo_page)
  install(FILES ${CMAKE_BINARY_DIR}/web/measdemo.html ${CMAKE_BINARY_DIR}/web/index.html
                ${CMAKE_BINARY_DIR}/web/index.js ${CMAKE_BINARY_DIR}/web/index.wasm
          DESTINATION ${CMAKE_INSTALL_DATADIR}/measdemo/web)
endif()

# The manual page, the desktop entry with its icon, the AppStream metadata, the documents and the
# package belong to the native program with its window; a sanitizer or fuzzing build is not for
# installing.
set(MEASDEMO_PACKAGING OFF)
if(NOT MEASDEMO_PROGRAM OR NOT MEASDEMO_WINDOW OR CMAKE_CROSSCOMPILING OR MEASDEMO_SANITIZE
   OR MEASDEMO_FUZZ)
  return()
endif()
# The manual page is made from the program's help by help2man, the icon from its screen by
# ImageMagick, and the release is read from the Debian changelog by dpkg-parsechangelog; CPack
# finds the dependencies with dpkg-shlibdeps, on the files that file(1) names ELF objects.
include(${CMAKE_CURRENT_LIST_DIR}/Tools.cmake)
measdemo_find_tools(measdemo_packaging_missing
                    help2man convert dpkg-parsechangelog dpkg-shlibdeps file)
if(measdemo_packaging_missing)
  message(STATUS "Manual page, desktop entry and package: off (missing: "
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

# One binary package, measdemo_VERSION_ARCH.deb, for the prefix /usr. Its version is the program's
# own; its dependencies are those that dpkg-shlibdeps finds for the dynamically linked twin and
# the window module.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME measdemo)
set(CPACK_PACKAGE_CONTACT "${MEASDEMO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "teaching demonstration on the statistics of measurement")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${PROJECT_SOURCE_DIR}/packaging/description.txt)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${MEASDEMO_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
