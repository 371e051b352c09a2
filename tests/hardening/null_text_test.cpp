// Platform components that give no text at all: the line is still printed,
// with an empty value, and the null is never read through.
#include <string>

#include <gtest/gtest.h>

#include "fake_platform.h"
#include "hardening_support.h"
#include "record/record_encoder.h"
#include "stdout_capture.h"

#include "exceptionlog.h"

namespace exlog::test {
namespace {

// One catalogue that answers null, with the two labels that enclose its value in the rendered
// text.
struct NullRow {
    const char *name;
    // Selects the renderer: true for the report, false for the log record.
    bool report;
    // A pointer to member, so a single test body can raise whichever flag the row names.
    bool FakePlatform::*null_flag;
    const char *label;
    const char *next_label;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in place
// of its raw bytes.
void PrintTo(const NullRow &row, std::ostream *os)
{
    *os << row.name;
}

// The system error flag appears twice because both renderers look that text up but print it under
// different labels.
const NullRow null_rows[] = {
    {"ErrorType", false, &FakePlatform::err_type_null, "Device Error Type : ", "Device Error Name : "},
    {"ErrorName", false, &FakePlatform::deverr_null, "Device Error Name : ", "Device Instance   : "},
    {"LogSysError", false, &FakePlatform::syserr_null, "Sys Error         : ", "Errtype           : "},
    {"ReportSysError", true, &FakePlatform::syserr_null, "Syserr String     : ", "PhyPortLayer      : "},
};

class NullCatalogueText : public testing::TestWithParam<NullRow> {
protected:
    // The fake is shared by all tests in the process, so a flag raised by one row would otherwise
    // leak into the next.
    void SetUp() override { reset_fake(); }
};

TEST_P(NullCatalogueText, PrintsTheLineEmpty)
{
    const NullRow &row = GetParam();
    fake().*row.null_flag = true;
    const std::string out = row.report ? render_report(codec::encode(codec::ReportFields{}))
                                       : render_log_record(codec::encode(codec::LogRecordFields{}));
    // An empty result proves that both labels were printed, since value_between returns a "<no
    // line ...>" text when one is missing.
    EXPECT_EQ(value_between(out, row.label, row.next_label), "");
}

INSTANTIATE_TEST_SUITE_P(Catalogues, NullCatalogueText, testing::ValuesIn(null_rows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(NullText, EveryCatalogueNullAtOnceStillPrintsAllFifteenLogLines)
{
    reset_fake();
    fake().err_type_null = fake().deverr_null = fake().syserr_null = true;
    const std::string out = render_log_record(codec::encode(codec::LogRecordFields{}));
    // Compares the whole output, so a dropped or reordered line fails too. The device and layer
    // names still come from the fake's defaults, dev-0 and layer-0, as only the catalogues are
    // silenced.
    EXPECT_EQ(out, "Device Id         : 0\n"
                   "Device Name       : dev-0\n"
                   "Device Error Code : 0(H)\n"
                   "Device Error Type : \n"
                   "Device Error Name : \n"
                   "Device Instance   : 0\n"
                   "Sys Error         : \n"
                   "Errtype           : UNKNOWN\n"
                   "PhyPortLayer      : layer-0\n"
                   "Port(s) Affected  : \n"
                   "Error Description : \n"
                   "DSAP              : 0\n"
                   "UUID              : 0\n"
                   "Time              : Thu Jan  1 00:00:00 1970\n"
                   "                    (0 usecs 0(H) jiffies) \n"
                   " ");
}

TEST(NullText, NullOpcodeNameLeavesTheNameEmpty)
{
    reset_fake();
    // The name is printed only for a rejected opcode, so the answer has to differ from the fake's
    // default of 7008.
    fake().answer_opcode = 42;
    fake().opcode_name_null = true;
    const std::string out = capture_stdout([] { EXPECT_EQ(exceptionlog_cli(), 1); });
    // With a name the text would read "(OPC_42(42))"; without one, the outer parenthesis is
    // followed directly by "(42)".
    EXPECT_EQ(out, "Received invalid opcode ((42)) waiting for responsefrom Exp logger");
}

} // namespace
} // namespace exlog::test
