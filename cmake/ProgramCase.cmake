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
# RUN_TIMEOUT, STATUS, OUT, ERR, OUT_KIND, ACTUAL_DIR), under the target's
# emulator where there is one. EXCEPTIONLOG_UPDATE_GOLDEN=ON makes every
# case write its OUT and ERR files from what the program prints: review
# the diff before committing it.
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
