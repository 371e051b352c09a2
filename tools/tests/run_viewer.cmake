# Runs the viewer once, as a process, and compares what it did with what is
# expected: its exit status, its standard error, and its standard output,
# byte for byte or, for --json, as JSON values parsed back line by line.
#
#   -DVIEWER=...        the program
#   -DEMULATOR=...      the command that runs target programs, or empty
#   -DARGS=...          its arguments, separated by ^^
#   -DRUN_ENV=...       VAR=value settings of its environment, separated by ^^
#   -DWORKING_DIR=...   where it runs (the inputs, so that messages name
#                       files as the command line gives them)
#   -DSTDIN=...         a file for its standard input, or empty
#   -DSTDOUT_FILE=...   a file for its standard output (such as /dev/full),
#                       or empty to compare it with OUT
#   -DSTATUS=...        the exit status expected
#   -DOUT=... -DERR=... files of the output expected; ERR empty: nothing
#   -DOUT_KIND=text|json
#   -DACTUAL_DIR=...    where what it printed is kept for a look
#   -DBUILD_DIR=...     shown as <build> in what it printed
#   -DRUN_TIMEOUT=...   seconds after which the run is stopped, or empty

string(REPLACE "^^" ";" args "${ARGS}")
string(REPLACE "^^" ";" emulator "${EMULATOR}")
string(REPLACE "^^" ";" run_env "${RUN_ENV}")
set(stdin_args)
if(STDIN)
  set(stdin_args INPUT_FILE ${STDIN})
endif()
set(out "")
set(stdout_args OUTPUT_VARIABLE out)
if(STDOUT_FILE)
  set(stdout_args OUTPUT_FILE ${STDOUT_FILE})
endif()
set(timeout_args)
if(RUN_TIMEOUT)
  set(timeout_args TIMEOUT ${RUN_TIMEOUT})
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env ${run_env} ${emulator} ${VIEWER} ${args}
  WORKING_DIRECTORY ${WORKING_DIR}
  ${stdin_args}
  ${stdout_args}
  ERROR_VARIABLE err
  RESULT_VARIABLE status
  ${timeout_args})
string(REPLACE "${BUILD_DIR}" "<build>" out "${out}")
string(REPLACE "${BUILD_DIR}" "<build>" err "${err}")

get_filename_component(name ${OUT} NAME_WE)
file(MAKE_DIRECTORY ${ACTUAL_DIR})
file(WRITE ${ACTUAL_DIR}/${name}.out "${out}")
file(WRITE ${ACTUAL_DIR}/${name}.err "${err}")

set(failures)

if(NOT status STREQUAL STATUS)
  list(APPEND failures "exit status ${status}, expected ${STATUS}")
endif()

function(compare_text what expected_file actual_file)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${expected_file} ${actual_file}
    RESULT_VARIABLE differ)
  if(differ)
    execute_process(COMMAND diff -u ${expected_file} ${actual_file} OUTPUT_VARIABLE diff)
    set(failures ${failures} "${what} differs from ${expected_file}:\n${diff}" PARENT_SCOPE)
  endif()
endfunction()

if(ERR)
  compare_text("standard error" ${ERR} ${ACTUAL_DIR}/${name}.err)
elseif(NOT err STREQUAL "")
  list(APPEND failures "standard error, expected empty:\n${err}")
endif()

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

if(OUT_KIND STREQUAL "json")
  # One object per line, each equal as a JSON value to the expected line:
  # the same members with the same types and values, in any order.
  file(READ ${OUT} expected_text)
  split_lines("${expected_text}" expected)
  split_lines("${out}" actual)
  if(NOT expected_count EQUAL actual_count)
    list(APPEND failures "${actual_count} lines of JSON, expected ${expected_count}:\n${out}")
  else()
    math(EXPR last "${expected_count} - 1")
    foreach(i RANGE ${last})
      string(JSON type ERROR_VARIABLE parse_error TYPE "${actual_${i}}")
      if(parse_error OR NOT type STREQUAL "OBJECT")
        list(APPEND failures "line ${i} is not a JSON object: ${actual_${i}}")
        continue()
      endif()
      string(JSON equal EQUAL "${expected_${i}}" "${actual_${i}}")
      if(NOT equal)
        list(APPEND failures "line ${i} is not the JSON expected\n  expected: ${expected_${i}}\n  actual:   ${actual_${i}}")
      endif()
    endforeach()
  endif()
else()
  compare_text("standard output" ${OUT} ${ACTUAL_DIR}/${name}.out)
endif()

if(failures)
  # A plain message keeps the diff as it is; FATAL_ERROR would reflow it.
  string(REPLACE ";" "\n" report "${failures}")
  message("${report}")
  message(FATAL_ERROR "the viewer did not do what was expected")
endif()
