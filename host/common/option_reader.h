// The arguments of a host program's command line, read one at a time as
// options: "--name=value" gives its value inline, "--name value" or
// "-n value" in the argument that follows.
#pragma once

#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

namespace exlog::host {

// An option that is unknown, lacks its value, has one it does not take or
// is given twice; the message names the option. Each program reports it as
// its own usage error.
class OptionError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

class OptionReader {
public:
    // Reads argv[1] to argv[argc - 1]; argv[0] is the program.
    OptionReader(int argc, const char *const argv[]);

    // Moves to the next argument; false after the last one.
    bool next();

    // The argument as given, "=value" and all: a file name, or the text of
    // an unknown option.
    std::string_view argument() const { return argument_; }

    // The option without its inline value: "--plugin" for "--plugin=x".
    // Only an argument that starts with "--" has one.
    std::string_view name() const { return name_; }

    // The inline value, or else the next argument, which it then uses up.
    // Throws OptionError when there is neither.
    std::string_view value();

    // Throws OptionError when the option was given an inline value.
    void no_value() const;

    // An option that takes a value may be given once: a second would
    // silently replace the first. Throws OptionError "the WHAT is given
    // twice (NAMES)" the second time that `what` is set; NAMES are the
    // options that set it ("--tz, --utc").
    void once(std::string_view what, std::string_view names);

    // Throws OptionError for the argument as an unknown option.
    [[noreturn]] void unknown() const;

private:
    int argc_;
    const char *const *argv_;
    int index_ = 0;
    std::string_view argument_;
    std::string_view name_;
    std::optional<std::string_view> inline_value_;
    std::set<std::string, std::less<>> given_;
};

} // namespace exlog::host
