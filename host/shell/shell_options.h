// The command line of the shell stand-in.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "failures.h"

namespace exlog::shell {

// The shortest receive bound that --recv-wait takes: below it, the wait may
// run out before the logger's thread has answered.
inline constexpr std::chrono::milliseconds shortest_receive_wait{10};

struct ShellOptions {
    std::string plugin;   // empty: the one beside the program
    std::string json_log; // empty: no JSON file
    std::string raw_log;  // empty: no raw file
    const Failure *failure = &no_failure;
    std::optional<std::int32_t> answer_opcode; // with a failure that takes one
    std::optional<std::string> time_zone;
    std::optional<std::string> catalogue; // none: EXCEPTIONLOG_CATALOGUE, or the sample
    bool note_catalogue = false;          // name it on standard error
    std::optional<std::chrono::milliseconds> receive_wait;
    bool help = false;
    bool version = false;
};

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws UsageError for an option that is unknown, lacks its value or has
// one that does not parse or is empty.
ShellOptions parse_options(int argc, const char *const argv[]);

std::string help_text();

} // namespace exlog::shell
