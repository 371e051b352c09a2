# Runs the viewer with --jobs 1 and with other numbers of jobs, and compares
# standard output, standard error (apart, and the two together as 2>&1
# gives them) and the exit status byte for byte.
#
#   -DVIEWER=...      the viewer
#   -DARGS=...        its arguments, separated by ^^; <made> stands for the
#                     file that MADE names
#   -DJOBS=...        the numbers of jobs to hold to --jobs 1, separated by ^^
#   -DMADE=...        optional: a file made in ACTUAL_DIR before the runs,
#                     REPEAT times the files that FROM names (separated by
#                     ^^) one after another, a large input of small ones
#   -DREPEAT=... -DFROM=...
#   -DPIECE_BYTES=... optional: the size of the pieces that a large input is
#                     cut into (EXCEPTIONLOG_VIEW_PIECE_BYTES), so that small
#                     inputs are cut too
#   -DSTDIN=...       optional: the file that standard input reads
#   -DEMULATOR=...    the command that runs target programs, or empty
#   -DWORKING_DIR=... -DACTUAL_DIR=...
# Every run has TZ=UTC.
string(REPLACE "^^" ";" args "${ARGS}")
string(REPLACE "^^" ";" jobs "${JOBS}")
string(REPLACE "^^" ";" emulator "${EMULATOR}")
file(REMOVE_RECURSE ${ACTUAL_DIR})
file(MAKE_DIRECTORY ${ACTUAL_DIR})
if(MADE)
  string(REPLACE "^^" ";" from "${FROM}")
  set(parts)
  foreach(i RANGE 1 ${REPEAT})
    list(APPEND parts ${from})
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -E cat ${parts} WORKING_DIRECTORY ${WORKING_DIR}
    OUTPUT_FILE ${ACTUAL_DIR}/${MADE} RESULT_VARIABLE made)
  if(made)
    message(FATAL_ERROR "cannot make ${MADE}")
  endif()
  list(TRANSFORM args REPLACE "<made>" "${ACTUAL_DIR}/${MADE}")
endif()
set(env ${CMAKE_COMMAND} -E env TZ=UTC)
if(PIECE_BYTES)
  list(APPEND env EXCEPTIONLOG_VIEW_PIECE_BYTES=${PIECE_BYTES})
endif()

set(input)
if(STDIN)
  set(input INPUT_FILE ${WORKING_DIR}/${STDIN})
endif()

# Runs with N jobs: N.out, N.err, N.both and the status in status_N.
function(run n)
  execute_process(COMMAND ${env} ${emulator} ${VIEWER} --jobs ${n} ${args} WORKING_DIRECTORY ${WORKING_DIR}
    ${input} OUTPUT_FILE ${ACTUAL_DIR}/${n}.out ERROR_FILE ${ACTUAL_DIR}/${n}.err RESULT_VARIABLE status)
  execute_process(COMMAND ${env} ${emulator} ${VIEWER} --jobs ${n} ${args} WORKING_DIRECTORY ${WORKING_DIR}
    ${input} OUTPUT_FILE ${ACTUAL_DIR}/${n}.both ERROR_FILE ${ACTUAL_DIR}/${n}.both RESULT_VARIABLE both_status)
  if(NOT status MATCHES "^[0-9]+$")
    message(FATAL_ERROR "--jobs ${n}: the viewer did not run: ${status}")
  endif()
  if(NOT status STREQUAL both_status)
    set(status "${status}, and ${both_status} with 2>&1")
  endif()
  set(status_${n} "${status}" PARENT_SCOPE)
endfunction()

run(1)
file(SIZE ${ACTUAL_DIR}/1.out out_size)
file(SIZE ${ACTUAL_DIR}/1.err err_size)
if(out_size EQUAL 0 AND err_size EQUAL 0)
  message(FATAL_ERROR "--jobs 1 printed nothing: two empty outputs prove nothing")
endif()
set(failures)
foreach(n IN LISTS jobs)
  run(${n})
  if(NOT status_${n} STREQUAL status_1)
    list(APPEND failures "--jobs ${n}: status ${status_${n}}, --jobs 1: ${status_1}")
  endif()
  foreach(stream out err both)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${ACTUAL_DIR}/1.${stream} ${ACTUAL_DIR}/${n}.${stream}
      RESULT_VARIABLE differ)
    if(differ)
      execute_process(COMMAND diff -u ${ACTUAL_DIR}/1.${stream} ${ACTUAL_DIR}/${n}.${stream} OUTPUT_VARIABLE diff)
      string(SUBSTRING "${diff}" 0 4000 diff)
      list(APPEND failures "--jobs ${n}: the ${stream} differs from --jobs 1's:\n${diff}")
    endif()
  endforeach()
endforeach()
if(failures)
  string(REPLACE ";" "\n" report "${failures}")
  message(FATAL_ERROR "${report}")
endif()
