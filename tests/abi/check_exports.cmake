# Checks the dynamic symbol table and the SONAME of the shipped plug-in:
#   cmake -DNM=<nm of the target> -DLIBRARY=<libexceptionlog.so> [-DREADELF=<readelf>]
#         [-DSANITIZED=ON] -P check_exports.cmake
#
# Defined: exactly the exported C functions, each at the default version
# of the plug-in's version node, and the node itself; nothing else.
# Undefined: every platform function, which the loading process provides;
# beyond those only the C library and the weak hooks of the start files.
# Nothing may bind to the C++ runtime or the unwinder: nothing of C++
# crosses into the process that loads the plug-in.

cmake_minimum_required(VERSION 3.25)

foreach(var NM LIBRARY)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check_exports.cmake: -D${var}=... is missing")
  endif()
endforeach()

set(exported
  display_one_exception_log
  display_one_exception_report
  exceptionlog_cli
  exceptionlog_display
  exceptionlog_display_func
  get_port_num_string_from_bit_map)

# The version node of exports.map: programs linked against the plug-in
# ask for their functions at this version.
set(version_node EXCEPTIONLOG_1.0)

set(platform
  deverrcode_to_str
  get_err_type_str
  lc_get_dev_name
  lc_get_portphylayer_name
  mts_bind
  mts_drop
  mts_errno_get
  mts_opc_get
  mts_opc_name_get
  mts_payload_get
  mts_payload_size
  mts_recv
  mts_send
  mts_unbind
  syserr2str)

# Weak references that the toolchain's start files put into every shared
# object; they stay unresolved unless a profiler or the TM runtime is loaded.
set(start_file_hooks _ITM_deregisterTMCloneTable _ITM_registerTMCloneTable __gmon_start__)

# A sanitized build is instrumented: it calls the sanitizer runtimes, and
# clang's function check refers to the C++ runtime's type information. Such
# a build is never shipped.
set(sanitizer_symbols "^(__(asan|ubsan|lsan|sanitizer)_|_ZTVN10__cxxabiv1)")

set(faults "")

# Runs nm with the given option and gives back its lines.
function(dynamic_symbols option out)
  execute_process(
    COMMAND ${NM} -D ${option} ${LIBRARY}
    OUTPUT_VARIABLE text
    ERROR_VARIABLE errors
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${NM} -D ${option} ${LIBRARY} failed (${rc}): ${errors}")
  endif()
  string(REPLACE "\n" ";" lines "${text}")
  list(FILTER lines EXCLUDE REGEX "^[ \t]*$")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# Defined symbols: "<address> <type> <name>[@version or @@default version]",
# and the version node as an absolute symbol of its own name (llvm-nm gives
# it its own version too).
dynamic_symbols(--defined-only defined_lines)
set(defined "")
set(has_version_node FALSE)
foreach(line IN LISTS defined_lines)
  if(NOT line MATCHES "^[0-9a-fA-F]+ ([A-Za-z]) ([^@ ]+)(@+[^ ]*)?$")
    list(APPEND faults "unreadable line of nm --defined-only: '${line}'")
    continue()
  endif()
  set(type ${CMAKE_MATCH_1})
  set(name ${CMAKE_MATCH_2})
  set(version "${CMAKE_MATCH_3}")
  if(name STREQUAL version_node AND type STREQUAL "A" AND version MATCHES "^(@@${version_node})?$")
    set(has_version_node TRUE)
    continue()
  endif()
  list(APPEND defined ${name})
  if(NOT name IN_LIST exported)
    list(APPEND faults "defines '${name}' (type ${type}), which is not an exported function")
  elseif(NOT type STREQUAL "T")
    list(APPEND faults "exports '${name}' as type ${type}, not as a function in the text section")
  elseif(NOT version STREQUAL "@@${version_node}")
    list(APPEND faults "exports '${name}${version}', not at the default version ${version_node}")
  endif()
endforeach()
if(NOT has_version_node)
  list(APPEND faults "defines no version node ${version_node}")
endif()
foreach(name IN LISTS exported)
  if(NOT name IN_LIST defined)
    list(APPEND faults "does not export '${name}'")
  endif()
endforeach()

# Undefined symbols: "<type> <name>[@version]", the type U or w.
dynamic_symbols(--undefined-only undefined_lines)
set(undefined "")
foreach(line IN LISTS undefined_lines)
  if(NOT line MATCHES "^[ \t]*([A-Za-z]) ([^@ ]+)(@+([^ ]+))?$")
    list(APPEND faults "unreadable line of nm --undefined-only: '${line}'")
    continue()
  endif()
  set(type ${CMAKE_MATCH_1})
  set(name ${CMAKE_MATCH_2})
  set(version "${CMAKE_MATCH_4}")
  list(APPEND undefined ${name})
  if(name IN_LIST platform)
    if(NOT version STREQUAL "")
      list(APPEND faults "platform function '${name}' is bound to the version ${version} of some library")
    endif()
  elseif(version MATCHES "^GLIBC_")
    # The C library: printf, puts, vsnprintf, memset, ctime and the like.
  elseif(type STREQUAL "w" AND version STREQUAL "" AND name IN_LIST start_file_hooks)
  elseif(SANITIZED AND name MATCHES "${sanitizer_symbols}")
  else()
    list(APPEND faults "needs '${line}', which is neither a platform function nor of the C library")
  endif()
endforeach()
foreach(name IN LISTS platform)
  if(NOT name IN_LIST undefined)
    list(APPEND faults "does not leave the platform function '${name}' to the loading process")
  endif()
endforeach()

# The libraries the plug-in asks the loader for: the C library alone (and
# the sanitizer runtimes in a sanitized build).
if(DEFINED READELF AND NOT READELF STREQUAL "")
  execute_process(COMMAND ${READELF} -d ${LIBRARY} OUTPUT_VARIABLE dynamic RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${READELF} -d ${LIBRARY} failed (${rc})")
  endif()
  string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]+\\]" needed "${dynamic}")
  list(TRANSFORM needed REPLACE ".*\\[([^]]+)\\]" "\\1")
  foreach(lib IN LISTS needed)
    if(lib MATCHES "^libc\\.so\\.")
    elseif(SANITIZED)
    else()
      list(APPEND faults "needs the library '${lib}'; the C library is all the plug-in may need")
    endif()
  endforeach()
  string(REPLACE ";" ", " needed "${needed}")
  message(STATUS "${LIBRARY} needs: ${needed}")
  # The name that the device's shell loads.
  if(NOT dynamic MATCHES "\\(SONAME\\)[^\n]*\\[libexceptionlog\\.so\\]")
    list(APPEND faults "its SONAME is not libexceptionlog.so")
  endif()
endif()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "${LIBRARY}:\n  ${text}")
endif()
list(LENGTH exported exported_count)
list(LENGTH platform platform_count)
message(STATUS "exports exactly the ${exported_count} C functions at ${version_node} and leaves the ${platform_count} platform functions to the process")
