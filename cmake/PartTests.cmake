# part_tests(NAME SOURCE... [LIBRARIES lib...]): the unit tests of one part of
# the host side, a GoogleTest program NAME_tests whose tests are named
# NAME.Suite.Case and run with TZ=UTC.
if(NOT CMAKE_CROSSCOMPILING)
  find_package(GTest REQUIRED) # the cross build's GoogleTest comes from tests/
endif()
include(GoogleTest)

function(part_tests name)
  cmake_parse_arguments(PARSE_ARGV 1 part "" "" "LIBRARIES")
  add_executable(${name}_tests ${part_UNPARSED_ARGUMENTS})
  target_link_libraries(${name}_tests PRIVATE ${part_LIBRARIES} GTest::gmock_main)
  exceptionlog_warnings(${name}_tests)
  gtest_discover_tests(${name}_tests
    TEST_PREFIX ${name}.
    NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT TZ=UTC
    DISCOVERY_TIMEOUT 60)
endfunction()
