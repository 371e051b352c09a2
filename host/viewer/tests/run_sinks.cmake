# Runs `exceptionlog-view --json FILES` into the selection and the sinks
# (sinks_over_json_lines ARGS) and compares what they print, byte for byte
# (into a file: a variable would lose the CR of CSV's CR LF), with the
# expected file; the sinks must exit 0.
#
#   -DVIEWER=... -DSINKS=...  the two programs
#   -DEMULATOR=...            the command that runs target programs, or empty
#   -DFILES=... -DARGS=...    the viewer's files and the sinks' options, ^^ between
#   -DWORKING_DIR=...         where both run
#   -DOUT=...                 the output expected
#   -DACTUAL=...              where what they printed is kept for a look

string(REPLACE "^^" ";" files "${FILES}")
string(REPLACE "^^" ";" args "${ARGS}")
string(REPLACE "^^" ";" emulator "${EMULATOR}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${emulator} ${VIEWER} --json ${files}
  COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${emulator} ${SINKS} ${args}
  WORKING_DIRECTORY ${WORKING_DIR}
  OUTPUT_FILE ${ACTUAL} ERROR_VARIABLE err RESULTS_VARIABLE statuses)
list(GET statuses 1 status)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "sinks_over_json_lines ${args} exited ${status}: ${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${ACTUAL} RESULT_VARIABLE differ)
if(differ)
  execute_process(COMMAND diff -u ${OUT} ${ACTUAL} OUTPUT_VARIABLE diff)
  message("${diff}")
  message(FATAL_ERROR "the output of sinks_over_json_lines ${args} differs from ${OUT}")
endif()
