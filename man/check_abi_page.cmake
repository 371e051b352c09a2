# exceptionlog(3) names every function of the ABI: each export of the
# version script, each platform function declared under platform/, and the
# stamp type.
#   cmake -DPAGE=<exceptionlog.3> -DEXPORTS=<exports.map> -DPLATFORM_DIR=<dir> -P check_abi_page.cmake
cmake_minimum_required(VERSION 3.25)

file(READ ${PAGE} page)
set(names entry_stamp_t)

file(READ ${EXPORTS} map)
string(REGEX MATCH "global:([^}]*)local:" global "${map}")
string(REGEX MATCHALL "[A-Za-z_][A-Za-z_0-9]*;" exported "${CMAKE_MATCH_1}")
list(TRANSFORM exported REPLACE ";" "")
list(LENGTH exported exported_count)
if(exported_count EQUAL 0)
  message(FATAL_ERROR "no exports read from ${EXPORTS}")
endif()
list(APPEND names ${exported})

file(GLOB headers ${PLATFORM_DIR}/*.h)
foreach(header IN LISTS headers)
  file(STRINGS ${header} declarations REGEX "^[a-z].*[ *]([a-z_0-9]+)\\(")
  foreach(declaration IN LISTS declarations)
    string(REGEX MATCH "([a-z_0-9]+)\\(" _ "${declaration}")
    list(APPEND names ${CMAKE_MATCH_1})
  endforeach()
endforeach()

set(missing "")
foreach(name IN LISTS names)
  # A name in the page's synopsis is followed by its parameters, or by the
  # end of a declaration for the type.
  if(NOT page MATCHES "[ *]${name}(\\(|;)")
    list(APPEND missing ${name})
  endif()
endforeach()
if(missing)
  list(JOIN missing ", " missing)
  message(FATAL_ERROR "${PAGE} does not declare: ${missing}")
endif()
list(LENGTH names count)
message(STATUS "${PAGE} declares all ${count} names of the ABI")
