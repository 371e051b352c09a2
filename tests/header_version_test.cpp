// The version macros of the public header against the project's version in
// CMake (EXPECTED_VERSION_*, given by the build), so that neither moves
// without the other.
#include <string>

#include <gtest/gtest.h>

#include "exceptionlog.h"

// Callers test the version in #if.
#if !(EXCEPTIONLOG_VERSION_MAJOR >= 0 && EXCEPTIONLOG_VERSION_MINOR >= 0 && EXCEPTIONLOG_VERSION_PATCH >= 0)
#error "the version macros are not numbers that #if can read"
#endif

namespace {

TEST(HeaderVersion, IsTheProjectVersion)
{
    EXPECT_EQ(EXCEPTIONLOG_VERSION_MAJOR, EXPECTED_VERSION_MAJOR);
    EXPECT_EQ(EXCEPTIONLOG_VERSION_MINOR, EXPECTED_VERSION_MINOR);
    EXPECT_EQ(EXCEPTIONLOG_VERSION_PATCH, EXPECTED_VERSION_PATCH);
    EXPECT_STREQ(EXCEPTIONLOG_VERSION, EXPECTED_VERSION);
}

TEST(HeaderVersion, TextSpellsTheNumbers)
{
    EXPECT_EQ(EXCEPTIONLOG_VERSION, std::to_string(EXCEPTIONLOG_VERSION_MAJOR) + "." +
                                        std::to_string(EXCEPTIONLOG_VERSION_MINOR) + "." +
                                        std::to_string(EXCEPTIONLOG_VERSION_PATCH));
}

} // namespace
