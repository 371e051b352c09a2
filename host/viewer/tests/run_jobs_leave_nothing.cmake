# Runs the viewer with --jobs 4 over many inputs with TMPDIR at TEMP_DIR, in
# each of the ways that a listing ends, and fails where anything is left in
# TEMP_DIR afterwards.
#   -DVIEWER=... -DEMULATOR=... -DWORKING_DIR=... -DTEMP_DIR=...
string(REPLACE "^^" ";" emulator "${EMULATOR}")
file(REMOVE_RECURSE ${TEMP_DIR})
file(MAKE_DIRECTORY ${TEMP_DIR})
set(env ${CMAKE_COMMAND} -E env TZ=UTC TMPDIR=${TEMP_DIR})
set(records)
foreach(i RANGE 1 300)
  list(APPEND records log_record.bin)
endforeach()
set(view ${env} ${emulator} ${VIEWER} --jobs 4 --type log ${records})

set(failures)
# Each way: a name, and the status that it must end with.
function(check what expected)
  file(GLOB left ${TEMP_DIR}/*)
  if(left)
    list(APPEND failures "${what}: left ${left}")
  endif()
  if(NOT "${status}" MATCHES "${expected}")
    list(APPEND failures "${what}: status ${status}, not ${expected}")
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

execute_process(COMMAND ${view} WORKING_DIRECTORY ${WORKING_DIR} OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE status)
check("read through" "^0$")
execute_process(COMMAND ${view} WORKING_DIRECTORY ${WORKING_DIR} OUTPUT_FILE /dev/full ERROR_QUIET
  RESULT_VARIABLE status)
check("a full disk" "^2$")
execute_process(COMMAND ${view} COMMAND head -c 1 WORKING_DIRECTORY ${WORKING_DIR} OUTPUT_QUIET ERROR_QUIET
  RESULTS_VARIABLE statuses)
list(GET statuses 0 status)
# (cmake -E env answers 1 for a program that a signal ended)
check("a pipe whose reader has gone" "^[12]$|141|[Pp]ipe")
execute_process(COMMAND ${env} ${emulator} ${VIEWER} --jobs 4 log_record.json log_record.bin entries.jsonl
  WORKING_DIRECTORY ${WORKING_DIR} OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE status)
check("a usage error in an input" "^2$")
if(failures)
  string(REPLACE ";" "\n" report "${failures}")
  message(FATAL_ERROR "${report}")
endif()
