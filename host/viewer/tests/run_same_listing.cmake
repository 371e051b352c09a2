# Runs two commands that must print the same listing and compares their
# standard output byte for byte: the shell stand-in's show command and the
# viewer on the same log, or the viewer on an input and on its own --json
# output of that input.
#
#   -DFIRST=...      the command whose output is the reference, its words
#                    separated by ^^
#   -DPRODUCER=...   a command whose standard output the second reads on
#                    its standard input, or empty
#   -DSECOND=...     the command that must print the same
#   -DEMULATOR=...   the command that runs target programs, or empty
#   -DWORKING_DIR=...
#   -DACTUAL_DIR=... where both outputs are kept for a look
# Every command runs with TZ=UTC. Neither may fail with status 2, and the
# reference must print something: two empty outputs prove nothing.
string(REPLACE "^^" ";" first "${FIRST}")
string(REPLACE "^^" ";" producer "${PRODUCER}")
string(REPLACE "^^" ";" second "${SECOND}")
string(REPLACE "^^" ";" emulator "${EMULATOR}")
set(env ${CMAKE_COMMAND} -E env TZ=UTC ${emulator})

execute_process(COMMAND ${env} ${first} WORKING_DIRECTORY ${WORKING_DIR}
  OUTPUT_VARIABLE first_out ERROR_VARIABLE first_err RESULT_VARIABLE first_status)
if(producer)
  execute_process(COMMAND ${env} ${producer} COMMAND ${env} ${second} WORKING_DIRECTORY ${WORKING_DIR}
    OUTPUT_VARIABLE second_out ERROR_VARIABLE second_err RESULTS_VARIABLE statuses)
  list(GET statuses 0 producer_status)
  list(GET statuses 1 second_status)
else()
  set(producer_status 0)
  execute_process(COMMAND ${env} ${second} WORKING_DIRECTORY ${WORKING_DIR}
    OUTPUT_VARIABLE second_out ERROR_VARIABLE second_err RESULT_VARIABLE second_status)
endif()

file(MAKE_DIRECTORY ${ACTUAL_DIR})
file(WRITE ${ACTUAL_DIR}/first.out "${first_out}")
file(WRITE ${ACTUAL_DIR}/second.out "${second_out}")

set(failures)
foreach(run first producer second)
  if(NOT "${${run}_status}" MATCHES "^[01]$")
    list(APPEND failures "the ${run} command ended with status ${${run}_status}")
  endif()
endforeach()
if(first_out STREQUAL "")
  list(APPEND failures "the first command printed nothing")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${ACTUAL_DIR}/first.out ${ACTUAL_DIR}/second.out
  RESULT_VARIABLE differ)
if(differ)
  execute_process(COMMAND diff -u ${ACTUAL_DIR}/first.out ${ACTUAL_DIR}/second.out OUTPUT_VARIABLE diff)
  list(APPEND failures "the listings differ:\n${diff}")
endif()
if(failures)
  string(REPLACE ";" "\n" report "${failures}")
  message("${report}\nfirst's standard error:\n${first_err}\nsecond's standard error:\n${second_err}")
  message(FATAL_ERROR "the listings are not the same")
endif()
