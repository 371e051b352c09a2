// The stand-in transport: routing, real waits and their bounds, and misuse
// that must end in an error number or a warning, never a crash.
#include <cctype>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "standin/exception_logger.h"
#include "standin/message_transport.h"

namespace exlog::standin {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::SizeIs;

using Clock = std::chrono::steady_clock;

// The plug-in's descriptor and receive options.
struct Descriptor {
    // Word 0 is the version, word 2 the depth (0x400 is 1024 messages) and word 5 the priorities.
    // A test changes one word to get a bind that is refused or a queue that fills up early.
    std::uint32_t words[6] = {1, 0, 0x400, 0, 0, 0xF};
};
struct Options {
    // Word 0 at zero receives without waiting; otherwise word 2 gives the longest wait in seconds,
    // here 3.
    std::uint32_t words[10] = {1, 0, 3};
};

// In the byte form of an address the sap 0x3C4 is the last two bytes, 0x03 and 0xC4.
constexpr Address service{local_node, 0x3C4};

class TransportTest : public testing::Test {
protected:
    // Stands before the transport so that it is destroyed after it: the transport still adds
    // warnings through the callback while it ends.
    std::vector<std::string> warnings;
    // Optional so that a test can end the transport with reset() and then look at the warnings
    // this gave.
    std::optional<Transport> t{std::in_place, [this](const std::string &w) { warnings.push_back(w); }};
    // Minus one until received_answer() first binds the service; the queue then stays bound for
    // the rest of the test.
    std::int32_t service_qh = -1;

    // With sap -1 several clients can be bound side by side. A test passes a sap of its own when
    // it must know the queue's address in advance.
    std::int32_t bind_client(Descriptor d = {}, std::int32_t sap = -1)
    {
        return t->bind(2, sap, d.words, "test client");
    }
    // A message from the service to the client's address.
    void answer(std::int32_t service_qh, Address to, std::int32_t opcode, std::vector<unsigned char> payload,
                bool has_payload = true)
    {
        Message m;
        m.opcode = opcode;
        // Kept apart from the bytes, because an answer with an empty payload and one with none
        // read differently at the receiver.
        m.has_payload = has_payload;
        m.payload = std::move(payload);
        // A failure here ends answer() only; the test goes on and then fails at its receive.
        ASSERT_EQ(t->send_message(service_qh, to, std::move(m)), 0);
    }
    // Sends a request from the client and answers it from the service.
    mts_msg_t received_answer(std::int32_t qh, std::vector<unsigned char> payload, bool has_payload = true)
    {
        // Binds on the first call and reuses the queue on later ones, since a second bind of the
        // same address would be refused.
        if (service_qh < 0)
            service_qh = t->bind_service(service, "service");
        const std::int32_t sq = service_qh;
        EXPECT_EQ(t->send(qh, bytes_of(service), 7008, 0, 0, 0, 0, 0), 0);
        // No wait is needed: the send has returned, so the request is already on the service's
        // queue.
        const std::optional<Message> request = t->take(sq, 0ms);
        EXPECT_TRUE(request.has_value());
        // If the request is missing, the failure is already recorded and a default address stands
        // in, so the empty optional is not read.
        answer(sq, request ? request->source : Address{}, 7008, std::move(payload), has_payload);
        mts_msg_t msg{};
        Options o;
        // The message stays held by the client's queue; the caller has to drop it there before the
        // unbind, or the unbind warns.
        EXPECT_EQ(t->recv(qh, &msg, o.words), 0);
        return msg;
    }
};

TEST_F(TransportTest, RoutesARequestByAddressAndItsAnswerBackToTheSender)
{
    const std::int32_t qh = bind_client();
    const std::int32_t sq = t->bind_service(service, "service");
    ASSERT_EQ(t->send(qh, mts_addr_t{{0xFE, 0, 0, 0, 0, 0, 0x03, 0xC4}}, 7008, 0, 0, 0, 0, 0), 0);

    const std::optional<Message> request = t->take(sq, 0ms);
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->opcode, 7008);
    EXPECT_FALSE(request->has_payload);
    // The request's source is the address of the client's queue, which is how the answer finds its
    // way back.
    answer(sq, request->source, 7008, {1, 2, 3});

