# The git revision that a build takes (cmake/git_revision.cmake), in each
# kind of source tree:
#   cmake -DSCRIPT=<git_revision.cmake> -DGIT_EXECUTABLE=<git> -DWORK_DIR=<dir> -P git_revision_test.cmake
# A checkout gives its commit, "-dirty" once a tracked file changed; no git,
# no checkout, and a tree inside another checkout give none. The header is
# not rewritten when the revision is the same.
set(failures "")

# Runs the script for a source tree and sets `revision` to what it wrote.
function(revision_of source git)
  set(header ${WORK_DIR}/git_revision.h)
  file(REMOVE ${header})
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${source} -DOUTPUT=${header} -DGIT_EXECUTABLE=${git} -P ${SCRIPT}
    RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "git_revision.cmake failed for ${source}: ${err}")
  endif()
  file(READ ${header} text)
  if(NOT text MATCHES "#define EXCEPTIONLOG_GIT_REVISION \"([^\"]*)\"")
    message(FATAL_ERROR "no revision in ${header}:\n${text}")
  endif()
  set(revision "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

function(expect what actual expected)
  if(NOT "${actual}" STREQUAL "${expected}")
    set(failures "${failures}${what}: '${actual}', expected '${expected}'\n" PARENT_SCOPE)
  endif()
endfunction()

function(git)
  execute_process(COMMAND ${GIT_EXECUTABLE} -c user.name=build -c user.email=build@localhost ${ARGN}
    WORKING_DIRECTORY ${WORK_DIR}/checkout RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "git ${ARGN}: ${out}")
  endif()
  set(git_out "${out}" PARENT_SCOPE)
endfunction()

# Git looks no higher than WORK_DIR, which may well be inside a checkout.
set(ENV{GIT_CEILING_DIRECTORIES} ${WORK_DIR})
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/tarball ${WORK_DIR}/checkout/unpacked)
file(WRITE ${WORK_DIR}/tarball/CMakeLists.txt "")

# A tarball: no checkout, and the same without git at all.
revision_of(${WORK_DIR}/tarball "${GIT_EXECUTABLE}")
expect("tarball" "${revision}" "")
revision_of(${WORK_DIR}/tarball "")
expect("no git" "${revision}" "")
# A checkout of its own: its commit, then dirty.
file(WRITE ${WORK_DIR}/checkout/CMakeLists.txt "project(x)\n")
git(init -q)
git(add CMakeLists.txt)
git(commit -q -m first)
git(rev-parse --short HEAD)
set(commit "${git_out}")
revision_of(${WORK_DIR}/checkout "${GIT_EXECUTABLE}")
expect("checkout" "${revision}" "${commit}")
revision_of(${WORK_DIR}/checkout "")
expect("checkout without git" "${revision}" "")
# A tree unpacked inside another checkout: that checkout's revision is not its.
file(WRITE ${WORK_DIR}/checkout/unpacked/CMakeLists.txt "")
revision_of(${WORK_DIR}/checkout/unpacked "${GIT_EXECUTABLE}")
expect("tree inside another checkout" "${revision}" "")
file(APPEND ${WORK_DIR}/checkout/CMakeLists.txt "# changed\n")
revision_of(${WORK_DIR}/checkout "${GIT_EXECUTABLE}")
expect("changed checkout" "${revision}" "${commit}-dirty")

# The same revision again leaves the header as it was, and its time with it.
set(header ${WORK_DIR}/git_revision.h)
execute_process(COMMAND touch -d @0 ${header})
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${WORK_DIR}/checkout -DOUTPUT=${header}
  -DGIT_EXECUTABLE=${GIT_EXECUTABLE} -P ${SCRIPT})
file(TIMESTAMP ${header} written "%s" UTC)
expect("seconds of the unchanged header's time" "${written}" "0")

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
