# Writes the git revision of the source tree into a C header, run at every
# build:
#
#   cmake -DSOURCE_DIR=<dir> -DOUTPUT=<header> [-DGIT_EXECUTABLE=<git>] -P git_revision.cmake
#
# The revision is what `git describe --always --dirty` says when SOURCE_DIR
# is the top of a git checkout, and empty without git, outside a checkout
# (a release tarball), or in a tarball unpacked inside another project's
# checkout (a packaging repository), whose revision is not this tree's. The
# header is rewritten only when the revision changed, so that a build with
# nothing new compiles nothing.

cmake_minimum_required(VERSION 3.25)

foreach(var SOURCE_DIR OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "git_revision.cmake: -D${var}=... is missing")
  endif()
endforeach()

set(revision "")
if(GIT_EXECUTABLE AND EXISTS "${GIT_EXECUTABLE}")
  execute_process(
    COMMAND "${GIT_EXECUTABLE}" rev-parse --show-toplevel
    WORKING_DIRECTORY "${SOURCE_DIR}"
    OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET
    RESULT_VARIABLE rc)
  if(rc EQUAL 0)
    file(REAL_PATH "${top}" top)
    file(REAL_PATH "${SOURCE_DIR}" source)
    if(top STREQUAL source)
      execute_process(
        COMMAND "${GIT_EXECUTABLE}" describe --always --dirty
        WORKING_DIRECTORY "${SOURCE_DIR}"
        OUTPUT_VARIABLE described OUTPUT_STRIP_TRAILING_WHITESPACE
        ERROR_QUIET
        RESULT_VARIABLE rc)
      # A tag name could hold anything; the header takes only what a C
      # string may hold as it is.
      if(rc EQUAL 0 AND described MATCHES "^[A-Za-z0-9._+~-]+$")
        set(revision "${described}")
      endif()
    endif()
  endif()
endif()

set(text "/* Generated at build time by cmake/git_revision.cmake. */
#define EXCEPTIONLOG_GIT_REVISION \"${revision}\"
")
set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