    mts_msg_t msg{};
    Options o;
    ASSERT_EQ(t->recv(qh, &msg, o.words), 0);
    EXPECT_EQ(t->opcode(&msg), 7008);
    ASSERT_EQ(t->payload_size(&msg), 3U);
    EXPECT_EQ(std::memcmp(t->payload(&msg), "\1\2\3", 3), 0);
    // A message counts as held from its receive to its drop, so that it is one here and zero after
    // the drop.
    EXPECT_EQ(t->held_messages(), 1U);
    EXPECT_EQ(t->drop(qh, &msg), 0);
    EXPECT_EQ(t->unbind(qh, 0), 0);
    EXPECT_EQ(t->held_messages(), 0U);
    EXPECT_THAT(warnings, IsEmpty());
}

TEST_F(TransportTest, ReceiveWaitsForAnAnswerThatComesLater)
{
    const std::int32_t qh = bind_client();
    const std::int32_t sq = t->bind_service(service, "service");
    ASSERT_EQ(t->send(qh, bytes_of(service), 7008, 0, 0, 0, 0, 0), 0);
    std::thread late([&] {
        // With no limit given, the take waits until the request is there or the queue is unbound.
        const std::optional<Message> request = t->take(sq, std::nullopt);
        std::this_thread::sleep_for(100ms);
        answer(sq, request->source, 7008, {});
    });
    const auto start = Clock::now();
    mts_msg_t msg{};
    Options o; // waits up to 3 s
    // An EXPECT, so that a failure still reaches the join below: destroying a thread that was not
    // joined ends the whole program.
    EXPECT_EQ(t->recv(qh, &msg, o.words), 0);
    EXPECT_GE(Clock::now() - start, 100ms);
    late.join();
    EXPECT_EQ(t->drop(qh, &msg), 0);
    EXPECT_EQ(t->unbind(qh, 0), 0);
}

TEST_F(TransportTest, ReceiveGivesUpAfterTheSecondsOfWordTwoWithErrorNumber62)
{
    const std::int32_t qh = bind_client();
    Options o;
    // One second instead of the usual 3, so that a receive with a fixed wait of 3 seconds can be
    // told from one that reads the word.
    o.words[2] = 1;
    mts_msg_t msg{};
    const auto start = Clock::now();
    // In a thread of its own: a receive that ignores word 2 and waits on
    // fails the test instead of hanging it.
    std::future<std::int32_t> received =
        std::async(std::launch::async, [&] { return t->recv(qh, &msg, o.words); });
    if (received.wait_for(20s) != std::future_status::ready) {
        ADD_FAILURE() << "the receive still waits after 20 s";
        // Without the unbind, get() below would block on a receive that does not return.
        t->unbind(qh, 0); // which wakes it
    }
    EXPECT_EQ(received.get(), -1);
    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, 1s);
    // The limit lies just under the 3 seconds of the unchanged options and leaves a slow machine
    // 1.9 seconds to spare.
    EXPECT_LT(waited, 2900ms) << "not the 1 s of word 2";
    EXPECT_EQ(t->errno_of(qh), mts_errno::timed_out);
    EXPECT_EQ(t->errno_of(qh), 62);
    EXPECT_EQ(t->held_messages(), 0U);
    EXPECT_EQ(t->unbind(qh, 0), 0);
}

TEST_F(TransportTest, AReceiveBoundSetOnTheTransportTakesThePlaceOfTheOptionsSeconds)
{
    // Set before the receive; 50 ms replaces the 3 seconds that the options still ask for, and the
    // upper limit below shows that those were not used.
    t->set_receive_bound(50ms);
    const std::int32_t qh = bind_client();
    Options o; // 3 s
    mts_msg_t msg{};
    const auto start = Clock::now();
    EXPECT_EQ(t->recv(qh, &msg, o.words), -1);
    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, 50ms);
    EXPECT_LT(waited, 2900ms);
    EXPECT_EQ(t->errno_of(qh), 62);
    t->unbind(qh, 0);
}

