// The sample catalogue loaded before the tests of a program that names its
// texts, as the show command's logger has it once it starts: a source of
// each such test program, for gtest's global environment is set up from a
// static initializer, which a library would not pull in.
#include <gtest/gtest.h>

#include "standin/exceptionlog_standin.h"

namespace {

class SampleCatalogue : public testing::Environment {
public:
    void SetUp() override
    {
        char why[512];
        ASSERT_EQ(exceptionlog_standin_load_catalogue(nullptr, why, sizeof why), 0) << why;
    }
};

[[maybe_unused]] testing::Environment *const sample_catalogue = testing::AddGlobalTestEnvironment(new SampleCatalogue);

} // namespace
