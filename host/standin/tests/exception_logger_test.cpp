// The stand-in exception logger, alone and with the plug-in's show command
// calling it through the C operations, as on the device.
#include <chrono>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "standin/exception_logger.h"
#include "exceptionlog.h"
#include "standin/message_transport.h"
#include "stdout_capture.h"

namespace exlog::standin {
namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::IsEmpty;

// Three slots: in use, free, in use; each slot's bytes tell it apart.
std::vector<unsigned char> three_slots()
{
    // Each byte is 7 times its index, cut to eight bits: index 37 gives 259, stored as 3. As 7 is
    // odd, the pattern repeats only after 256 bytes, so a payload shifted or cut by a few bytes
    // would not compare equal.
    std::vector<unsigned char> slots(3 * slot_size);
    for (std::size_t i = 0; i < slots.size(); ++i)
        slots[i] = static_cast<unsigned char>(i * 7);
    // Byte 160 of a slot tells whether it is in use. The pattern has already left a value there
    // (160 * 7 = 1120, stored as 96), so the three flags must be written after the loop.
    slots[160] = 1;
    slots[slot_size + 160] = 0;
    slots[2 * slot_size + 160] = 1;
    return slots;
}

class LoggerTest : public testing::Test {
protected:
    // Declared before the transport, and so destroyed after it: the transport may still report a
    // queue left bound from its destructor, and the callback writes into this vector.
    std::vector<std::string> warnings;
    Transport t{[this](const std::string &w) { warnings.push_back(w); }};
    // Word 2 is the queue's depth, 0x400 or 1024 messages; bind refuses a zero there or in word 5.
    std::uint32_t descriptor[6] = {1, 0, 0x400, 0, 0, 0xF};
    // A word 0 other than zero makes the receive wait, for up to the 3 seconds of word 2 unless a
    // bound is set on the transport. The words not listed are zero.
    std::uint32_t options[10] = {1, 0, 3};
    mts_msg_t msg{};

