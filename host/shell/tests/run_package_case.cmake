# Installs the build into a prefix of its own, builds the consumer project
# against it, and runs what it built.
#   BUILD_DIR, WORK_DIR, SOURCE_DIR (the consumer), TOOLCHAIN (may be
#   empty), EMULATOR (|-separated, may be empty), GENERATOR, C_COMPILER,
#   CXX_COMPILER, COMPILE_OPTIONS and LINK_OPTIONS (|-separated, may be
#   empty: a sanitized build's instrumentation, which the consumer needs to
#   load the instrumented plug-in).
#   PROJECT_DIR: when given, the plug-in alone (EXCEPTIONLOG_BUILD_HOST=OFF)
#   is built from it and installed in place of BUILD_DIR.
# A cross build finds the package as a cross consumer does: the prefix is
# one more root of the toolchain's search (CMAKE_FIND_ROOT_PATH), with no
# exceptionlog_DIR.
string(REPLACE "|" ";" emulator "${EMULATOR}")
string(REPLACE "|" ";" compile_options "${COMPILE_OPTIONS}")
string(REPLACE "|" ";" link_options "${LINK_OPTIONS}")
string(REPLACE "|" " " compile_flags "${COMPILE_OPTIONS}")
string(REPLACE "|" " " link_flags "${LINK_OPTIONS}")
set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN}\nfailed (${status}):\n${out}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

# Configures a project with this build's compilers and instrumentation.
function(configure source build)
  set(command ${CMAKE_COMMAND} -S ${source} -B ${build} -G ${GENERATOR}
    -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    "-DCMAKE_C_FLAGS=${compile_flags}" "-DCMAKE_CXX_FLAGS=${compile_flags}"
    "-DCMAKE_EXE_LINKER_FLAGS=${link_flags}" "-DCMAKE_SHARED_LINKER_FLAGS=${link_flags}"
    "-DCMAKE_MODULE_LINKER_FLAGS=${link_flags}" ${ARGN})
  if(TOOLCHAIN)
    list(APPEND command -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN})
  endif()
  run(${command})
endfunction()

# Runs a program built against the prefix; fails unless it exits 0 and
# prints each of the given texts.
function(expect_output program)
  run(${emulator} ${program})
  foreach(text IN LISTS ARGN)
    string(FIND "${out}" "${text}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${program} did not print \"${text}\":\n${out}")
    endif()
  endforeach()
endfunction()

if(PROJECT_DIR)
  configure(${PROJECT_DIR} ${WORK_DIR}/plugin -DEXCEPTIONLOG_BUILD_HOST=OFF -DEXCEPTIONLOG_BUILD_TESTS=OFF)
  run(${CMAKE_COMMAND} --build ${WORK_DIR}/plugin)
  run(${CMAKE_COMMAND} --install ${WORK_DIR}/plugin --prefix ${prefix})
else()
  run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
endif()
set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
if(TOOLCHAIN)
  configure(${SOURCE_DIR} ${WORK_DIR}/build -DCMAKE_FIND_ROOT_PATH=${prefix})
else()
  configure(${SOURCE_DIR} ${WORK_DIR}/build -Dexceptionlog_DIR=${prefix}/lib/cmake/exceptionlog)
endif()
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)

# What each consumer prints, and the pkg-config module that a plain command
# line builds it with: cc -Wl,--as-needed FILE.c $(pkg-config --cflags --libs MODULE).
set(own_platform_output "Device Id         : 7\n" "Device Name       : device 7\n" "ports 1, 3\n"
  "Failed to get mts queue handle for Exp logger CLI: 12\n")
set(own_platform_module exceptionlog)
set(standin_output
  "*** Log# 0 ***\nDevice Id         : 16\nDevice Name       : Forwarding ASIC\n")
set(standin_show_output ${standin_output} "Failed to send request to Exp logger: 113\n")
set(standin_show_module exceptionlog-standin)
# The sample is found from the installed library's own place.
set(standin_catalogue_output "catalogue sample: device 16 is Forwarding ASIC\n"
  "-2: no-such-catalogue.json: cannot open: No such file or directory\nstill sample\n")
set(standin_catalogue_module exceptionlog-standin)
set(consumers own_platform)
if(NOT PROJECT_DIR)
  list(APPEND consumers standin_show standin_catalogue)
endif()

set(ENV{TZ} UTC)
foreach(program IN LISTS consumers)
  expect_output(${WORK_DIR}/build/${program} ${${program}_output})
  expect_output(${WORK_DIR}/build/${program}_pkg_config ${${program}_output})

  run(pkg-config --cflags --libs ${${program}_module})
  separate_arguments(pkg_flags UNIX_COMMAND "${out}")
  run(${C_COMPILER} ${compile_options} -Wl,--as-needed ${SOURCE_DIR}/../package/${program}.c ${pkg_flags}
    ${link_options} -o ${WORK_DIR}/${program}_command_line)
  set(ENV{LD_LIBRARY_PATH} ${prefix}/lib)
  expect_output(${WORK_DIR}/${program}_command_line ${${program}_output})
  unset(ENV{LD_LIBRARY_PATH})
endforeach()
if(PROJECT_DIR)
  return()
endif()

foreach(program with_standin with_standin_pkg_config)
  expect_output(${WORK_DIR}/build/${program} ${standin_output})
endforeach()

# The installed program finds the installed plug-in on its own.
execute_process(COMMAND ${emulator} ${prefix}/bin/exceptionlog-shell --fail null-payload
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 1 OR NOT out STREQUAL "Exp logger passed back NULL pointer\n")
  message(FATAL_ERROR "the installed exceptionlog-shell gave ${status}:\n${out}")
endif()

# And the sample catalogue installed with it, found from the installed
# stand-in library.
execute_process(COMMAND ${emulator} ${prefix}/bin/exceptionlog-shell --note-catalogue --fail null-payload
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REAL_PATH ${prefix} real_prefix)
set(note "exceptionlog-shell: catalogue: sample (from ${real_prefix}/share/exceptionlog/catalogues/sample.json)\n")
if(NOT status EQUAL 1 OR NOT err STREQUAL note)
  message(FATAL_ERROR "the installed exceptionlog-shell gave ${status}:\n${err}\nexpected:\n${note}")
endif()
