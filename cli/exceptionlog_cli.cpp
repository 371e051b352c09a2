// The show command: one log request to the exception logger service, one
// answer, every in-use record printed under its banner. Whatever the
// transport hands out is given back before returning, the message first.
#include <cstdio>
#include <cstring>

#include "exception_log_record_layout.h"
#include "exceptionlog.h"
#include "logger_exchange.h"
#include <exceptionlog/platform/mts.h>
#include "record_displays.h"
#include "text_copy.h"

namespace exlog {

namespace {

using namespace logger_exchange;

// Prints every in-use record of the answer's payload: 330-byte slots back to
// back, bytes after the last whole slot unread.
void print_records(const unsigned char *payload, std::uint32_t payload_size)
{
    const std::uint32_t count = payload_size / log_record::size;
    int log_number = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        // cppcheck-suppress redundantInitialization ; it misreads the braced widening
        const unsigned char *record = payload + std::size_t{i} * log_record::size;
        if (read(record, log_record::in_use) != log_record::in_use_mark)
            continue;
        std::printf("\n*** Log# %d ***\n", log_number++);
        render_log_record(record);
    }
}

std::int32_t walk_answer(const mts_msg_t &msg)
{
    const std::int32_t opcode = mts_opc_get(&msg);
    if (opcode != log_request_opcode) {
        std::printf("Received invalid opcode (%s(%d)) waiting for responsefrom Exp logger",
                    text_or_empty(mts_opc_name_get(opcode)), int{opcode});
        return exchange_failed;
    }
    const void *payload = mts_payload_get(&msg);
    if (payload == nullptr) {
        std::puts("Exp logger passed back NULL pointer");
        return exchange_failed;
    }
    print_records(static_cast<const unsigned char *>(payload), mts_payload_size(&msg));
    return exchange_done;
}

void report_receive_failure(std::int32_t qh)
{
    if (mts_errno_get(qh) == timeout_errno)
        std::printf("Timed out waiting for response from Exp logger");
    else
        std::printf("Error receiving response from Exp logger: %d\n", int{mts_errno_get(qh)});
}

// Sends the request and walks the answer on a bound queue.
std::int32_t exchange(std::int32_t qh, std::uint32_t (&options)[receive_option_words])
{
    if (mts_send(qh, logger_address, log_request_opcode, 0, 0, 0, 0, 0) == transport_failure) {
        std::printf("Failed to send request to Exp logger: %d\n", int{mts_errno_get(qh)});
        return exchange_failed;
    }
    options[2] = receive_option_2;
    mts_msg_t msg{};
    if (mts_recv(qh, &msg, options) == transport_failure) {
        report_receive_failure(qh);
        return exchange_failed;
    }
    const std::int32_t result = walk_answer(msg);
    mts_drop(qh, &msg);
    return result;
}

std::int32_t show_exception_log()
{
    std::uint32_t descriptor[6];
    std::memcpy(descriptor, bind_descriptor, sizeof descriptor);
    std::uint32_t options[receive_option_words] = {};
    options[0] = receive_option_0;

    const std::int32_t qh = mts_bind(bind_kind, bind_flags, descriptor, queue_name);
    if (qh == transport_failure) {
        std::printf("Failed to get mts queue handle for Exp logger CLI: %d\n",
                    int{mts_errno_get(transport_failure)});
        return exchange_failed;
    }
    const std::int32_t result = exchange(qh, options);
    mts_unbind(qh, 0);
    return result;
}

} // namespace

} // namespace exlog

extern "C" int32_t exceptionlog_display(void) noexcept
{
    return exlog::show_exception_log();
}

extern "C" int32_t exceptionlog_cli(void) noexcept
{
    return exceptionlog_display();
}
