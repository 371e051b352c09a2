#include "standin/exception_logger.h"

#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>

#include "standin/catalogue.h"

namespace exlog::standin {

ExceptionLogger::ExceptionLogger(Transport &transport, std::vector<unsigned char> slots, LoggerAnswer answer,
                                 std::int32_t other_opcode)
    : transport_(transport), slots_(std::move(slots)), answer_(answer), other_opcode_(other_opcode)
{
    if (slots_.size() % slot_size != 0)
        throw std::invalid_argument("the logger's slots are " + std::to_string(slots_.size()) +
                                    " bytes, not a whole number of " + std::to_string(slot_size) +
                                    "-byte slots");
    // The platform's texts are read before the service's thread starts.
    if (catalogue_in_use() == nullptr)
        use_catalogue(read_catalogue(shipped_catalogue_path()));
    qh_ = transport_.bind_service(logger_address, "Exception logger");
    if (qh_ < 0)
        throw std::runtime_error("the exception logger's address is bound already");
    thread_ = std::thread([this] { serve(); });
}

ExceptionLogger::~ExceptionLogger()
{
    transport_.unbind(qh_, 0);
    thread_.join();
}

void ExceptionLogger::serve()
{
    // take() gives nothing once the queue is unbound.
    while (std::optional<Message> request = transport_.take(qh_, std::nullopt)) {
        if (request->opcode != log_request_opcode || answer_ == LoggerAnswer::none) {
            transport_.leave_unanswered(request->source);
            continue;
        }
        // The sender's receive does not count the time that the copy of a
        // large log takes.
        Message reply;
        reply.opcode = answer_ == LoggerAnswer::other_opcode ? other_opcode_ : log_request_opcode;
        reply.has_payload = answer_ != LoggerAnswer::no_payload;
        if (reply.has_payload) {
            try {
                reply.payload = slots_;
            } catch (const std::bad_alloc &) {
                // The request goes unanswered, and the sender's wait runs out.
                std::fprintf(stderr,
                             "stand-in exception logger: out of memory for an answer of %zu slots; "
                             "the request is not answered\n",
                             slot_count());
                transport_.leave_unanswered(request->source);
                continue;
            }
        }
        transport_.send_message(qh_, request->source, std::move(reply));
    }
}

} // namespace exlog::standin
