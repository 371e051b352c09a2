/*
 * Plays the platform's message queue and name lookups for the fuzz targets, and aborts when a
 * caller breaks their rules. begin_exchange loads the scripted answers, the mts calls move one
 * shared transport state from bind through send, receive and drop to unbind, and end_exchange
 * compares what was recorded with what the answers call for. The lookups stand outside that order:
 * they pick a text by key and count their calls in a second shared state, which begin_exchange
 * clears too.
 */
#include "fuzz_platform.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <exceptionlog/platform/error_catalogues.h>
#include <exceptionlog/platform/linecard.h>
#include <exceptionlog/platform/mts.h>

namespace exlog::fuzz {

namespace {

// The fuzz targets run one input at a time on one thread; this is the test
// double's own state, not the plug-in's.
Lookups current_lookups;

// A failed bind goes straight from idle to unbound, and a failed receive stays at sent.
enum class Stage { idle, bound, sent, received, dropped, unbound };

struct TransportState {
    Exchange exchange;
    Stage stage = Stage::idle;
    unsigned errno_calls = 0;
    unsigned drops = 0;
    unsigned unbinds = 0;
    bool failed_bind_errno = false;
    // Kept only to compare addresses: the accessors accept the very record that mts_recv filled,
    // not a copy of it.
    const mts_msg_t *msg = nullptr;
    // Owned here: allocated by mts_recv, freed by mts_drop, and null whenever no message is held.
    unsigned char *payload = nullptr;
};

TransportState transport;

constexpr std::size_t name_size = 80;

// A text of 4 KiB made of conversion specifiers and bytes above 0x7F.
constexpr std::array<char, 4097> make_long_text()
{
    std::array<char, 4097> text{};
    constexpr char pattern[] = "%n%s%x\xff\x01";
    // The last element stays zero and ends the text. The modulus leaves out the pattern's own NUL,
    // so its 8 characters repeat 512 times in 4,096.
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        text[i] = pattern[i % (sizeof pattern - 1)];
    return text;
}

constexpr std::array<char, 4097> long_text = make_long_text();

// The key alone decides, so an input always replays the same way: 7008 % 4 is 0 and gives the
// plain text, while key 3 gives null.
const char *catalogue_text(std::uint32_t key, const char *plain)
{
    switch (key % 4) {
    case 0:
        return plain;
    case 1:
        return "%n%s%x%p%99999d\x1b[2J\xff";
    case 2:
        return long_text.data();
    default:
        return nullptr;
    }
}

// buf must have room for 80 bytes. Key 4 with "dev" gives "dev-4", key 5 gives 79 letters and a
// NUL, and key 7 leaves whatever the caller had put there.
void write_name(std::uint32_t key, char *buf, const char *plain)
{
    switch (key % 4) {
    case 0:
        std::snprintf(buf, name_size, "%s-%u", plain, static_cast<unsigned>(key));
        break;
    case 1:
        std::memset(buf, 'n', name_size - 1);
        buf[name_size - 1] = '\0';
        break;
    case 2:
        std::memset(buf, 'N', name_size); // no NUL: one byte beyond the promise
        break;
    default:
        break; // writes nothing
    }
}

bool holds_message()
{
    return transport.stage == Stage::received;
}

} // namespace

// The abort turns a broken rule into a crash, which makes the fuzzer report the input.
void fail(const char *what)
{
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
}

Lookups &lookups()
{
    return current_lookups;
}

// The counts outlive a single input, so without a reset they would add up from one run to the
// next.
void reset_lookups()
{
    current_lookups = Lookups{};
}

// Copies the struct but not the payload bytes it points to; those must stay alive until mts_recv
// has copied them.
void begin_exchange(const Exchange &exchange)
{
    transport = TransportState{};
    transport.exchange = exchange;
    reset_lookups();
}

// Expectations come from the scripted answers, not from the calls made, so a caller that gives up
// early fails as well. With bind 3, send 0, receive 0, opcode 7008 and a payload, it wants one
// drop, one unbind and result 0; with receive -1 it wants no drop, one unbind and result 1.
bool end_exchange(std::int32_t result)
{
    const Exchange &x = transport.exchange;
    const bool bound = x.bind_result != -1;
    const bool received = bound && x.send_result != -1 && x.recv_result != -1;
    // Another opcode or a null payload still counts as received: the message must be dropped
    // although the result is 1.
    const bool walked = received && x.opcode == 7008 && !x.null_payload;

    require(transport.stage != Stage::idle, "the queue was never bound");
    require(transport.drops == (received ? 1U : 0U), "the message was not dropped exactly once");
    require(transport.unbinds == (bound ? 1U : 0U), "the queue was not unbound exactly once");
    require(!bound || transport.stage == Stage::unbound, "the queue was unbound before the message was dropped");
    require(bound || transport.failed_bind_errno, "a failed bind was not reported with its error number");
    require(result == (walked ? 0 : 1), "the result does not match the exchange's outcome");

    // The pointer is null after a drop, and freeing null does nothing.
    std::free(transport.payload); // already freed by mts_drop when one was received
    transport.payload = nullptr;
    return walked;
}

} // namespace exlog::fuzz

