# Runs a host program once, as a process, and compares what it did with what
# is expected: its exit status, its standard error, and its standard output,
# byte for byte or, for --json, as JSON values parsed back line by line. The
# one runner of the shell stand-in's and the viewer's cases
# (cmake/ProgramCase.cmake).
#
#   -DPROGRAM=...       the program
#   -DEMULATOR=...      the command that runs target programs, or empty
#   -DARGS=...          its arguments, separated by ^^
#   -DRUN_ENV=...       VAR=value settings of its environment, separated by ^^
#   -DWORKING_DIR=...   where it runs (so that messages name files as the
#                       command line gives them)
#   -DSTDIN=...         a file for its standard input, or empty
#   -DSTDOUT=...        empty to compare standard output with OUT, or else
#                       how run_program sends it (a file such as /dev/full,
#                       closed, broken-pipe, broken-pipe-sigpipe)
#   -DMEMORY_LIMIT=...  a bound on its address space in KiB, or empty
#   -DRUN_TIMEOUT=...   seconds after which the run is stopped, or empty
#   -DSTATUS=...        the exit status expected
#   -DOUT=... -DERR=... files of the output expected; empty, or a file that
#                       does not exist: nothing
#   -DERR_INLINE=ON     ERR holds what the case's row gives as its message
#                       (USAGE or MESSAGES), written at configure time
#   -DOUT_KIND=text|json|bytes (bytes: written to a file straight and compared
#                       byte for byte, for CSV's CR LF)
#   -DACTUAL_DIR=...    where what it printed is kept for a look
#   -DBUILD_DIR=...     shown as <build> in what it printed
#   -DUPDATE=ON         writes OUT and ERR from what it printed instead
include(${CMAKE_CURRENT_LIST_DIR}/RunProgram.cmake)
string(REPLACE "^^" ";" args "${ARGS}")
string(REPLACE "^^" ";" emulator "${EMULATOR}")
string(REPLACE "^^" ";" run_env "${RUN_ENV}")
if(NOT OUT_KIND)
  set(OUT_KIND text)
endif()
file(MAKE_DIRECTORY ${ACTUAL_DIR})
set(actual_out ${ACTUAL_DIR}/stdout)
set(actual_err ${ACTUAL_DIR}/stderr)
# Bytes go to the file straight: a variable would lose the CR of CR LF.
set(stdout "${STDOUT}")
if(OUT_KIND STREQUAL "bytes" AND STDOUT STREQUAL "")
  set(stdout ${actual_out})
endif()
run_program(STATUS status OUT out ERR err STDOUT "${stdout}" INPUT_FILE "${STDIN}" WORKING_DIRECTORY ${WORKING_DIR}
  MEMORY_LIMIT "${MEMORY_LIMIT}" TIMEOUT "${RUN_TIMEOUT}" ENV ${run_env} COMMAND ${emulator} ${PROGRAM} ${args})
string(REPLACE "${BUILD_DIR}" "<build>" out "${out}")
string(REPLACE "${BUILD_DIR}" "<build>" err "${err}")
if(NOT OUT_KIND STREQUAL "bytes")
  file(WRITE ${actual_out} "${out}")
endif()
file(WRITE ${actual_err} "${err}")

if(UPDATE)
  foreach(pair "OUT;${actual_out}" "ERR;${actual_err}")
    list(GET pair 0 which)
    list(GET pair 1 actual)
    if(${which} AND which STREQUAL "ERR" AND ERR_INLINE)
      execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${ERR} ${actual} RESULT_VARIABLE differ)
      if(differ)
        message("${PROGRAM} ${args}: standard error is not the row's message; edit the row (printed: ${actual})")
      endif()
    elseif(${which})
      file(READ ${actual} text)
      if(text STREQUAL "" AND NOT EXISTS ${${which}})
        continue()
      endif()
      file(COPY_FILE ${actual} ${${which}})
    endif()
  endforeach()
  return()
endif()

# What went wrong, a paragraph each: a text, not a list, so that the
# semicolons of a message show as they are.
set(failures "")
if(NOT status STREQUAL STATUS)
  string(APPEND failures "exit status ${status}, expected ${STATUS}\n")
endif()

# Compares a file of what was printed with the file expected (nothing where
# that is empty or missing).
function(compare_text what expected_file actual_file)
  if("${expected_file}" STREQUAL "" OR NOT EXISTS "${expected_file}")
    file(READ ${actual_file} actual)
    if(NOT actual STREQUAL "")
      set(failures "${failures}${what}, expected empty (kept in ${actual_file}):\n${actual}\n" PARENT_SCOPE)
    endif()
    return()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${expected_file} ${actual_file}
    RESULT_VARIABLE differ)
  if(differ)
    execute_process(COMMAND diff -u ${expected_file} ${actual_file} OUTPUT_VARIABLE diff)
    set(failures "${failures}${what} differs from ${expected_file}:\n${diff}\n" PARENT_SCOPE)
  endif()
endfunction()

set(err_what "standard error")
if(ERR_INLINE)
  set(err_what "standard error, against the message of the row,")
endif()
compare_text("${err_what}" "${ERR}" ${actual_err})

# Sets <prefix>_count and <prefix>_0, <prefix>_1, ... to the lines of a text,
# without going through CMake lists, which would split at semicolons.
function(split_lines text prefix)
  set(count 0)
  while(NOT text STREQUAL "")
    string(FIND "${text}" "\n" end)
    if(end EQUAL -1)
      set(line "${text}")
      set(text "")
    else()
      string(SUBSTRING "${text}" 0 ${end} line)
      math(EXPR next "${end} + 1")
      string(SUBSTRING "${text}" ${next} -1 text)
    endif()
    set(${prefix}_${count} "${line}" PARENT_SCOPE)
    math(EXPR count "${count} + 1")
  endwhile()
  set(${prefix}_count ${count} PARENT_SCOPE)
endfunction()

if(OUT_KIND STREQUAL "json" AND NOT ("${OUT}" STREQUAL "" OR NOT EXISTS "${OUT}"))
  # One object per line, each equal as a JSON value to the expected line:
  # the same members with the same types and values, in any order.
  file(READ ${OUT} expected_text)
  split_lines("${expected_text}" expected)
  split_lines("${out}" actual)
  if(NOT expected_count EQUAL actual_count)
    string(APPEND failures "${actual_count} lines of JSON, expected ${expected_count}:\n${out}\n")
  else()
    math(EXPR last "${expected_count} - 1")
    foreach(i RANGE ${last})
      string(JSON type ERROR_VARIABLE parse_error TYPE "${actual_${i}}")
      if(parse_error OR NOT type STREQUAL "OBJECT")
        string(APPEND failures "line ${i} is not a JSON object: ${actual_${i}}\n")
        continue()
      endif()
      string(JSON equal EQUAL "${expected_${i}}" "${actual_${i}}")
      if(NOT equal)
        string(APPEND failures "line ${i} is not the JSON expected\n  expected: ${expected_${i}}\n  actual:   ${actual_${i}}\n")
      endif()
    endforeach()
  endif()
else()
  compare_text("standard output" "${OUT}" ${actual_out})
endif()

if(NOT failures STREQUAL "")
  # A plain message keeps the diff as it is; FATAL_ERROR would reflow it.
  message("${failures}")
  message(FATAL_ERROR "${PROGRAM} ${args}: not what was expected")
endif()
