# One installed manual page: man finds it under MAN_DIR, its lint is clean,
# and a program's page carries the project's version.
#   cmake -DMAN_DIR=<prefix>/share/man -DNAME=<page> -DSECTION=<n> -DVERSION=<version>
#         -DABSENT=<why the page was not made, or empty> -DSKIP=<code> -P check_page.cmake
# Exits with SKIP where the page could not be made or man is not installed.
cmake_minimum_required(VERSION 3.25)

function(skip why)
  message("SKIP: ${NAME}(${SECTION}): ${why}")
  cmake_language(EXIT ${SKIP})
endfunction()

if(NOT ABSENT STREQUAL "")
  skip("${ABSENT}")
endif()
find_program(MAN man)
if(NOT MAN)
  skip("man is not installed (Debian package man-db)")
endif()

set(page ${MAN_DIR}/man${SECTION}/${NAME}.${SECTION})
if(NOT EXISTS ${page})
  message(FATAL_ERROR "${page} is not installed")
endif()

# Found by man where it is installed.
execute_process(COMMAND ${MAN} -M ${MAN_DIR} -w ${SECTION} ${NAME}
  OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_VARIABLE err RESULT_VARIABLE rc)
file(REAL_PATH "${page}" page_path)
if(rc EQUAL 0)
  file(REAL_PATH "${found}" found)
endif()
if(NOT rc EQUAL 0 OR NOT found STREQUAL page_path)
  message(FATAL_ERROR "man -M ${MAN_DIR} -w ${SECTION} ${NAME} gives '${found}' (${rc}) ${err}, not ${page}")
endif()

# Formatted as Debian's package checks format pages: every warning counts.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 MANROFFSEQ= MANWIDTH=80
    ${MAN} --warnings -E UTF-8 -l -Tutf8 -Z ${page}
  OUTPUT_QUIET ERROR_VARIABLE warnings RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "man --warnings -l ${page} (status ${rc}):\n${warnings}")
endif()

file(STRINGS ${page} title REGEX "^\\.TH ")
if(NOT title MATCHES "\"exceptionlog ${VERSION}\"")
  message(FATAL_ERROR "${page}: the title line does not name exceptionlog ${VERSION}: ${title}")
endif()
message(STATUS "${page}: found by man, no warnings")
