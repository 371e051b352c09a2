/*
 * Turns the command line into a ShellOptions and composes the --help text. parse_options walks the
 * arguments with an OptionReader over the option table, and hands the values that need checking to
 * set_failure and receive_wait, which both read numbers through one range-checked template. Errors
 * of the reader are rethrown as UsageError, so callers have one type to catch for a bad command
 * line. The help text draws on the same option and failure tables as the parsing.
 */
#include "shell/shell_options.h"

#include <charconv>
#include <limits>
#include <string_view>

#include "json/json_input_error.h"
#include "shell/log_files.h"
#include "common/option_reader.h"
#include "text/quoted_text.h"

namespace exlog::shell {
namespace {
#include "shell_option_table.inc"
} // namespace
} // namespace exlog::shell

namespace exlog::shell {

namespace {

// A number in decimal within [low, high]; a UsageError that says which of
// the two it is not, worded as the viewer words its numbers (the forms
// that the option takes in parentheses).
template <class T>
T number(std::string_view text, const std::string &what, long long low, long long high, const char *forms)
{
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: "10.5" stops at the point and "abc" at once, and both are
    // called text. A number too big for long long is still an integer, so it goes on to the range
    // check.
    if (text.empty() || end != text.data() + text.size() || (error != std::errc{} && error != std::errc::result_out_of_range))
        throw UsageError(what + ": expected an integer, got the text " + codec::quote(text) + " (" + forms + ")");
    // On overflow from_chars leaves value at 0, which may lie within the range, so the error code
    // has to be tested as well as the bounds.
    if (error == std::errc::result_out_of_range || value < low || value > high)
        throw UsageError(what + ": " + codec::shown_cut(text, "digits and signs") + " is outside " +
                         std::to_string(low) + " to " + std::to_string(high) + " (" + forms + ")");
    // The cast loses nothing as long as the caller's low and high both fit in T.
    return static_cast<T>(value);
}

// Takes NAME or NAME=N. "opcode=5" splits into "opcode" and "5", while plain "opcode" leaves
// answer_opcode empty and the default is chosen later. "opcode=" has an argument, though an empty
// one, and is refused as a number.
void set_failure(ShellOptions &options, std::string_view value)
{
    std::string_view name = value;
    std::optional<std::string_view> argument;
    if (const std::size_t equals = value.find('='); equals != std::string_view::npos) {
        name = value.substr(0, equals);
        argument = value.substr(equals + 1);
    }
    const Failure *failure = failure_named(name);
    // unknown_word has to leave by an exception, since a null failure must not get past this
    // point. It is given the whole value, with any "=N", to quote.
    if (failure == nullptr)
        host::unknown_word("--fail", "failure", value, failure_names());
    if (argument && !failure->takes_opcode)
        throw UsageError("--fail " + std::string(name) + " takes no value");
    // Points into the static table of failures, so the options can be copied freely.
    options.failure = failure;
    if (argument)
        options.answer_opcode =
            number<std::int32_t>(*argument, "--fail " + std::string(name), std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max(), "a number");
}

std::chrono::milliseconds receive_wait(std::string_view text)
{
    // The bounds come from the constants, but the range in the text is written out and must be
    // changed along with them.
    return std::chrono::milliseconds{number<std::uint32_t>(text, "--recv-wait", shortest_receive_wait.count(),
                                                          longest_receive_wait.count(), "a number of milliseconds, 10 to 3000")};
}

} // namespace

ShellOptions parse_options(int argc, const char *const argv[])
{
    ShellOptions options;
    try {
        for (host::OptionReader option(argc, argv, option_table); option.next();) {
            // The shell stand-in takes options only.
            if (!option.option())
                option.unknown();
            // Relies on unknown() not returning, because an argument that is no option has no
            // value to dereference here.
            switch (static_cast<Option>(*option.option())) {
            case Option::help:
                // Parsing goes on after --help, so a bad option later on the line is still an
                // error. The flags skip once(), as repeating them changes nothing.
                options.help = true;
                break;
            case Option::version:
                options.version = true;
                break;
            case Option::plugin:
                option.once("plug-in", "--plugin");
                options.plugin = option.value();
                break;
            case Option::log:
                option.once("JSON log", "--log");
                options.json_log = option.value();
                break;
            case Option::raw_log:
                option.once("raw log", "--raw-log");
                options.raw_log = option.value();
                break;
            case Option::fail:
                // once() comes before the value is looked at, so a second --fail is reported as a
                // repeat whatever its value is.
                option.once("failure", "--fail");
                set_failure(options, option.value());
                break;
            case Option::tz:
                option.once("time zone", "--tz");
                options.time_zone = std::string(option.value());
                break;
            case Option::catalogue:
                option.once("catalogue", "--catalogue");
                options.catalogue = std::string(option.value());
                break;
            case Option::note_catalogue:
                options.note_catalogue = true;
                break;
            case Option::recv_wait:
                option.once("receive wait", "--recv-wait");
                options.receive_wait = receive_wait(option.value());
                break;
            }
        }
    } catch (const host::OptionError &e) {
        throw UsageError(e.what());
    }
    // Checked after the loop, so the order of the two options does not matter. An empty string
    // means that the option was not given.
    if (!options.json_log.empty() && !options.raw_log.empty())
        throw UsageError("--log and --raw-log exclude each other");
    return options;
}

std::string help_text()
{
    // The raw string is closed twice to let in the option lines and the failure names, which
    // therefore follow their tables. The exit statuses are plain text and must be kept in step
    // with the main program by hand.
    return R"(Usage: exceptionlog-shell [OPTION]...
Runs the show command of the exception-log plug-in as the device's command
shell does: loads the plug-in, binds its platform calls to a stand-in of the
device's platform, calls exceptionlog_cli and exits with its result.

)" + host::option_help(option_table) +
           R"(
Without --log or --raw-log the logger holds a built-in sample log. Each
option that takes a value may be given once. The failures of --fail:
)" + failure_names() + R"(.

Exit status: the plug-in's result (0: the log was shown; 1: the exchange
failed), and 1 for any other result; 2: a usage error, a file that cannot be
read or is not a log or a catalogue, a plug-in that cannot be loaded, or
standard output that cannot be written.
See exceptionlog-shell(1) for the whole manual.
)";
}

} // namespace exlog::shell