TEST_F(TransportTest, WordZeroOfTheOptionsAtZeroReceivesWithoutWaiting)
{
    const std::int32_t qh = bind_client();
    Options o;
    o.words[0] = 0;
    mts_msg_t msg{};
    EXPECT_EQ(t->recv(qh, &msg, o.words), -1);
    // An error number of its own, so a caller can tell an empty queue from a wait that ran out.
    EXPECT_EQ(t->errno_of(qh), mts_errno::would_wait);
    t->unbind(qh, 0);
}

// A receive on a thread of its own, so that one that waits on for ever
// fails the test instead of hanging it; its result.
std::int32_t receive_within_20s(Transport &t, std::int32_t qh, mts_msg_t &msg, const Options &o)
{
    // The lambda holds references to the caller's message and options. They stay valid because
    // get() waits for the receive to end before this function returns.
    std::future<std::int32_t> received = std::async(std::launch::async, [&] { return t.recv(qh, &msg, o.words); });
    if (received.wait_for(20s) != std::future_status::ready) {
        ADD_FAILURE() << "the receive still waits after 20 s";
        // On this path the queue is already unbound when the caller goes on, so its own unbind
        // will fail.
        t.unbind(qh, 0); // which wakes it
    }
    return received.get();
}

// The bound counts no time in which the service holds the request: a service
// that takes fifty times the bound to answer is still waited for.
TEST_F(TransportTest, TheBoundDoesNotRunWhileTheServiceBuildsItsAnswer)
{
    // Must be far shorter than the service's 50 ms, or the receive could succeed even if the bound
    // ran all the time.
    t->set_receive_bound(1ms);
    const std::int32_t qh = bind_client();
    const std::int32_t sq = t->bind_service(service, "service");
    ASSERT_EQ(t->send(qh, bytes_of(service), 7008, 0, 0, 0, 0, 0), 0);
    std::thread slow([&] {
        // From the send to the answer a reply is due to the client, so its 1 ms does not run,
        // neither before this take nor during the sleep after it.
        const std::optional<Message> request = t->take(sq, std::nullopt);
        std::this_thread::sleep_for(50ms);
        answer(sq, request->source, 7008, {4});
    });
    mts_msg_t msg{};
    EXPECT_EQ(receive_within_20s(*t, qh, msg, Options{}), 0);
    slow.join();
    EXPECT_EQ(t->payload_size(&msg), 1U);
    EXPECT_EQ(t->drop(qh, &msg), 0);
    EXPECT_EQ(t->unbind(qh, 0), 0);
}

// A request that will not be answered, left so by the service or never
// taken by a service that goes away, lets the bound run out.
TEST_F(TransportTest, TheBoundRunsOnceNoAnswerIsComing)
{
    t->set_receive_bound(20ms);
    // Both rounds end in the same timeout, reached in two ways: the service takes the request and
    // gives it up, or leaves with the request still on its queue.
    for (const bool service_goes_away : {false, true}) {
        const std::int32_t qh = bind_client();
        const std::int32_t sq = t->bind_service(service, "service");
        ASSERT_EQ(t->send(qh, bytes_of(service), 7008, 0, 0, 0, 0, 0), 0);
        if (service_goes_away) {
            // Nobody has taken the request yet; the unbind has to release the waiting client from
            // it, or the bound would not start to run.
            t->unbind(sq, 0);
        } else {
            const std::optional<Message> request = t->take(sq, 0ms);
            ASSERT_TRUE(request.has_value());
            // Tells the transport that this client will get no answer. Taking the request is not
            // enough, as the client would go on waiting for the service to finish.
            t->leave_unanswered(request->source);
        }
        mts_msg_t msg{};
        EXPECT_EQ(receive_within_20s(*t, qh, msg, Options{}), -1) << "service goes away: " << service_goes_away;
        EXPECT_EQ(t->errno_of(qh), mts_errno::timed_out);
        t->unbind(qh, 0);
        // The first round must free the address for the next round's bind; in the second it was
        // unbound above.
        if (!service_goes_away)
            t->unbind(sq, 0);
    }
}

