# Installs the build into a prefix of its own, builds the consumer project
# against it, and runs what it built.
#   BUILD_DIR, WORK_DIR, SOURCE_DIR (the consumer), TOOLCHAIN (may be
#   empty), EMULATOR (|-separated, may be empty), GENERATOR.
string(REPLACE "|" ";" emulator "${EMULATOR}")
set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN}\nfailed (${status}):\n${out}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
set(configure ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/build -G ${GENERATOR}
  -Dexceptionlog_DIR=${prefix}/lib/cmake/exceptionlog)
if(TOOLCHAIN)
  list(APPEND configure -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN})
endif()
set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
run(${configure})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)

set(ENV{TZ} UTC)
foreach(program own_platform own_platform_pkg_config)
  run(${emulator} ${WORK_DIR}/build/${program})
  foreach(line "Device Id         : 7\n" "Device Name       : device 7\n" "ports 1, 3\n"
      "Failed to get mts queue handle for Exp logger CLI: 12\n")
    string(FIND "${out}" "${line}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${program} did not print \"${line}\":\n${out}")
    endif()
  endforeach()
endforeach()

run(${emulator} ${WORK_DIR}/build/with_standin)
string(FIND "${out}" "*** Log# 0 ***\nDevice Id         : 16\nDevice Name       : Forwarding ASIC\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "with_standin:\n${out}")
endif()

# The installed program finds the installed plug-in on its own.
execute_process(COMMAND ${emulator} ${prefix}/bin/exceptionlog-shell --fail null-payload
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 1 OR NOT out STREQUAL "Exp logger passed back NULL pointer\n")
  message(FATAL_ERROR "the installed exceptionlog-shell gave ${status}:\n${out}")
endif()
