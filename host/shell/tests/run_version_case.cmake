# Runs a host program with --version and checks what it prints against the
# build's own facts: the project's version, the system the build is for and
# the git revision that the build took (its generated header), or, with its
# standard output on a full device, the message and exit status 2.
#   PROGRAM, EMULATOR (|-separated, may be empty), NAME (the program's
#   name), VERSION, BUILT_FOR, REVISION_HEADER, STDOUT_FILE (empty: compare
#   standard output).
string(REPLACE "|" ";" emulator "${EMULATOR}")
set(stdout_args OUTPUT_VARIABLE out)
if(STDOUT_FILE)
  set(stdout_args OUTPUT_FILE ${STDOUT_FILE})
endif()
execute_process(COMMAND ${emulator} ${PROGRAM} --version ${stdout_args} ERROR_VARIABLE err RESULT_VARIABLE status)

file(READ ${REVISION_HEADER} header)
if(NOT header MATCHES "#define EXCEPTIONLOG_GIT_REVISION \"([^\"]*)\"")
  message(FATAL_ERROR "${REVISION_HEADER} holds no revision")
endif()
set(revision "${CMAKE_MATCH_1}")

if(STDOUT_FILE)
  set(expected_status 2)
  set(expected_out "")
  set(expected_err "${NAME}: standard output: cannot write: No space left on device\n")
else()
  set(expected_status 0)
  set(expected_out "${NAME} (exceptionlog) ${VERSION}\nBuilt for ${BUILT_FOR}")
  if(NOT revision STREQUAL "")
    string(APPEND expected_out " from git revision ${revision}")
  endif()
  string(APPEND expected_out "\n")
  set(expected_err "")
endif()

set(failures "")
if(NOT status STREQUAL expected_status)
  string(APPEND failures "exit status ${status}, expected ${expected_status}\n")
endif()
if(NOT "${out}" STREQUAL "${expected_out}")
  string(APPEND failures "standard output:\n${out}expected:\n${expected_out}")
endif()
if(NOT "${err}" STREQUAL "${expected_err}")
  string(APPEND failures "standard error:\n${err}expected:\n${expected_err}")
endif()
if(failures)
  message(FATAL_ERROR "${PROGRAM} --version\n${failures}")
endif()
