# measdemo_find_tools(MISSING TOOL...): finds each program TOOL as the cache variable
# MEASDEMO_TOOL_<TOOL>, and sets MISSING to the names of those not found, joined by ", " (empty
# when all are there), for a message that says what to install.
function(measdemo_find_tools missing)
  set(not_found)
  foreach(tool ${ARGN})
    find_program(MEASDEMO_TOOL_${tool} ${tool})
    if(NOT MEASDEMO_TOOL_${tool})
      list(APPEND not_found ${tool})
    endif()
  endforeach()
  list(JOIN not_found ", " not_found)
  set(${missing} "${not_found}" PARENT_SCOPE)
endfunction()
