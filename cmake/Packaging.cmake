# The release artifacts, made by cpack in a configured build (the workflow
# presets deb and device-archive), each of everything that `cmake --install`
# installs, stripped:
#   - a host build: a Debian package of the host tools (the programs, the
#     host plug-in, the stand-in, headers, CMake package, pkg-config files,
#     examples, documentation and manual pages), its Depends from
#     dpkg-shlibdeps, its Recommends tzdata and bash-completion;
#   - a cross build for the device: a tar.gz of the plug-in for the device
#     with its headers, CMake package and pkg-config files.
set(EXCEPTIONLOG_PACKAGE_MAINTAINER "Exception-log developers <exceptionlog@example.com>" CACHE STRING
  "Maintainer of the packages, as 'Name <address>': the Debian package's Maintainer and its changelog's")

# The documentation of every install: the copyright and the changelog, in
# Debian's layout (share/doc/exceptionlog), which also makes them the
# package's own.
configure_file(${CMAKE_CURRENT_LIST_DIR}/package/changelog.in ${PROJECT_BINARY_DIR}/changelog @ONLY)
file(STRINGS ${PROJECT_BINARY_DIR}/changelog changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^${PROJECT_NAME} \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "cmake/package/changelog.in: its first entry is not of version ${PROJECT_VERSION}")
endif()
find_program(EXCEPTIONLOG_GZIP gzip REQUIRED)
execute_process(COMMAND ${EXCEPTIONLOG_GZIP} -9nc ${PROJECT_BINARY_DIR}/changelog
  OUTPUT_FILE ${PROJECT_BINARY_DIR}/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
install(FILES cmake/package/copyright ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${EXCEPTIONLOG_PACKAGE_MAINTAINER}")
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package/debian_tree.cmake)
set(CPACK_SOURCE_GENERATOR "")

if(CMAKE_CROSSCOMPILING)
  set(CPACK_GENERATOR TGZ)
  set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_PROCESSOR})
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "exception-log plug-in of a network device's shell, and host tools")
  set(CPACK_PACKAGE_DESCRIPTION [[
The exception-log plug-in shows the exception log of a modular network
device: the records that its exception logger service keeps about faults of
line-card devices.

This package holds the plug-in built for this machine with the stand-in of
the device's platform, the shell stand-in exceptionlog-shell, which runs
the device's show command on a log of one's own, and the viewer
exceptionlog-view, which decodes captured records pasted as hex text or
read from files. It also holds the C headers, CMake package and pkg-config
files for programs that use the plug-in or the stand-in.]])
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${EXCEPTIONLOG_PACKAGE_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # Recommends, not Depends: the programs show times in UTC, --utc and TZ
  # rules without tzdata, whose zone files only zone names need (--tz
  # Europe/Paris, and its completion); the completion scripts are loaded by
  # bash-completion, and the programs run without it.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "tzdata, bash-completion")
  # CPack keeps the mode of a control file: the copy is 0644 whatever the
  # umask of the checkout (lintian's control-file-has-bad-permissions).
  configure_file(${CMAKE_CURRENT_LIST_DIR}/package/triggers ${PROJECT_BINARY_DIR}/package/triggers COPYONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/package/triggers)
endif()

include(CPack)
