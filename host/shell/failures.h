// The failures of the exchange with the logger that the shell stand-in
// injects on demand: one row each, with its name, its line in --help and
// what it does to the stand-in platform.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "standin/exception_logger.h"

namespace exlog::shell {

struct Failure {
    const char *name;             // as --fail takes it
    const char *help;             // what --help says of it; '\n' between its lines
    std::int32_t bind_errno;      // every client bind fails with it; 0: binds succeed
    std::int32_t receive_errno;   // every client receive fails with it; 0: receives succeed
    bool logger_absent;           // no logger at its address, so the request cannot be sent
    standin::LoggerAnswer answer; // how the logger answers the request
    bool takes_opcode;            // --fail NAME=N gives the answer's opcode
};

// The exchange as the device has it.
inline constexpr Failure no_failure{"", "", 0, 0, false, standin::LoggerAnswer::log, false};

std::span<const Failure> failures();

// The row of that name, or nullptr.
const Failure *failure_named(std::string_view name);

// "bind, send, ..., opcode[=N], null-payload": the names as --fail takes them.
std::string failure_names();

// The rows' lines of --help, each starting at `indent` spaces.
std::string failure_help(std::size_t indent);

} // namespace exlog::shell