// Told not to wait, a receive does not wait for an answer on its way either.
TEST_F(TransportTest, AReceiveThatMustNotWaitDoesNotWaitForAnAnswerDue)
{
    const std::int32_t qh = bind_client();
    const std::int32_t sq = t->bind_service(service, "service");
    // The request stays on the service's queue, so an answer is due and the bound would not run.
    // Only word 0 at zero can make this receive return.
    ASSERT_EQ(t->send(qh, bytes_of(service), 7008, 0, 0, 0, 0, 0), 0);
    Options o;
    o.words[0] = 0;
    mts_msg_t msg{};
    EXPECT_EQ(receive_within_20s(*t, qh, msg, o), -1);
    EXPECT_EQ(t->errno_of(qh), mts_errno::would_wait);
    t->unbind(qh, 0);
    t->unbind(sq, 0);
}

TEST_F(TransportTest, AnUnbindWakesAServiceWaitingOnItsQueue)
{
    const std::int32_t sq = t->bind_service(service, "service");
    // Starts with a message in it, so that finding it empty at the end shows that the take
    // returned nothing, and not merely that it was not reached.
    std::optional<Message> got = Message{};
    std::thread waiter([&] { got = t->take(sq, std::nullopt); });
    // Gives the thread time to be waiting in the take before the queue goes away.
    std::this_thread::sleep_for(20ms);
    t->unbind(sq, 0);
    // The join comes before the check, since the thread writes the variable that is read there.
    waiter.join();
    EXPECT_FALSE(got.has_value());
}

TEST_F(TransportTest, AnUnknownHandleFailsEveryOperationWithErrorNumber9)
{
    const std::int32_t unknown = 77;
    mts_msg_t msg{};
    Options o;
    EXPECT_EQ(t->send(unknown, bytes_of(service), 7008, 0, 0, 0, 0, 0), -1);
    EXPECT_EQ(t->recv(unknown, &msg, o.words), -1);
    EXPECT_EQ(t->drop(unknown, &msg), -1);
    EXPECT_EQ(t->unbind(unknown, 0), -1);
    // The error number can be asked for even under a handle that was not bound.
    EXPECT_EQ(t->errno_of(unknown), mts_errno::bad_handle);

    const std::int32_t qh = bind_client();
    t->unbind(qh, 0);
    // Once unbound, a handle is as unknown as one that was not given out, and a second unbind
    // fails in the same way.
    EXPECT_EQ(t->unbind(qh, 0), -1) << "a handle is not bound twice";
    EXPECT_EQ(t->errno_of(qh), mts_errno::bad_handle);
}

TEST_F(TransportTest, ADoubleDropIsAnErrorAndAWarning)
{
    const std::int32_t qh = bind_client();
    mts_msg_t msg = received_answer(qh, {9});
    ASSERT_EQ(t->drop(qh, &msg), 0);
    // Checked between the two drops, so that the one warning below can only come from the second.
    EXPECT_THAT(warnings, IsEmpty());

    EXPECT_EQ(t->drop(qh, &msg), -1);
    EXPECT_EQ(t->errno_of(qh), mts_errno::invalid);
    ASSERT_THAT(warnings, SizeIs(1));
    EXPECT_THAT(warnings[0], HasSubstr("mts_drop"));
    EXPECT_THAT(warnings[0], HasSubstr("dropped already"));
    t->unbind(qh, 0);
}

TEST_F(TransportTest, ARecordNoLongerHeldReadsAsNothingWithAWarning)
{
    const std::int32_t qh = bind_client();
    mts_msg_t msg = received_answer(qh, {9});
    t->drop(qh, &msg);

    // The caller's record still exists after the drop, but the transport no longer holds its
    // message: each reader returns its value for nothing and warns under the name of its C
    // function.
    EXPECT_EQ(t->opcode(&msg), -1);
    EXPECT_EQ(t->payload(&msg), nullptr);
    EXPECT_EQ(t->payload_size(&msg), 0U);
    EXPECT_EQ(t->opcode(nullptr), -1);
    // Four warnings for four calls, in the order of the calls; the last is for the null record.
    EXPECT_THAT(warnings, ElementsAre(HasSubstr("mts_opc_get"), HasSubstr("mts_payload_get"),
                                      HasSubstr("mts_payload_size"), HasSubstr("null")));
    t->unbind(qh, 0);
}

