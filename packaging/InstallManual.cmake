# Installs the manual page: its "${prefix}" replaced with the prefix it is installed under, then
# compressed as man reads it. Set by the install rule: manual_page (the page as built),
# manual_gzip and manual_destination (relative to the prefix).
file(READ "${manual_page}" page)
string(REPLACE "\${prefix}" "${CMAKE_INSTALL_PREFIX}" page "${page}")
# A folder of its own for each installation, since two may run from one build tree at once.
string(RANDOM LENGTH 16 staging)
set(staging "${manual_page}.install-${staging}")
file(WRITE "${staging}/measdemo.1" "${page}")
execute_process(COMMAND "${manual_gzip}" -9n "${staging}/measdemo.1" COMMAND_ERROR_IS_FATAL ANY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${manual_destination}" TYPE FILE
     FILES "${staging}/measdemo.1.gz")
file(REMOVE_RECURSE "${staging}")
