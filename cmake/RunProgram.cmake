# run_program(): runs a host program once from a test script (cmake -P),
# with its standard output captured, sent to a file, closed, or into a pipe
# that breaks, as the test asks: the one way in which the shell stand-in's
# and the viewer's runners start their program.
#
#   run_program(STATUS var OUT var ERR var [STDOUT how] [INPUT_FILE file]
#               [WORKING_DIRECTORY dir] [MEMORY_LIMIT kib] [TIMEOUT seconds]
#               [ENV VAR=value...] COMMAND program args...)
#
# ENV sets variables of the program's environment alone (not of the test
# script, whose own tools must not see a TZ that names a FIFO); TIMEOUT
# stops a run that hangs.
# MEMORY_LIMIT bounds the program's address space (ulimit -v), so that an
# allocation fails where it would otherwise take more.
# STDOUT: empty to capture it in OUT; "closed" for a descriptor that is not
# open; "broken-pipe" for a pipe whose reader leaves after the first byte,
# with SIGPIPE ignored, so that later writes fail with EPIPE (the program
# must print more than a pipe holds); "broken-pipe-sigpipe" for the same
# pipe with SIGPIPE at its default, whatever the caller's, as a shell runs
# `program | head -c 1`, where the write past the reader's leaving kills the
# program; anything else is a file to write it to, such as /dev/full. OUT is
# empty unless it is captured. STATUS is the program's own exit status, not
# that of the pipe's reader; with broken-pipe-sigpipe it is as a shell gives
# it, 128 and the number of the signal for a program that a signal ended
# (141 for SIGPIPE).
function(run_program)
  cmake_parse_arguments(PARSE_ARGV 0 run "" "STATUS;OUT;ERR;STDOUT;INPUT_FILE;WORKING_DIRECTORY;MEMORY_LIMIT;TIMEOUT" "ENV;COMMAND")
  set(options)
  if(run_INPUT_FILE)
    list(APPEND options INPUT_FILE ${run_INPUT_FILE})
  endif()
  if(run_WORKING_DIRECTORY)
    list(APPEND options WORKING_DIRECTORY ${run_WORKING_DIRECTORY})
  endif()
  if(run_TIMEOUT)
    list(APPEND options TIMEOUT ${run_TIMEOUT})
  endif()
  set(command ${run_COMMAND})
  if(run_ENV)
    set(command env ${run_ENV} ${command})
  endif()
  if(run_MEMORY_LIMIT)
    set(command /bin/sh -c [[ulimit -v "$1" && shift && exec "$@"]] sh ${run_MEMORY_LIMIT} ${command})
  endif()
  set(out "")
  if("${run_STDOUT}" STREQUAL "")
    execute_process(COMMAND ${command} ${options}
      OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  elseif("${run_STDOUT}" STREQUAL "closed")
    execute_process(COMMAND /bin/sh -c [[exec "$@" >&-]] sh ${command} ${options}
      ERROR_VARIABLE err RESULT_VARIABLE status)
  elseif("${run_STDOUT}" STREQUAL "broken-pipe")
    execute_process(COMMAND /bin/sh -c [[trap '' PIPE; exec "$@"]] sh ${command}
      COMMAND head -c 1 ${options}
      OUTPUT_QUIET ERROR_VARIABLE err RESULTS_VARIABLE statuses)
    list(GET statuses 0 status)
  elseif("${run_STDOUT}" STREQUAL "broken-pipe-sigpipe")
    execute_process(COMMAND /bin/sh -c [[env --default-signal=PIPE "$@"; exit $?]] sh ${command}
      COMMAND head -c 1 ${options}
      OUTPUT_QUIET ERROR_VARIABLE err RESULTS_VARIABLE statuses)
    list(GET statuses 0 status)
  else()
    execute_process(COMMAND ${command} ${options}
      OUTPUT_FILE ${run_STDOUT} ERROR_VARIABLE err RESULT_VARIABLE status)
  endif()
  set(${run_STATUS} "${status}" PARENT_SCOPE)
  set(${run_OUT} "${out}" PARENT_SCOPE)
  set(${run_ERR} "${err}" PARENT_SCOPE)
endfunction()
