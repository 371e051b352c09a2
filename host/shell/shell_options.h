// The command line of the shell stand-in.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "shell/failures.h"

namespace exlog::shell {

// The receive bounds that --recv-wait takes. It only shortens the wait
// that the plug-in asks for in its receive options (word 2: 3 seconds). The
// time in which the logger builds its answer is not counted against it
// (Transport::set_receive_bound), so even the shortest bound lets a log of
// any size through; it runs out only where no answer is coming.
inline constexpr std::chrono::milliseconds shortest_receive_wait{10};
inline constexpr std::chrono::milliseconds longest_receive_wait{3000};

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

// Throws UsageError for an option that is unknown, lacks its value, has
// one that does not parse, is out of range or is empty, is given twice, or
// is a flag given a value.
ShellOptions parse_options(int argc, const char *const argv[]);

std::string help_text();

} // namespace exlog::shell
