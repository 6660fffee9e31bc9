# Installation beyond the executables. Everything is installed at places relative to the prefix,
# so that the program's companions stay where the program looks for them (relative to its own
# executable) under any prefix.

# The page, in the build that makes it.
if(TARGET measdemo_page)
  install(FILES ${CMAKE_BINARY_DIR}/web/measdemo.html ${CMAKE_BINARY_DIR}/web/index.html
                ${CMAKE_BINARY_DIR}/web/index.js ${CMAKE_BINARY_DIR}/web/index.wasm
          DESTINATION ${CMAKE_INSTALL_DATADIR}/measdemo/web)
endif()
