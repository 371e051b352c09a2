// The arguments of a host program's command line, read against its table of
// options (each program's *_options.table, made into C++ at configure time)
// as GNU programs read theirs: "--name=value" or "--name value" for a long
// option, "-n value" or "-nvalue" for a short one, short flags bundled
// ("-ab"), and "--" before operands only. A long option is named whole: no
// abbreviation is taken.
#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <span>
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

// What the bash completion offers for an option's value.
enum class Completes { nothing, files, zones, words };

// A row of a program's option table.
struct OptionSpec {
    std::string_view long_name; // "--type"
    char short_name;            // 't', or 0 for none
    std::string_view metavar;   // "TYPE"; empty: the option takes no value
    Completes completes;        // a file or a zone name must not be empty
    std::string_view words;     // the values offered, separated by blanks
    std::string_view help;      // its line in --help
};

class OptionReader {
public:
    // Reads argv[1] to argv[argc - 1] (argv[0] is the program) against
    // `table`.
    OptionReader(int argc, const char *const argv[], std::span<const OptionSpec> table);

    // Moves to the next option or operand; false after the last argument.
    // Throws OptionError for an unknown option, and for an option that takes
    // no value given one ("--json=yes").
    bool next();

    // The row of the option met, as its index in the table; none for an
    // operand: "-", an argument that does not start with "-", or any after
    // "--".
    std::optional<std::size_t> option() const { return option_; }

    // The argument as given, "=value" and all: an operand's text.
    std::string_view argument() const { return argument_; }

    // The option as given, without its value: "--type" or "-t".
    std::string_view name() const { return name_; }

    // The option's value: given inline ("--type=log", "-tlog"), or else the
    // next argument, which it then uses up. Throws OptionError when there
    // is none, and when a file or a zone name is empty, which would fall
    // back to the default without a word.
    std::string_view value();

    // An option that takes a value may be given once: a second would
    // silently replace the first. Throws OptionError "the WHAT is given
    // twice (NAMES)" the second time that `what` is set; NAMES are the
    // options that set it ("--tz, --utc").
    void once(std::string_view what, std::string_view names);

    // Throws OptionError for the argument as an unknown option.
    [[noreturn]] void unknown() const;

private:
    void short_option();

    int argc_;
    const char *const *argv_;
    std::span<const OptionSpec> table_;
    int index_ = 0;
    bool only_operands_ = false; // after "--"
    std::string_view argument_;
    std::string_view name_;
    std::optional<std::size_t> option_;
    std::optional<std::string_view> inline_value_;
    std::string_view bundle_; // short options of the argument not read yet
    std::string short_name_;  // "-t" for name_
    std::set<std::string, std::less<>> given_;
};

// An option's value that is none of the words it takes: "OPTION: unknown
// WHAT 'VALUE' (a, b or c)".
[[noreturn]] void unknown_word(std::string_view option, std::string_view what, std::string_view value,
                               std::string_view words);

// The option list of --help: a line each, "  -t, --type TYPE  help", the
// help wrapped once where it runs past 80 columns.
std::string option_help(std::span<const OptionSpec> table);

} // namespace exlog::host
