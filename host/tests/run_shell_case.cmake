# Runs the shell stand-in once and compares what it prints, byte for byte,
# with the golden files, and its exit status with the one expected.
#   PROGRAM, EMULATOR (|-separated, may be empty), ARGS (|-separated),
#   RUN_ENV (VAR=value settings of its environment, |-separated), RUN_TIMEOUT
#   (seconds after which the run is stopped, or empty),
#   EXPECT_STDOUT, EXPECT_STDERR (a missing file stands for no output),
#   EXPECT_STATUS, BUILD_DIR (shown as <build> in the output), OUT_DIR
#   (where the output of a failing case is left), STDOUT and MEMORY_LIMIT
#   (as run_program takes them; may be empty).
# With -DUPDATE=ON the golden files are written from the output instead.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/RunProgram.cmake)
string(REPLACE "|" ";" emulator "${EMULATOR}")
string(REPLACE "|" ";" args "${ARGS}")
string(REPLACE "|" ";" run_env "${RUN_ENV}")
run_program(STATUS status OUT out ERR err STDOUT "${STDOUT}" MEMORY_LIMIT "${MEMORY_LIMIT}"
  TIMEOUT "${RUN_TIMEOUT}" ENV ${run_env} COMMAND ${emulator} ${PROGRAM} ${args})
string(REPLACE "${BUILD_DIR}" "<build>" out "${out}")
string(REPLACE "${BUILD_DIR}" "<build>" err "${err}")

if(UPDATE)
  file(WRITE ${EXPECT_STDOUT} "${out}")
  if(err STREQUAL "")
    file(REMOVE ${EXPECT_STDERR})
  else()
    file(WRITE ${EXPECT_STDERR} "${err}")
  endif()
  return()
endif()

set(failed FALSE)
foreach(stream stdout stderr)
  if(stream STREQUAL "stdout")
    set(actual "${out}")
    set(golden ${EXPECT_STDOUT})
  else()
    set(actual "${err}")
    set(golden ${EXPECT_STDERR})
  endif()
  set(expected "")
  if(EXISTS ${golden})
    file(READ ${golden} expected)
  endif()
  if(NOT actual STREQUAL expected)
    set(failed TRUE)
    get_filename_component(name ${golden} NAME)
    set(saved ${OUT_DIR}/${name})
    file(WRITE ${saved} "${actual}")
    if(NOT EXISTS ${golden})
      set(golden /dev/null)
    endif()
    execute_process(COMMAND diff -u ${golden} ${saved})
    message("${stream} differs from ${golden}; it is in ${saved}")
  endif()
endforeach()
if(NOT status STREQUAL EXPECT_STATUS)
  set(failed TRUE)
  message("exit status ${status}, expected ${EXPECT_STATUS}")
endif()
if(failed)
  message(FATAL_ERROR "args: ${args}")
endif()
