# What the test cases of the host programs share, whichever program they
# run: one runner (RunGoldenCase.cmake) and its defaults. Each case
# function parses its arguments with the prefix `case`; these read
# case_ENV, case_WORKING_DIR, case_TIMEOUT and case_FIXTURE from it.

# Sets, in the caller:
#   env          TZ=UTC unless ENV names another environment, its items
#                joined by `separator` for the case's runner script;
#   working_dir  WORKING_DIR, else `default_dir`;
#   run_timeout  half of TIMEOUT, for the runner to stop the program first,
#                so that a case that would hang where the program regressed
#                fails with what it printed; empty without TIMEOUT.
function(program_case_defaults separator default_dir)
  set(items TZ=UTC)
  if(case_ENV)
    set(items ${case_ENV})
  endif()
  string(REPLACE ";" "${separator}" items "${items}")
  set(env "${items}" PARENT_SCOPE)
  if(case_WORKING_DIR)
    set(working_dir ${case_WORKING_DIR} PARENT_SCOPE)
  else()
    set(working_dir ${default_dir} PARENT_SCOPE)
  endif()
  if(case_TIMEOUT)
    math(EXPR half "${case_TIMEOUT} / 2")
    set(run_timeout ${half} PARENT_SCOPE)
  else()
    set(run_timeout "" PARENT_SCOPE)
  endif()
endfunction()

# Sets `inline_err`, in the caller, to the file of the standard error that a
# row gives in the row itself, or to "" where it gives none:
#   USAGE text         "PROGRAM: text", then "Try 'PROGRAM --help'."
#   MESSAGES line...   "PROGRAM: line" for each line
# The text is written to expected/NAME.err in the build tree at configure
# time, so that it reaches the runner as the row gives it, semicolons,
# quotes and all. (case_MESSAGES comes from cmake_parse_arguments(PARSE_ARGV),
# which keeps a semicolon within a line escaped in the list.)
function(program_case_inline_err program name)
  if(DEFINED case_USAGE AND DEFINED case_MESSAGES)
    message(FATAL_ERROR "${name}: USAGE and MESSAGES exclude each other")
  endif()
  set(text "")
  if(DEFINED case_USAGE)
    set(text "${program}: ${case_USAGE}\nTry '${program} --help'.\n")
  elseif(DEFINED case_MESSAGES)
    foreach(line IN LISTS case_MESSAGES)
      string(APPEND text "${program}: ${line}\n")
    endforeach()
  else()
    set(inline_err "" PARENT_SCOPE)
    return()
  endif()
  set(file ${CMAKE_CURRENT_BINARY_DIR}/expected/${name}.err)
  file(WRITE ${file} "${text}")
  set(inline_err ${file} PARENT_SCOPE)
endfunction()

# program_case_fields(ROW VAR...): the fields of a table's row, separated by
# |, in the variables named, the last taking the rest of the row. Unlike
# list(GET), it keeps the semicolons of a message.
function(program_case_fields row)
  set(names ${ARGN})
  list(POP_BACK names last)
  foreach(var IN LISTS names)
    string(FIND "${row}" "|" end)
    if(end EQUAL -1)
      set(${var} "" PARENT_SCOPE)
      continue()
    endif()
    string(SUBSTRING "${row}" 0 ${end} field)
    math(EXPR next "${end} + 1")
    string(SUBSTRING "${row}" ${next} -1 row)
    set(${var} "${field}" PARENT_SCOPE)
  endforeach()
  set(${last} "${row}" PARENT_SCOPE)
endfunction()

# The fixture that the test needs (FIXTURE) and its time-out (TIMEOUT).
function(program_case_properties test)
  if(case_FIXTURE)
    set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED ${case_FIXTURE})
  endif()
  if(case_TIMEOUT)
    set_tests_properties(${test} PROPERTIES TIMEOUT ${case_TIMEOUT})
  endif()
endfunction()

option(EXCEPTIONLOG_UPDATE_GOLDEN "Write the expected output of the programs' cases from what they print" OFF)

# add_golden_case(TEST PROGRAM -D<setting>=<value>...): a test that runs
# PROGRAM once through cmake/RunGoldenCase.cmake, which the settings
# describe (ARGS, RUN_ENV, WORKING_DIR, STDIN, STDOUT, MEMORY_LIMIT,
# RUN_TIMEOUT, STATUS, OUT, ERR, ERR_INLINE, OUT_KIND, ACTUAL_DIR), under the
# target's emulator where there is one. EXCEPTIONLOG_UPDATE_GOLDEN=ON makes
# every case write its OUT and ERR files from what the program prints
# (review the diff before committing it); a message given in the row itself
# is left for the row to be edited.
function(add_golden_case test program)
  string(REPLACE ";" "^^" emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
  add_test(NAME ${test}
    COMMAND ${CMAKE_COMMAND}
      -DPROGRAM=${program}
      -DEMULATOR=${emulator}
      -DBUILD_DIR=${PROJECT_BINARY_DIR}
      -DUPDATE=${EXCEPTIONLOG_UPDATE_GOLDEN}
      ${ARGN}
      -P ${PROJECT_SOURCE_DIR}/cmake/RunGoldenCase.cmake)
endfunction()
