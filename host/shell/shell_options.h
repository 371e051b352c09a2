// The command line of the shell stand-in.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace exlog::shell {

// The failures of the exchange that can be asked for.
enum class Failure { none, bind, send, timeout, recv_error, opcode, null_payload };

struct ShellOptions {
    std::string plugin;   // empty: the one beside the program
    std::string json_log; // empty: no JSON file
    std::string raw_log;  // empty: no raw file
    Failure failure = Failure::none;
    std::optional<std::int32_t> answer_opcode; // with Failure::opcode
    std::optional<std::string> time_zone;
    std::optional<std::chrono::milliseconds> receive_wait;
    bool help = false;
};

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws UsageError for an option that is unknown, lacks its value or has
// one that does not parse.
ShellOptions parse_options(int argc, const char *const argv[]);

const char *help_text();

} // namespace exlog::shell
