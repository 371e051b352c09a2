/*
 * Routes messages between in-process queues under one mutex. bind() or bind_service() gives a
 * queue an address and a handle; send() and send_message() pass through route(), which puts the
 * message in the destination's inbox and wakes a waiter. recv() moves a message from the inbox
 * into held_ and fills a record whose number the opcode, payload and drop calls look up, while
 * take() hands it straight to a service. A count of answers due ties the two sides together:
 * route() raises it, settle() lowers it, and wait_for() stops its clock while it is above zero.
 */
#include "standin/message_transport.h"

#include <cstdio>
#include <cstring>

namespace exlog::standin {

namespace {

// Also accepted as a handle by errno_of(), where it selects the error of the last failed bind.
constexpr std::int32_t failure = -1;
constexpr std::int32_t client_kind = 2;
constexpr std::int32_t any_sap = -1;
constexpr std::uint32_t descriptor_version = 1;
constexpr std::int32_t max_priority = 3;
constexpr std::uint32_t record_check = 0x6D747331; // tells a live record from a stale one

// Message record words.
enum : std::size_t { w_number, w_opcode, w_size, w_node, w_sap, w_queue, w_check };

// The cast comes before the shift because a bare byte promotes to a signed int, and 0xFE shifted
// by 24 would reach its sign bit. Bytes FE 00 00 00 give 0xFE000000.
std::uint32_t be32(const unsigned char *p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

void put_be32(unsigned char *p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}

} // namespace

Address address_of(const mts_addr_t &bytes)
{
    return Address{be32(bytes.bytes), be32(bytes.bytes + 4)};
}

mts_addr_t bytes_of(Address address)
{
    mts_addr_t bytes{};
    put_be32(bytes.bytes, address.node);
    put_be32(bytes.bytes + 4, address.sap);
    return bytes;
}

void Transport::warn_on_stderr(const std::string &warning)
{
    std::fprintf(stderr, "stand-in transport: warning: %s\n", warning.c_str());
}

// held() and unbind() call the sink with the mutex locked, and the mutex is not recursive, so a
// sink must not call back into the transport.
Transport::Transport(WarningSink warn) : warn_(std::move(warn)) {}

Transport::~Transport()
{
    // No lock is taken, so no other thread may still be using the transport by now.
    for (const auto &[qh, queue] : queues_)
        if (!queue->service) {
            release_held_of(qh, *queue);
            warn_("queue " + std::to_string(qh) + " (\"" + queue->name + "\") was never unbound");
        }
}

// The caller holds the mutex. A handle without a queue has nowhere to keep the error; errno_of()
// answers bad_handle for it instead.
std::int32_t Transport::fail(std::int32_t qh, std::int32_t error)
{
    const auto found = queues_.find(qh);
    if (found != queues_.end())
        found->second->last_errno = error;
    return failure;
}

// The shared pointer keeps a queue and its condition variable alive for a thread still waiting on
// them after unbind() has erased the map entry.
std::shared_ptr<Transport::Queue> Transport::queue_of(std::int32_t qh) const
{
    const auto found = queues_.find(qh);
    return found == queues_.end() ? nullptr : found->second;
}

// The lock parameter is not read; it shows that the caller must hold the mutex. Errors go to
// bind_errno_ because a refused queue has no handle to keep them under.
std::int32_t Transport::add_queue(std::unique_lock<std::mutex> &, std::shared_ptr<Queue> queue)
{
    if (queues_.size() >= max_queues) {
        bind_errno_ = mts_errno::too_many_queues;
        return failure;
    }
    for (const auto &[qh, other] : queues_)
        if (other->address == queue->address) {
            bind_errno_ = mts_errno::address_in_use;
            return failure;
        }
    // Handles count up from 3 and are not given out again after an unbind, so an old handle finds
    // no queue.
    const std::int32_t qh = next_handle_++;
    queues_.emplace(qh, std::move(queue));
    return qh;
}

std::int32_t Transport::bind(std::int32_t kind, std::int32_t flags, const void *descriptor, const char *name)
{
    std::unique_lock lock(mutex_);
    // The injected fault comes before the argument checks and hides whatever error they would
    // give.
    if (faults_.bind_errno != 0) {
        bind_errno_ = faults_.bind_errno;
        return failure;
    }
    if (descriptor == nullptr || name == nullptr) {
        bind_errno_ = mts_errno::bad_pointer;
        return failure;
    }
    std::uint32_t words[6];
    // Reads 24 bytes whatever the caller passed; copying them puts no alignment demand on the
    // descriptor.
    std::memcpy(words, descriptor, sizeof words);
    if (kind != client_kind || flags < any_sap || words[0] != descriptor_version || words[2] == 0 ||
        (words[5] & 0xF) == 0) {
        bind_errno_ = mts_errno::invalid;
        return failure;
    }
    auto queue = std::make_shared<Queue>();
    queue->name = name;
    queue->depth = words[2];
    // With flags of -1 the first queue gets access point 0x1000 and the next 0x1001.
    queue->address = Address{local_node, flags == any_sap ? next_sap_++ : static_cast<std::uint32_t>(flags)};
    return add_queue(lock, std::move(queue));
}

std::int32_t Transport::bind_service(Address address, const std::string &name)
{
    std::unique_lock lock(mutex_);
    auto queue = std::make_shared<Queue>();
    queue->name = name;
    queue->address = address;
    queue->service = true;
    queue->depth = 1024;
    return add_queue(lock, std::move(queue));
}

std::int32_t Transport::route(std::unique_lock<std::mutex> &, Queue &from, Address dest, Message message)
{
    for (auto &[qh, queue] : queues_) {
        if (queue->address != dest)
            continue;
        if (queue->inbox.size() >= queue->depth) {
            from.last_errno = mts_errno::queue_full;
            return failure;
        }
        message.source = from.address;
        // Counted in the same locked step as the push, so a service cannot settle the request
        // before it is counted. A full inbox has returned already and leaves nothing to settle.
        if (queue->service && !from.service)
            ++from.answers_due;
        queue->inbox.push_back(std::move(message));
        queue->arrived.notify_one();
        return 0;
    }
    from.last_errno = mts_errno::unreachable;
    return failure;
}

std::int32_t Transport::send(std::int32_t qh, mts_addr_t dest, std::int32_t opcode, std::int32_t priority,
                             std::int32_t flags, std::int32_t, std::int32_t reserved1, std::int32_t reserved2)
{
    std::unique_lock lock(mutex_);
    const auto queue = queue_of(qh);
    if (queue == nullptr)
        return failure;
    if (priority < 0 || priority > max_priority || flags != 0 || reserved1 != 0 || reserved2 != 0)
        return fail(qh, mts_errno::invalid);
    Message request;
    request.opcode = opcode;
    return route(lock, *queue, address_of(dest), std::move(request));
}

// Bound addresses are unique, so at most one queue matches, and none if the client has unbound.
// The test for zero keeps the unsigned count from wrapping when a service sends something that no
// request asked for.
void Transport::settle(std::unique_lock<std::mutex> &, Address client)
{
    for (auto &[qh, queue] : queues_)
        if (queue->address == client && !queue->service && queue->answers_due > 0) {
            --queue->answers_due;
            queue->arrived.notify_all(); // a receive waiting for it counts its bound again
        }
}

std::int32_t Transport::send_message(std::int32_t qh, Address dest, Message message)
{
    std::unique_lock lock(mutex_);
    // The answer is given even where it cannot be delivered.
    settle(lock, dest);
    // Looked up after settling, so a service whose queue was unbound while it built an answer
    // still releases the client's wait. Settling and routing share one lock, so a client woken by
    // a delivered answer finds it in the inbox.
    const auto queue = queue_of(qh);
    if (queue == nullptr)
        return failure;
    return route(lock, *queue, dest, std::move(message));
}

std::optional<Message> Transport::wait_for(std::unique_lock<std::mutex> &lock, Queue &queue,
                                           std::optional<std::chrono::milliseconds> bound)
{
    const auto ready = [&queue] { return !queue.inbox.empty() || queue.closed; };
    if (!bound) {
        queue.arrived.wait(lock, ready);
    } else if (bound->count() > 0) {
        // The bound runs down only while no answer is due.
        std::chrono::steady_clock::duration left = *bound;
        // With a bound of 5 s and one request that the service leaves unanswered after 8 s, the
        // first 8 s cost nothing, the full 5 s then run down, and the wait ends after about 13 s.
        // Early wake-ups only subtract the time really spent.
        while (!ready()) {
            if (queue.answers_due > 0) {
                queue.arrived.wait(lock);
                continue;
            }
            if (left <= std::chrono::steady_clock::duration::zero())
                break;
            const auto start = std::chrono::steady_clock::now();
            queue.arrived.wait_for(lock, left);
            left -= std::chrono::steady_clock::now() - start;
        }
    }
    // A closed queue gives nothing even if messages remain in its inbox.
    if (queue.inbox.empty() || queue.closed)
        return std::nullopt;
    Message message = std::move(queue.inbox.front());
    queue.inbox.pop_front();
    return message;
}

std::int32_t Transport::recv(std::int32_t qh, mts_msg_t *msg, const void *options)
{
    std::unique_lock lock(mutex_);
    const auto queue = queue_of(qh);
    if (queue == nullptr)
        return failure;
    if (msg == nullptr || options == nullptr)
        return fail(qh, mts_errno::bad_pointer);
    // Checked before waiting, so an injected failure leaves queued messages in place and does not
    // disturb a receive that is already waiting.
    if (faults_.receive_errno != 0)
        return fail(qh, faults_.receive_errno);

    std::uint32_t words[10];
    std::memcpy(words, options, sizeof words);
    std::optional<std::chrono::milliseconds> bound;
    // Not waiting wins over everything, then the bound set on the transport, then the caller's
    // seconds. Words 0 and 2 of 1 and 5 wait 5 s, or 50 ms if set_receive_bound() gave 50 ms; with
    // neither bound the wait has no limit.
    if (words[0] == 0)
        bound = std::chrono::milliseconds{0};
    else if (receive_bound_)
        bound = receive_bound_;
    else if (words[2] != 0)
        bound = std::chrono::seconds{words[2]};

    std::optional<Message> message = wait_for(lock, *queue, bound);
    // The queue may have been unbound during the wait, which is told apart from an empty queue and
    // from a wait that ran out.
    if (!message)
        return fail(qh, queue->closed ? mts_errno::bad_handle
                                      : words[0] == 0 ? mts_errno::would_wait : mts_errno::timed_out);

    const std::uint32_t number = next_message_++;
    msg->words[w_number] = number;
    msg->words[w_opcode] = static_cast<std::uint32_t>(message->opcode);
    msg->words[w_size] = static_cast<std::uint32_t>(message->payload.size());
    msg->words[w_node] = message->source.node;
    msg->words[w_sap] = message->source.sap;
    msg->words[w_queue] = static_cast<std::uint32_t>(qh);
    msg->words[w_check] = number ^ record_check;
    held_.emplace(number, Held{qh, std::move(*message)});
    return 0;
}

std::optional<Message> Transport::take(std::int32_t qh, std::optional<std::chrono::milliseconds> bound)
{
    std::unique_lock lock(mutex_);
    const auto queue = queue_of(qh);
    if (queue == nullptr)
        return std::nullopt;
    return wait_for(lock, *queue, bound);
}

void Transport::leave_unanswered(Address source)
{
    std::unique_lock lock(mutex_);
    settle(lock, source);
}

// The caller holds the mutex. The check word rejects a record that recv() did not fill, such as
// one of all zeros; the lookup rejects one whose message was dropped, since its check word still
// matches.
Transport::Held *Transport::held(const mts_msg_t *msg, const char *operation)
{
    if (msg == nullptr) {
        warn_(std::string(operation) + ": no message record (null)");
        return nullptr;
    }
    const auto found = held_.find(msg->words[w_number]);
    if (msg->words[w_check] != (msg->words[w_number] ^ record_check) || found == held_.end()) {
        warn_(std::string(operation) + ": the message record describes no message held (" +
              "never received, or dropped already)");
        return nullptr;
    }
    return &found->second;
}

std::int32_t Transport::errno_of(std::int32_t qh) const
{
    std::unique_lock lock(mutex_);
    if (qh == failure)
        return bind_errno_;
    const auto queue = queue_of(qh);
    return queue == nullptr ? mts_errno::bad_handle : queue->last_errno;
}

std::int32_t Transport::opcode(const mts_msg_t *msg)
{
    std::unique_lock lock(mutex_);
    const Held *h = held(msg, "mts_opc_get");
    return h == nullptr ? failure : h->message.opcode;
}

// The pointer outlives the lock because map entries do not move when others come and go. It is
// valid until the message is dropped or its receiving queue is unbound.
void *Transport::payload(const mts_msg_t *msg)
{
    std::unique_lock lock(mutex_);
    Held *h = held(msg, "mts_payload_get");
    if (h == nullptr || !h->message.has_payload)
        return nullptr;
    // A payload of no bytes is still a payload: its pointer is not null.
    return h->message.payload.empty() ? &h->no_bytes : h->message.payload.data();
}

// Gives 0 for an empty payload and for none at all; only payload() tells the two apart.
std::uint32_t Transport::payload_size(const mts_msg_t *msg)
{
    std::unique_lock lock(mutex_);
    const Held *h = held(msg, "mts_payload_size");
    return h == nullptr ? 0 : static_cast<std::uint32_t>(h->message.payload.size());
}

std::int32_t Transport::drop(std::int32_t qh, mts_msg_t *msg)
{
    std::unique_lock lock(mutex_);
    if (queue_of(qh) == nullptr)
        return failure;
    const Held *h = held(msg, "mts_drop");
    if (h == nullptr)
        return fail(qh, mts_errno::invalid);
    // A message dropped through the wrong queue stays held and can still be dropped through the
    // right one.
    if (h->qh != qh) {
        warn_("mts_drop: message " + std::to_string(msg->words[w_number]) + " was received on queue " +
              std::to_string(h->qh) + ", not on queue " + std::to_string(qh));
        return fail(qh, mts_errno::invalid);
    }
    held_.erase(msg->words[w_number]);
    return 0;
}

void Transport::release_held_of(std::int32_t qh, const Queue &queue)
{
    for (auto i = held_.begin(); i != held_.end();) {
        if (i->second.qh != qh) {
            ++i;
            continue;
        }
        warn_("message " + std::to_string(i->first) + " (opcode " + std::to_string(i->second.message.opcode) +
              ") received on queue " + std::to_string(qh) + " (\"" + queue.name + "\") was never dropped");
        i = held_.erase(i);
    }
}

std::int32_t Transport::unbind(std::int32_t qh, std::int32_t)
{
    std::unique_lock lock(mutex_);
    const auto queue = queue_of(qh);
    if (queue == nullptr)
        return failure;
    // Payload pointers from messages received on this queue end here, dropped or not.
    release_held_of(qh, *queue);
    queue->closed = true;
    queue->arrived.notify_all();
    queues_.erase(qh);
    // The requests that a service had queued will not be answered.
    if (queue->service)
        for (const Message &request : queue->inbox)
            settle(lock, request.source);
    return 0;
}

// Only bind() and recv() consult the faults; services, which use bind_service() and take(), are
// unaffected.
void Transport::set_faults(TransportFaults faults)
{
    std::unique_lock lock(mutex_);
    faults_ = faults;
}

void Transport::set_receive_bound(std::optional<std::chrono::milliseconds> bound)
{
    std::unique_lock lock(mutex_);
    receive_bound_ = bound;
}

std::size_t Transport::bound_queues() const
{
    std::unique_lock lock(mutex_);
    return queues_.size();
}

std::size_t Transport::held_messages() const
{
    std::unique_lock lock(mutex_);
    return held_.size();
}

Transport &transport()
{
    static Transport instance;
    return instance;
}

} // namespace exlog::standin