TEST_F(TransportTest, ARecordThatTheTransportDidNotFillIsNotTakenForOne)
{
    const std::int32_t qh = bind_client();
    mts_msg_t held = received_answer(qh, {9});
    mts_msg_t forged = held;
    // One bit changed in a copy is enough for the transport not to recognise it as a record it
    // filled.
    forged.words[6] ^= 1;
    EXPECT_EQ(t->drop(qh, &forged), -1);
    EXPECT_THAT(warnings, SizeIs(1));
    // The original can still be dropped, so the refused drop released nothing.
    EXPECT_EQ(t->drop(qh, &held), 0);
    t->unbind(qh, 0);
}

TEST_F(TransportTest, AMessageIsDroppedOnlyOnTheQueueThatReceivedIt)
{
    const std::int32_t qh = bind_client();
    const std::int32_t other = bind_client();
    mts_msg_t msg = received_answer(qh, {9});
    // The refusal leaves the message held, and the drop on its own queue below still succeeds.
    EXPECT_EQ(t->drop(other, &msg), -1);
    EXPECT_THAT(warnings, ElementsAre(HasSubstr("not on queue")));
    EXPECT_EQ(t->drop(qh, &msg), 0);
    t->unbind(qh, 0);
    t->unbind(other, 0);
}

TEST_F(TransportTest, AMessageNeverDroppedIsReleasedAtTheUnbindWithAWarning)
{
    const std::int32_t qh = bind_client();
    // The record is thrown away, so no drop is possible and the unbind has to release the message.
    // It still returns 0: the warning is the only sign.
    received_answer(qh, {9});
    EXPECT_EQ(t->unbind(qh, 0), 0);
    EXPECT_EQ(t->held_messages(), 0U);
    EXPECT_THAT(warnings, ElementsAre(HasSubstr("was never dropped")));
}

TEST_F(TransportTest, AQueueNeverUnboundIsReportedWhenTheTransportEnds)
{
    bind_client();
    // Ends the transport while the vector of warnings is still there to be read.
    t.reset();
    EXPECT_THAT(warnings, ElementsAre(HasSubstr("was never unbound")));
}

TEST_F(TransportTest, AnAnswerWithoutAPayloadDiffersFromAnEmptyOne)
{
    const std::int32_t qh = bind_client();
    // The payload pointer is what tells the two apart: null for an answer without one, not null
    // for an empty one, although that has a size of 0.
    mts_msg_t none = received_answer(qh, {}, false);
    EXPECT_EQ(t->payload(&none), nullptr);
    t->drop(qh, &none);
    mts_msg_t empty = received_answer(qh, {}, true);
    EXPECT_NE(t->payload(&empty), nullptr);
    EXPECT_EQ(t->payload_size(&empty), 0U);
    t->drop(qh, &empty);
    t->unbind(qh, 0);
}

TEST_F(TransportTest, ASendFindsNoQueueAtAnAddressThatNoOneBound)
{
    const std::int32_t qh = bind_client();
    EXPECT_EQ(t->send(qh, bytes_of(service), 7008, 0, 0, 0, 0, 0), -1);
    EXPECT_EQ(t->errno_of(qh), mts_errno::unreachable);
    // The address is still unbound, yet the error is a different one: the priority is checked
    // before the address is looked up.
    EXPECT_EQ(t->send(qh, bytes_of(service), 7008, 4, 0, 0, 0, 0), -1) << "priority 4";
    EXPECT_EQ(t->errno_of(qh), mts_errno::invalid);
    t->unbind(qh, 0);
}