using namespace exlog::fuzz;

extern "C" {

int32_t mts_bind(int32_t kind, int32_t flags, void *descriptor, const char *name)
{
    require(transport.stage == Stage::idle, "mts_bind called twice");
    require(kind == 2 && flags == -1, "mts_bind with other arguments");
    // Six words in the processor's byte order.
    static constexpr std::uint32_t words[6] = {1, 0, 0x400, 0, 0, 0xF};
    require(std::memcmp(descriptor, words, sizeof words) == 0, "mts_bind with another descriptor");
    require(name != nullptr && std::strcmp(name, "Exp logger CLI") == 0, "mts_bind with another queue name");
    // After a failed bind the stage is unbound, so a send or an unbind on the failed queue aborts.
    if (transport.exchange.bind_result != -1)
        transport.stage = Stage::bound;
    else
        transport.stage = Stage::unbound; // nothing to release
    return transport.exchange.bind_result;
}

int32_t mts_send(int32_t qh, mts_addr_t dest, int32_t opcode, int32_t a4, int32_t a5, int32_t a6, int32_t a7,
                 int32_t a8)
{
    static constexpr unsigned char logger[8] = {0xFE, 0, 0, 0, 0, 0, 0x03, 0xC4};
    require(transport.stage == Stage::bound, "mts_send without a bound queue, or twice");
    require(qh == transport.exchange.bind_result, "mts_send on another queue");
    require(std::memcmp(dest.bytes, logger, sizeof logger) == 0, "mts_send to another address");
    // The OR is zero only if each of the five arguments is zero.
    require(opcode == 7008 && (a4 | a5 | a6 | a7 | a8) == 0, "mts_send with other arguments");
    // The stage advances even when the answer is -1; mts_unbind accepts it, so the caller can
    // still release the queue.
    transport.stage = Stage::sent;
    return transport.exchange.send_result;
}

int32_t mts_recv(int32_t qh, mts_msg_t *msg, void *options)
{
    require(transport.stage == Stage::sent, "mts_recv before the request was sent");
    require(qh == transport.exchange.bind_result, "mts_recv on another queue");
    require(msg != nullptr && options != nullptr, "mts_recv without a message record or options");
    if (transport.exchange.recv_result == -1)
        return -1;
    // The accessors answer from transport, so code that reads the record's own bytes gets this
    // filler instead of plausible zeros.
    std::memset(msg, 0x5A, sizeof *msg);
    transport.msg = msg;
    transport.stage = Stage::received;
    // Exactly the payload's size, so one byte read beyond it is caught; freed
    // by mts_drop, so a read after the drop is caught too.
    const std::size_t size = transport.exchange.payload_size;
    transport.payload = static_cast<unsigned char *>(std::malloc(size));
    if (transport.payload == nullptr)
        fail("no memory for the payload");
    // An empty payload may come with a null source, which memcpy must not be given even for zero
    // bytes.
    if (size > 0)
        std::memcpy(transport.payload, transport.exchange.payload, size);
    return transport.exchange.recv_result;
}

int32_t mts_errno_get(int32_t qh)
{
    // Queue -1 is accepted only after a failed bind, and end_exchange insists that this call was
    // made.
    if (qh == -1 && transport.exchange.bind_result == -1)
        transport.failed_bind_errno = true;
    else
        require(qh == transport.exchange.bind_result, "mts_errno_get of another queue");
    // The first call gets errnos[0], and each later one errnos[1].
    const unsigned i = transport.errno_calls < 2 ? transport.errno_calls : 1;
    ++transport.errno_calls;
    return transport.exchange.errnos[i];
}

int32_t mts_opc_get(const mts_msg_t *msg)
{
    require(holds_message() && msg == transport.msg, "mts_opc_get without the received message");
    return transport.exchange.opcode;
}

const char *mts_opc_name_get(int32_t opcode)
{
    // A negative opcode wraps to unsigned before the choice: -1 becomes 4294967295, whose
    // remainder is 3, so the name is null.
    return catalogue_text(static_cast<std::uint32_t>(opcode), "OPCODE");
}

void *mts_payload_get(const mts_msg_t *msg)
{
    require(holds_message() && msg == transport.msg, "mts_payload_get without the received message");
    // A null payload is only reported as null: the copy still exists, and mts_payload_size still
    // gives its size.
    return transport.exchange.null_payload ? nullptr : transport.payload;
}

uint32_t mts_payload_size(const mts_msg_t *msg)
{
    require(holds_message() && msg == transport.msg, "mts_payload_size without the received message");
    return static_cast<uint32_t>(transport.exchange.payload_size);
}

int32_t mts_drop(int32_t qh, mts_msg_t *msg)
{
    require(holds_message() && msg == transport.msg, "mts_drop without the received message");
    require(qh == transport.exchange.bind_result, "mts_drop on another queue");
    ++transport.drops;
    transport.stage = Stage::dropped;
    std::free(transport.payload);
    // Cleared so that end_exchange does not free the block a second time.
    transport.payload = nullptr;
    return 0;
}

int32_t mts_unbind(int32_t qh, int32_t flags)
{
    // The received stage is left out, which forces the drop to come before the unbind.
    require(transport.stage == Stage::bound || transport.stage == Stage::sent || transport.stage == Stage::dropped,
            "mts_unbind while nothing is bound, or with the message still held");
    require(qh == transport.exchange.bind_result && flags == 0, "mts_unbind with other arguments");
    ++transport.unbinds;
    transport.stage = Stage::unbound;
    return 0;
}

int32_t lc_get_dev_name(int32_t dev_id, char *name)
{
    // A 16-bit id that was sign-extended is caught here: 0xFFFF would arrive as -1.
    require(dev_id >= 0 && dev_id <= 0xFFFF, "lc_get_dev_name with a key outside 0 to 65535");
    ++current_lookups.dev_names;
    current_lookups.last_dev_id = dev_id;
    write_name(static_cast<std::uint32_t>(dev_id), name, "dev");
    return 0;
}

int32_t lc_get_portphylayer_name(int32_t layer, char *name)
{
    require(layer >= 0 && layer <= 0xFF, "lc_get_portphylayer_name with a key outside 0 to 255");
    ++current_lookups.layer_names;
    current_lookups.last_layer = layer;
    write_name(static_cast<std::uint32_t>(layer), name, "layer");
    return 0;
}

const char *syserr2str(uint32_t code)
{
    // Every 32-bit code is accepted, so there is no range to check; code 3 gives null.
    ++current_lookups.syserrs;
    return catalogue_text(code, "system error");
}

const char *get_err_type_str(int32_t index)
{
    // The index must already be reduced to 0 to 15; within that range 3, 7, 11 and 15 give null.
    require(index >= 0 && index <= 15, "get_err_type_str with an index outside 0 to 15");
    ++current_lookups.err_types;
    current_lookups.last_err_type_index = index;
    return catalogue_text(static_cast<std::uint32_t>(index), "error type");
}

const char *deverrcode_to_str(uint32_t code)
{
    ++current_lookups.err_names;
    return catalogue_text(code, "device error");
}

} // extern "C"