    // One exchange as the plug-in makes it; the result of the receive.
    std::int32_t ask(std::int32_t &qh)
    {
        // The handle goes out through the reference because the caller still needs it: to read the
        // error number, to drop the message and to unbind.
        qh = t.bind(2, -1, descriptor, "Exp logger CLI");
        // The address is spelled out in bytes, not made by bytes_of(), so a fault in that helper
        // would show here. The last two bytes, 0x03 and 0xC4, are the sap 0x3C4. An ASSERT would
        // not compile in a function that returns a value.
        EXPECT_EQ(t.send(qh, mts_addr_t{{0xFE, 0, 0, 0, 0, 0, 0x03, 0xC4}}, 7008, 0, 0, 0, 0, 0), 0);
        return t.recv(qh, &msg, options);
    }
};

TEST_F(LoggerTest, AnswersTheLogRequestWithEverySlotInUseOrNot)
{
    const std::vector<unsigned char> slots = three_slots();
    ExceptionLogger logger(t, slots);
    std::int32_t qh;
    ASSERT_EQ(ask(qh), 0);
    EXPECT_EQ(t.opcode(&msg), 7008);
    // The size has to match before the payload is read, for the comparison below runs over
    // slots.size() bytes from its start.
    ASSERT_EQ(t.payload_size(&msg), slots.size());
    const auto *payload = static_cast<const unsigned char *>(t.payload(&msg));
    EXPECT_EQ(std::vector<unsigned char>(payload, payload + slots.size()), slots);
    // The payload is compared before the drop, since a dropped record reads as a null payload.
    t.drop(qh, &msg);
    t.unbind(qh, 0);
    EXPECT_THAT(warnings, IsEmpty());
}

TEST_F(LoggerTest, AnswersEachRequestAfresh)
{
    ExceptionLogger logger(t, three_slots());
    for (int i = 0; i < 3; ++i) {
        std::int32_t qh;
        ASSERT_EQ(ask(qh), 0) << "request " << i;
        t.drop(qh, &msg);
        t.unbind(qh, 0);
    }
    // Each round gave its client queue back, so one queue is left after three requests, not four.
    EXPECT_EQ(t.bound_queues(), 1U); // the logger's own
}

TEST_F(LoggerTest, AnswersWithTheOpcodeOrWithoutThePayloadAsItIsTold)
{
    {
        // The two loggers stand in blocks of their own because both bind the same address: the
        // first must be gone before the second starts.
        ExceptionLogger logger(t, three_slots(), LoggerAnswer::other_opcode, 42);
        std::int32_t qh;
        ASSERT_EQ(ask(qh), 0);
        EXPECT_EQ(t.opcode(&msg), 42);
        t.drop(qh, &msg);
        t.unbind(qh, 0);
    }
    {
        ExceptionLogger logger(t, three_slots(), LoggerAnswer::no_payload);
        std::int32_t qh;
        ASSERT_EQ(ask(qh), 0);
        EXPECT_EQ(t.opcode(&msg), 7008);
        EXPECT_EQ(t.payload(&msg), nullptr);
        t.drop(qh, &msg);
        t.unbind(qh, 0);
    }
}

TEST_F(LoggerTest, ALoggerThatDoesNotAnswerLetsTheWaitRunOut)
{
    // Takes the place of the 3 seconds in the options, so the test waits 50 ms.
    t.set_receive_bound(50ms);
    ExceptionLogger logger(t, three_slots(), LoggerAnswer::none);
    std::int32_t qh;
    EXPECT_EQ(ask(qh), -1);
    EXPECT_EQ(t.errno_of(qh), 62);
    t.unbind(qh, 0);
}

TEST_F(LoggerTest, OtherOpcodesGetNoAnswer)
{
    t.set_receive_bound(50ms);
    ExceptionLogger logger(t, three_slots());
    const std::int32_t qh = t.bind(2, -1, descriptor, "q");
    // The send succeeds, as the logger's queue takes a message of any opcode it is given here;
    // that 7009 is not served shows only in the receive, which times out with 62.
    ASSERT_EQ(t.send(qh, bytes_of(logger_address), 7009, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(t.recv(qh, &msg, options), -1);
    EXPECT_EQ(t.errno_of(qh), 62);
    t.unbind(qh, 0);
}

// The copy of a large log for the answer takes far longer than the bound,
// which does not count it.
TEST_F(LoggerTest, AnswersALargeLogWithinABoundShorterThanItsCopy)
{
    t.set_receive_bound(1ms);
    std::vector<unsigned char> slots(200000 * slot_size);
    // The flag of the last slot, at 199999 * slot_size + 160, is the one byte that is not zero.
    // Finding it in the answer shows that the copy reached the end of the log.
    slots[slots.size() - slot_size + 160] = 1;
    ExceptionLogger logger(t, slots);
    std::int32_t qh;
    ASSERT_EQ(ask(qh), 0) << "error " << t.errno_of(qh);
    ASSERT_EQ(t.payload_size(&msg), slots.size());
    EXPECT_EQ(static_cast<const unsigned char *>(t.payload(&msg))[slots.size() - slot_size + 160], 1);
    t.drop(qh, &msg);
    t.unbind(qh, 0);
}

TEST_F(LoggerTest, KeepsOnlyWholeSlots)
{
    // One byte more than a slot is refused by the constructor, while no bytes at all make a valid
    // log of zero slots.
    EXPECT_THROW(ExceptionLogger(t, std::vector<unsigned char>(slot_size + 1)), std::invalid_argument);
    ExceptionLogger empty(t, {});
    EXPECT_EQ(empty.slot_count(), 0U);
}

// The plug-in's show command on the process's transport: its output, and
// nothing of the transport's left held once it has returned.
class ShowCommandOnStandIn : public testing::Test {
protected:
    void TearDown() override
    {
        // The process's transport outlives the test, so a fault or bound left on it would reach
        // the next one. A logger local to the test body is already destroyed here.
        transport().set_faults({});
        transport().set_receive_bound(std::nullopt);
    }
};

TEST_F(ShowCommandOnStandIn, PrintsTheInUseSlotsAndGivesEverythingBack)
{
    std::vector<unsigned char> slots(3 * slot_size, 0);
    slots[160] = 1;
    slots[2 * slot_size + 160] = 1;
    ExceptionLogger logger(transport(), slots);
    // Starts at a value the command is not expected to return, so a command that did not run
    // cannot pass for a success.
    int result = -1;
    const std::string out = exlog::test::capture_stdout([&] { result = exceptionlog_cli(); });
    EXPECT_EQ(result, 0);
    EXPECT_THAT(out, HasSubstr("\n*** Log# 0 ***\nDevice Id         : 0\nDevice Name       : Unknown device 0\n"));
    // The third slot is printed as log 1: the number counts the slots in use and skips the free
    // one, so there is no log 2.
    EXPECT_THAT(out, HasSubstr("\n*** Log# 1 ***\n"));
    EXPECT_THAT(out, testing::Not(HasSubstr("Log# 2")));
    EXPECT_EQ(transport().held_messages(), 0U);
    EXPECT_EQ(transport().bound_queues(), 1U);
}

struct FailureCase {
    const char *name;
    // The first number fails the bind and the second the receive; zero injects nothing.
    TransportFaults faults;
    std::optional<LoggerAnswer> answer; // none: no logger at all
    const char *output;
};

class ShowCommandFailure : public ShowCommandOnStandIn, public testing::WithParamInterface<FailureCase> {};

TEST_P(ShowCommandFailure, PrintsThePlugInsMessageAndReturnsOne)
{
    const FailureCase &c = GetParam();
    transport().set_faults(c.faults);
    transport().set_receive_bound(50ms);
    // The logger is made with the faults already set, yet the bind case expects its queue to be
    // bound: the injected bind fault strikes the plug-in's bind and not the logger's.
    std::optional<ExceptionLogger> logger;
    if (c.answer)
        logger.emplace(transport(), std::vector<unsigned char>(slot_size, 1), *c.answer);
    int result = -1;
    const std::string out = exlog::test::capture_stdout([&] { result = exceptionlog_cli(); });
    EXPECT_EQ(out, c.output);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(transport().held_messages(), 0U);
    // What remains is the logger's own queue, if there is one; the command must unbind its queue
    // on every one of these failures.
    EXPECT_EQ(transport().bound_queues(), c.answer ? 1U : 0U);
}

// The send case has no logger, so nothing is bound at the address and the send fails with 113. The
// opcode case gives no opcode of its own and gets the logger's default, 7010.
INSTANTIATE_TEST_SUITE_P(
    EachFailure, ShowCommandFailure,
    testing::Values(
        FailureCase{"bind", {24, 0}, LoggerAnswer::log, "Failed to get mts queue handle for Exp logger CLI: 24\n"},
        FailureCase{"send", {}, std::nullopt, "Failed to send request to Exp logger: 113\n"},
        FailureCase{"timeout", {}, LoggerAnswer::none, "Timed out waiting for response from Exp logger"},
        FailureCase{"receive", {0, 5}, LoggerAnswer::log, "Error receiving response from Exp logger: 5\n"},
        FailureCase{"opcode", {}, LoggerAnswer::other_opcode,
                    "Received invalid opcode (EXCEPTION_LOG_NOT_READY(7010)) waiting for responsefrom Exp logger"},
        FailureCase{"null_payload", {}, LoggerAnswer::no_payload, "Exp logger passed back NULL pointer\n"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace exlog::standin