TEST_F(TransportTest, AFullQueueRefusesTheNextMessage)
{
    Descriptor one;
    // A depth of one message, so the second send already finds the queue full.
    one.words[2] = 1;
    // A fixed sap, because the sender has to name the receiver's address.
    const std::int32_t receiver = bind_client(one, 0x2000);
    const std::int32_t sender = bind_client();
    const mts_addr_t to = bytes_of(Address{local_node, 0x2000});
    EXPECT_EQ(t->send(sender, to, 1, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(t->send(sender, to, 2, 0, 0, 0, 0, 0), -1);
    // The error number is kept under the sender's handle, as it is the sender's call that failed.
    EXPECT_EQ(t->errno_of(sender), mts_errno::queue_full);
    t->unbind(receiver, 0);
    t->unbind(sender, 0);
}

struct BindCase {
    const char *what;
    std::int32_t kind;
    std::int32_t sap;
    // The descriptor word to overwrite before the bind, with its new value. Cases that test the
    // kind or the sap write 1 to word 0, which is what it holds already.
    std::uint32_t word;
    std::uint32_t value;
    std::int32_t errno_expected;
};

class BindTest : public TransportTest, public testing::WithParamInterface<BindCase> {};

TEST_P(BindTest, FailsWithItsErrorNumberUnderHandleMinusOne)
{
    const BindCase &c = GetParam();
    // Takes the sap 0x3C4, so that the last case finds it in use.
    t->bind_service(service, "logger");
    Descriptor d;
    d.words[c.word] = c.value;
    EXPECT_EQ(t->bind(c.kind, c.sap, d.words, "q"), -1);
    // A failed bind gives no handle to ask under, so its error number is kept under -1.
    EXPECT_EQ(t->errno_of(-1), c.errno_expected);
}

// Each case breaks one thing and leaves the rest valid, so the expected number can come only from
// that.
INSTANTIATE_TEST_SUITE_P(
    Descriptors, BindTest,
    testing::Values(BindCase{"version 2", 2, -1, 0, 2, mts_errno::invalid},
                    BindCase{"depth 0", 2, -1, 2, 0, mts_errno::invalid},
                    BindCase{"no priority", 2, -1, 5, 0, mts_errno::invalid},
                    BindCase{"service kind", 1, -1, 0, 1, mts_errno::invalid},
                    BindCase{"sap below -1", 2, -2, 0, 1, mts_errno::invalid},
                    BindCase{"the logger's sap", 2, 0x3C4, 0, 1, mts_errno::address_in_use}),
    [](const auto &info) {
        // Test names may hold only letters, digits and underscores, so "sap below -1" becomes
        // "sap_below__1". The cast is needed because isalnum() is undefined for a negative char.
        std::string name = info.param.what;
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST_F(TransportTest, BindFailsForNullArgumentsAFullTableAndAnInjectedFault)
{
    Descriptor d;
    EXPECT_EQ(t->bind(2, -1, nullptr, "q"), -1);
    EXPECT_EQ(t->errno_of(-1), mts_errno::bad_pointer);
    EXPECT_EQ(t->bind(2, -1, d.words, nullptr), -1);
    EXPECT_EQ(t->errno_of(-1), mts_errno::bad_pointer);

    // Fills the table up to its limit. The ASSERT also ends the loop: if a bind failed early, the
    // count would stop rising and the loop would not end.
    while (t->bound_queues() < Transport::max_queues)
        ASSERT_NE(t->bind(2, -1, d.words, "filler"), -1);
    EXPECT_EQ(t->bind(2, -1, d.words, "one too many"), -1);
    EXPECT_EQ(t->errno_of(-1), mts_errno::too_many_queues);

    // A transport of its own, as the full table of the first would give the same error number
    // without any fault.
    Transport fresh([](const std::string &) {});
    fresh.set_faults(TransportFaults{mts_errno::too_many_queues, 0});
    EXPECT_EQ(fresh.bind(2, -1, d.words, "q"), -1);
    EXPECT_EQ(fresh.errno_of(-1), 24);
    // Leaves only the warnings of the reset to be counted, one for each of the queues still bound.
    warnings.clear();
    t.reset(); // the fillers are reported, not leaked
    EXPECT_THAT(warnings, SizeIs(Transport::max_queues));
}

TEST_F(TransportTest, AnInjectedReceiveFaultFailsTheReceiveWithItsNumber)
{
    // The first number, for the bind, is zero, so the client still gets its queue and only the
    // receive fails.
    t->set_faults(TransportFaults{0, mts_errno::io_error});
    const std::int32_t qh = bind_client();
    mts_msg_t msg{};
    Options o;
    EXPECT_EQ(t->recv(qh, &msg, o.words), -1);
    EXPECT_EQ(t->errno_of(qh), 5);
    EXPECT_EQ(t->recv(qh, nullptr, o.words), -1);
    t->unbind(qh, 0);
}

} // namespace
} // namespace exlog::standin
