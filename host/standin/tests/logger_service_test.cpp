// The C entry points that start and stop the stand-in's exception logger
// service, with the plug-in's show command asking it through the platform
// functions.
#include <cerrno>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "standin/exception_logger.h"
#include "exceptionlog.h"
#include "standin/exceptionlog_standin.h"
#include "standin/message_transport.h"
#include "stdout_capture.h"

namespace exlog::standin {
namespace {

using testing::HasSubstr;

// The whole output when no queue is bound at the logger's address, so the tests compare it for
// equality; 113 is the error number of the failed send.
constexpr char no_logger[] = "Failed to send request to Exp logger: 113\n";

std::vector<unsigned char> slot_of_device(unsigned char dev_id)
{
    std::vector<unsigned char> slot(EXCEPTIONLOG_STANDIN_SLOT_SIZE, 0);
    // With the other bytes zero, this one alone decides the device id shown: 16 is printed as 16.
    slot[5] = dev_id;
    // Marks the slot as in use; without it the show command would pass over the slot and print
    // nothing.
    slot[160] = 1;
    return slot;
}

// Returns the output and leaves the command's return value in the argument, so the result is to be
// checked in a statement after the call.
std::string show(int &result)
{
    return exlog::test::capture_stdout([&] { result = exceptionlog_cli(); });
}

class LoggerService : public testing::Test {
protected:
    void TearDown() override
    {
        // The service belongs to the process and would outlive the test. The return value is
        // ignored because many tests have stopped it already or started none, which gives -ESRCH.
        // No queue may be left bound after it.
        exceptionlog_standin_stop_logger();
        EXPECT_EQ(transport().bound_queues(), 0U);
    }
};

TEST_F(LoggerService, TheShowCommandReachesTheLoggerOnlyWhileItRuns)
{
    int result = -1;
    // Asked before the start, during the run and after the stop: the first and last answers must
    // be the same, so the stop has to free the address and not merely fall silent.
    EXPECT_EQ(show(result), no_logger);
    EXPECT_EQ(result, 1);

    const std::vector<unsigned char> slot = slot_of_device(16);
    ASSERT_EQ(exceptionlog_standin_start_logger(slot.data(), slot.size()), 0);
    EXPECT_THAT(show(result), HasSubstr("*** Log# 0 ***\nDevice Id         : 16\nDevice Name       : Forwarding ASIC\n"));
    EXPECT_EQ(result, 0);

    ASSERT_EQ(exceptionlog_standin_stop_logger(), 0);
    EXPECT_EQ(show(result), no_logger);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(transport().held_messages(), 0U);
}

TEST_F(LoggerService, KeepsACopyOfTheSlots)
{
    std::vector<unsigned char> slot = slot_of_device(16);
    ASSERT_EQ(exceptionlog_standin_start_logger(slot.data(), slot.size()), 0);
    // Changes the caller's buffer after the start. The service still shows 16, so a caller may
    // reuse or free its buffer once the start has returned.
    slot[5] = 32;
    int result = -1;
    EXPECT_THAT(show(result), HasSubstr("Device Id         : 16\n"));
}

TEST_F(LoggerService, StartsAgainAfterItStopped)
{
    for (unsigned char dev_id : {16, 32}) {
        const std::vector<unsigned char> slot = slot_of_device(dev_id);
        ASSERT_EQ(exceptionlog_standin_start_logger(slot.data(), slot.size()), 0);
        int result = -1;
        EXPECT_THAT(show(result), HasSubstr("Device Id         : " + std::to_string(dev_id) + "\n"));
        // Without this stop the second round's start would be refused with -EADDRINUSE.
        ASSERT_EQ(exceptionlog_standin_stop_logger(), 0);
    }
}

TEST_F(LoggerService, ALogWithoutSlotsShowsNothing)
{
    // A null pointer is accepted with a size of zero; with any of a slot's bytes claimed, as in
    // the null_with_a_size case below, it is refused.
    ASSERT_EQ(exceptionlog_standin_start_logger(nullptr, 0), 0);
    int result = -1;
    EXPECT_EQ(show(result), "");
    EXPECT_EQ(result, 0);
}

struct RefusedStart {
    const char *name;
    // Passes a null pointer in place of the buffer, to be refused although the size is that of a
    // whole slot.
    bool null_slots;
    std::size_t size;
};

class RefusedLoggerStart : public LoggerService, public testing::WithParamInterface<RefusedStart> {};

TEST_P(RefusedLoggerStart, ReturnsEinvalAndStartsNothing)
{
    const RefusedStart &c = GetParam();
    // Larger than every size in the cases, so each size given stays within the buffer and the
    // refusal rests on the size or the null pointer alone.
    const std::vector<unsigned char> slots(2 * EXCEPTIONLOG_STANDIN_SLOT_SIZE + 1, 0);
    EXPECT_EQ(exceptionlog_standin_start_logger(c.null_slots ? nullptr : slots.data(), c.size), -EINVAL);
    EXPECT_EQ(transport().bound_queues(), 0U);
    // Finding nothing to stop shows that the refused start left no service behind.
    EXPECT_EQ(exceptionlog_standin_stop_logger(), -ESRCH);
}

// The sizes lie one byte to either side of a whole slot, and at a single byte.
INSTANTIATE_TEST_SUITE_P(
    EachBadSize, RefusedLoggerStart,
    testing::Values(RefusedStart{"short_slot", false, EXCEPTIONLOG_STANDIN_SLOT_SIZE - 1},
                    RefusedStart{"slot_and_a_byte", false, EXCEPTIONLOG_STANDIN_SLOT_SIZE + 1},
                    RefusedStart{"one_byte", false, 1},
                    RefusedStart{"null_with_a_size", true, EXCEPTIONLOG_STANDIN_SLOT_SIZE}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(LoggerService, ASecondStartIsRefusedAndTheFirstKeepsServing)
{
    const std::vector<unsigned char> first = slot_of_device(16);
    const std::vector<unsigned char> second = slot_of_device(32);
    ASSERT_EQ(exceptionlog_standin_start_logger(first.data(), first.size()), 0);
    // The refused start must not replace the first log either: device 16 is still shown, not 32.
    EXPECT_EQ(exceptionlog_standin_start_logger(second.data(), second.size()), -EADDRINUSE);
    int result = -1;
    EXPECT_THAT(show(result), HasSubstr("Device Id         : 16\n"));
}

TEST_F(LoggerService, AStartWhileALoggerOfTheProgramsOwnHoldsTheAddressIsRefused)
{
    // Binds the logger's address on the process's transport directly, without the C service. The
    // service therefore has nothing to stop, and the one queue counted below is this logger's. It
    // is destroyed before TearDown expects no queue at all.
    ExceptionLogger own(transport(), slot_of_device(16));
    const std::vector<unsigned char> slot = slot_of_device(32);
    EXPECT_EQ(exceptionlog_standin_start_logger(slot.data(), slot.size()), -EADDRINUSE);
    EXPECT_EQ(exceptionlog_standin_stop_logger(), -ESRCH);
    EXPECT_EQ(transport().bound_queues(), 1U);
}

TEST_F(LoggerService, StoppingWhatWasNeverStartedReturnsEsrch)
{
    EXPECT_EQ(exceptionlog_standin_stop_logger(), -ESRCH);
}

} // namespace
} // namespace exlog::standin
