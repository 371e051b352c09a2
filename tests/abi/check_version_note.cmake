# The plug-in's version as readelf and strings find it: the package note
# (.note.package, owner FDO) names the project and its version.
#   cmake -DREADELF=<readelf of the target> -DLIBRARY=<libexceptionlog.so>
#         -DNAME=<project> -DVERSION=<version> -P check_version_note.cmake
cmake_minimum_required(VERSION 3.25)

set(note "{\"type\":\"deb\",\"name\":\"${NAME}\",\"version\":\"${VERSION}\"}")
set(faults "")

execute_process(COMMAND ${READELF} --notes ${LIBRARY} OUTPUT_VARIABLE notes RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${READELF} --notes ${LIBRARY} failed (${rc})")
endif()
string(FIND "${notes}" "Displaying notes found in: .note.package\n" section)
# GNU readelf decodes the note; llvm-readelf of older releases shows its
# type's number and the bytes.
string(FIND "${notes}" "Packaging Metadata: ${note}\n" shown)
if(shown EQUAL -1)
  string(HEX "${note}" bytes)
  string(REGEX REPLACE "(..)" "\\1 " bytes "${bytes}")
  string(FIND "${notes}" "(0xcafe1a7e)\n   description data: ${bytes}" shown)
endif()
if(section EQUAL -1 OR shown EQUAL -1)
  list(APPEND faults "readelf --notes shows no package note ${note}:\n${notes}")
endif()

# What strings prints: runs of printable characters.
file(STRINGS ${LIBRARY} texts REGEX "version")
if(NOT note IN_LIST texts)
  list(APPEND faults "strings does not find ${note}")
endif()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "${LIBRARY}:\n  ${text}")
endif()
message(STATUS "${LIBRARY}: ${note}")
