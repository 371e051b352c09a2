// The stand-in exception logger service: keeps its slots of 330-byte
// exception_log_records and answers each log request with all of them, in
// use or not, as one payload, from a thread of its own. The time that it
// takes to build an answer is not counted against the requester's receive
// bound.
#pragma once

#include <cstdint>
#include <thread>
#include <vector>

#include "message_transport.h"

namespace exlog::standin {

inline constexpr Address logger_address{local_node, 0x3C4}; // FE 00 00 00 00 00 03 C4
inline constexpr std::int32_t log_request_opcode = 7008;
inline constexpr std::int32_t log_not_ready_opcode = 7010;
inline constexpr std::size_t slot_size = 330;

// How the service answers a log request.
enum class LoggerAnswer {
    log,          // opcode 7008 with every slot
    none,         // no answer at all: the requester's wait runs out
    other_opcode, // the chosen opcode, with every slot
    no_payload,   // opcode 7008 without a payload
};

class ExceptionLogger {
public:
    // Binds the service's queue at its address and starts serving. `slots`
    // holds whole slots (a multiple of 330 bytes; throws otherwise). When
    // no catalogue is in use, the sample is used first (throws
    // CatalogueError where it cannot be read).
    ExceptionLogger(Transport &transport, std::vector<unsigned char> slots,
                    LoggerAnswer answer = LoggerAnswer::log, std::int32_t other_opcode = log_not_ready_opcode);
    // Unbinds the queue and waits for the service's thread to end.
    ~ExceptionLogger();
    ExceptionLogger(const ExceptionLogger &) = delete;
    ExceptionLogger &operator=(const ExceptionLogger &) = delete;

    std::size_t slot_count() const { return slots_.size() / slot_size; }

private:
    void serve();

    Transport &transport_;
    std::vector<unsigned char> slots_;
    LoggerAnswer answer_;
    std::int32_t other_opcode_;
    std::int32_t qh_;
    std::thread thread_;
};

} // namespace exlog::standin
