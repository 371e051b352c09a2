// The stand-in message transport: queues bound by name, each at an address
// of its own, messages routed by address, and receives that wait for real.
//
// The values of the C operations, as this transport reads them:
// - mts_bind(kind, flags, descriptor, name): kind 2 is a client queue;
//   flags is the service access point asked for, -1 for one the transport
//   chooses. The descriptor's six words, in the processor's byte order:
//   0 version (1), 1 reserved, 2 queue depth in messages (1024 from the
//   plug-in), 3 and 4 reserved, 5 mask of the four priorities accepted.
// - mts_send(qh, dest, opcode, a4, ..., a8): dest is two big-endian words,
//   the node (0xFE000000 for this one) and the service access point; a4 is
//   the priority (0 to 3), a5 flags (0), a6 a transaction number, a7 and a8
//   are reserved (0). A request carries no payload.
// - mts_recv(qh, msg, options): of the ten option words, in the processor's
//   byte order, word 0 says whether to wait (1) or not (0) and word 2 bounds
//   the wait in seconds, 0 for no bound; the others are not read. The
//   bound counts only the time in which the queue has no answer due: from
//   when a request of the queue reaches a service until the service answers
//   it or leaves it unanswered, the wait goes on uncounted, so that the time
//   a service takes to build a large answer never runs it out.
// - The 28-byte message record, seven words: the message's number, opcode,
//   payload size, the sender's node and access point, the receiving queue's
//   handle, and the number again in a form that tells a stale record.
#pragma once

#include <chrono>
#include <compare>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <exceptionlog/platform/mts.h>

namespace exlog::standin {

// The error numbers of the transport, Linux's values.
namespace mts_errno {
inline constexpr std::int32_t io_error = 5;          // EIO: the receive failed
inline constexpr std::int32_t bad_handle = 9;        // EBADF: no queue has this handle
inline constexpr std::int32_t would_wait = 11;       // EAGAIN: nothing queued, and told not to wait
inline constexpr std::int32_t bad_pointer = 14;      // EFAULT: a null record, descriptor or options
inline constexpr std::int32_t invalid = 22;          // EINVAL: an argument the transport does not take
inline constexpr std::int32_t too_many_queues = 24;  // EMFILE: every queue is in use
inline constexpr std::int32_t timed_out = 62;        // ETIME: the wait ran out
inline constexpr std::int32_t address_in_use = 98;   // EADDRINUSE: the access point is bound already
inline constexpr std::int32_t queue_full = 105;      // ENOBUFS: the receiving queue is full
inline constexpr std::int32_t unreachable = 113;     // EHOSTUNREACH: no queue is bound at the address
} // namespace mts_errno

struct Address {
    std::uint32_t node = 0;
    std::uint32_t sap = 0;
    auto operator<=>(const Address &) const = default;
};

inline constexpr std::uint32_t local_node = 0xFE000000;

Address address_of(const mts_addr_t &bytes);
mts_addr_t bytes_of(Address address);

struct Message {
    std::int32_t opcode = 0;
    Address source;
    bool has_payload = false; // a message may come without a payload at all
    std::vector<unsigned char> payload;
};

// Failures that the transport injects on demand; 0 for none.
struct TransportFaults {
    std::int32_t bind_errno = 0;    // every client bind fails with this error
    std::int32_t receive_errno = 0; // every receive of a client fails with this error
};

class Transport {
public:
    using WarningSink = std::function<void(const std::string &)>;
    static void warn_on_stderr(const std::string &warning);

    static constexpr std::size_t max_queues = 64;

    explicit Transport(WarningSink warn = warn_on_stderr);
    // Warns of every client queue still bound and every message never dropped.
    ~Transport();
    Transport(const Transport &) = delete;
    Transport &operator=(const Transport &) = delete;

    // The C operations, one for one.
    std::int32_t bind(std::int32_t kind, std::int32_t flags, const void *descriptor, const char *name);
    std::int32_t send(std::int32_t qh, mts_addr_t dest, std::int32_t opcode, std::int32_t priority,
                      std::int32_t flags, std::int32_t transaction, std::int32_t reserved1,
                      std::int32_t reserved2);
    std::int32_t recv(std::int32_t qh, mts_msg_t *msg, const void *options);
    std::int32_t errno_of(std::int32_t qh) const;
    std::int32_t opcode(const mts_msg_t *msg);
    void *payload(const mts_msg_t *msg);
    std::uint32_t payload_size(const mts_msg_t *msg);
    std::int32_t drop(std::int32_t qh, mts_msg_t *msg);
    std::int32_t unbind(std::int32_t qh, std::int32_t flags);

    // For the stand-in's services: a queue at a fixed address, whole
    // messages sent and taken. take() waits up to `bound` (forever when
    // none) and gives nothing when the wait runs out or the queue is unbound.
    // A service answers each request that it takes with send_message() to
    // the request's source, or else calls leave_unanswered() for it: until
    // one of the two, the sender's receive waits without counting its bound.
    std::int32_t bind_service(Address address, const std::string &name);
    std::int32_t send_message(std::int32_t qh, Address dest, Message message);
    std::optional<Message> take(std::int32_t qh, std::optional<std::chrono::milliseconds> bound);
    void leave_unanswered(Address source);

    void set_faults(TransportFaults faults);
    // Bounds every client wait at `bound` in place of the options' seconds.
    void set_receive_bound(std::optional<std::chrono::milliseconds> bound);

    std::size_t bound_queues() const;
    std::size_t held_messages() const;

private:
    struct Queue {
        std::string name;
        Address address;
        bool service = false;
        std::size_t depth = 0;
        std::deque<Message> inbox;
        std::condition_variable arrived;
        bool closed = false;
        std::int32_t last_errno = 0;
        // Of a client queue: its requests that a service holds, queued or
        // taken, and has neither answered nor left unanswered.
        std::size_t answers_due = 0;
    };
    struct Held {
        std::int32_t qh;
        Message message;
        unsigned char no_bytes = 0; // where a payload of no bytes points
    };

    std::int32_t fail(std::int32_t qh, std::int32_t error);
    std::int32_t add_queue(std::unique_lock<std::mutex> &lock, std::shared_ptr<Queue> queue);
    std::shared_ptr<Queue> queue_of(std::int32_t qh) const;
    void settle(std::unique_lock<std::mutex> &lock, Address client);
    std::int32_t route(std::unique_lock<std::mutex> &lock, Queue &from, Address dest, Message message);
    std::optional<Message> wait_for(std::unique_lock<std::mutex> &lock, Queue &queue,
                                    std::optional<std::chrono::milliseconds> bound);
    Held *held(const mts_msg_t *msg, const char *operation);
    void release_held_of(std::int32_t qh, const Queue &queue);

    WarningSink warn_;
    mutable std::mutex mutex_;
    std::map<std::int32_t, std::shared_ptr<Queue>> queues_;
    std::map<std::uint32_t, Held> held_;
    std::int32_t next_handle_ = 3;
    std::uint32_t next_message_ = 1;
    std::uint32_t next_sap_ = 0x1000;
    std::int32_t bind_errno_ = 0; // what mts_errno_get(-1) tells after a failed bind
    TransportFaults faults_;
    std::optional<std::chrono::milliseconds> receive_bound_;
};

// The transport that the C operations reach.
Transport &transport();

} // namespace exlog::standin
