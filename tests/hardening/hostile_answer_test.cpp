// Answers of the transport that come close to the expected ones without
// being them: every bit of the opcode and of the error number counts.
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "exception_log_record_layout.h"
#include "exceptionlog.h"
#include "fake_platform.h"
#include "stdout_capture.h"

namespace exlog::test {
namespace {

class NearOpcode : public testing::TestWithParam<std::int32_t> {};

// The payload holds an in-use record, which must not be printed.
TEST_P(NearOpcode, IsRejectedAndTheMessageStillDropped)
{
    reset_fake();
    unsigned char payload[log_record::size] = {};
    payload[log_record::in_use.offset] = log_record::in_use_mark;
    fake().payload = payload;
    fake().payload_size = sizeof payload;
    fake().answer_opcode = GetParam();

    std::int32_t result = -1;
    const std::string out = capture_stdout([&] { result = exceptionlog_cli(); });
    const std::string n = std::to_string(GetParam());
    EXPECT_EQ(out, "Received invalid opcode (OPC_" + n + "(" + n + ")) waiting for responsefrom Exp logger");
    EXPECT_EQ(result, 1);
    ASSERT_GE(fake().calls.size(), 2U);
    EXPECT_EQ(fake().calls[fake().calls.size() - 2], "mts_drop(5, msg)");
    EXPECT_EQ(fake().calls.back(), "mts_unbind(5, 0)");
}

INSTANTIATE_TEST_SUITE_P(Opcodes, NearOpcode,
                         testing::Values(0, 7007, 7009, -7008, 7008 + 65536, 7008 - 65536,
                                         static_cast<std::int32_t>(7008U | 0x80000000U), INT_MIN, INT_MAX,
                                         7008 << 8));

struct ErrnoRow {
    const char *name;
    std::int32_t error;
    const char *printed;
};

void PrintTo(const ErrnoRow &row, std::ostream *os)
{
    *os << row.name;
}

// Only 62 itself means the wait ran out.
const ErrnoRow receive_errnos[] = {
    {"TimeOutPlus65536", 62 + 65536, "Error receiving response from Exp logger: 65598\n"},
    {"MinusTimeOut", -62, "Error receiving response from Exp logger: -62\n"},
    {"TimeOutWithTopBit", static_cast<std::int32_t>(62U | 0x80000000U),
     "Error receiving response from Exp logger: -2147483586\n"},
    {"Smallest", INT_MIN, "Error receiving response from Exp logger: -2147483648\n"},
    {"TimeOut", 62, "Timed out waiting for response from Exp logger"},
};

class ReceiveErrno : public testing::TestWithParam<ErrnoRow> {};

TEST_P(ReceiveErrno, IsATimeOutOnlyWhenItIs62)
{
    reset_fake();
    fake().recv_result = -1;
    fake().errnos = {GetParam().error};
    std::int32_t result = -1;
    const std::string out = capture_stdout([&] { result = exceptionlog_cli(); });
    EXPECT_EQ(out, GetParam().printed);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(fake().dropped_msgs.size(), 0U);
    EXPECT_EQ(fake().calls.back(), "mts_unbind(5, 0)");
}

INSTANTIATE_TEST_SUITE_P(Errnos, ReceiveErrno, testing::ValuesIn(receive_errnos),
                         [](const auto &info) { return std::string(info.param.name); });

// A null payload is reported before its size is asked for, so a size that
// has nothing behind it is never used.
TEST(HostileAnswer, NullPayloadWithHugeSizeIsReportedAndNotWalked)
{
    reset_fake();
    fake().payload = nullptr;
    fake().payload_size = UINT32_MAX;
    const std::string out = capture_stdout([] { EXPECT_EQ(exceptionlog_cli(), 1); });
    EXPECT_EQ(out, "Exp logger passed back NULL pointer\n");
    EXPECT_EQ(fake().calls.back(), "mts_unbind(5, 0)");
}

} // namespace
} // namespace exlog::test
