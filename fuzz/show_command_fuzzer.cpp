// The show command with a fuzzed answer.
//
// Input: the results of mts_bind, mts_send and mts_recv, two successive
// error numbers and the answer's opcode (4 bytes each, big-endian; a result
// of -1 is that call's failure), a byte whose bit 0 makes the payload
// pointer null and bit 1 calls exceptionlog_display in place of the shell's
// exceptionlog_cli, then the payload, which the transport hands out in a heap
// block of exactly its size and frees when the message is dropped. The
// platform double checks the calls and the releases; here the walk is
// checked: one rendering for each in-use whole slot, none otherwise.
#include <cstring>

#include "big_endian.h"
#include "exception_log_record_layout.h"
#include "exceptionlog.h"
#include "fuzz_platform.h"

using namespace exlog;
using fuzz::require;

namespace {

constexpr std::size_t header_size = 25;

std::int32_t word(const unsigned char *header, std::size_t index)
{
    return static_cast<std::int32_t>(be32(header + 4 * index));
}

unsigned in_use_slots(const std::uint8_t *payload, std::size_t size)
{
    unsigned count = 0;
    for (std::size_t at = 0; at + log_record::size <= size; at += log_record::size)
        count += payload[at + log_record::in_use.offset] == log_record::in_use_mark ? 1U : 0U;
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    unsigned char header[header_size] = {};
    std::memcpy(header, data, size < header_size ? size : header_size);
    fuzz::Exchange exchange;
    exchange.bind_result = word(header, 0);
    exchange.send_result = word(header, 1);
    exchange.recv_result = word(header, 2);
    exchange.errnos[0] = word(header, 3);
    exchange.errnos[1] = word(header, 4);
    exchange.opcode = word(header, 5);
    exchange.null_payload = (header[24] & 1U) != 0;
    exchange.payload = size > header_size ? data + header_size : nullptr;
    exchange.payload_size = size > header_size ? size - header_size : 0;

    fuzz::begin_exchange(exchange);
    const bool walked = fuzz::end_exchange((header[24] & 2U) != 0 ? exceptionlog_display() : exceptionlog_cli());
    const unsigned expected = walked ? in_use_slots(exchange.payload, exchange.payload_size) : 0;
    require(fuzz::lookups().dev_names == expected, "not one rendering for each in-use whole slot");
    return 0;
}
