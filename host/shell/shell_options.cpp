#include "shell_options.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <vector>
#include <limits>
#include <string_view>

#include "json_input_error.h"
#include "log_files.h"
#include "option_reader.h"
#include "quoted_text.h"
#include "record_fields.h"

namespace exlog::shell {

namespace {

// A number in decimal within [low, high]; a UsageError that says which of
// the two it is not.
template <class T> T number(std::string_view text, const std::string &what, long long low, long long high)
{
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || end != text.data() + text.size() || (error != std::errc{} && error != std::errc::result_out_of_range))
        throw UsageError(what + ": " + codec::quote(text) + " is not a number");
    if (error == std::errc::result_out_of_range || value < low || value > high)
        throw UsageError(what + ": " + codec::shown_cut(text, "digits and signs") + " is outside " +
                         std::to_string(low) + " to " + std::to_string(high));
    return static_cast<T>(value);
}

void set_failure(ShellOptions &options, std::string_view value)
{
    std::string_view name = value;
    std::optional<std::string_view> argument;
    if (const std::size_t equals = value.find('='); equals != std::string_view::npos) {
        name = value.substr(0, equals);
        argument = value.substr(equals + 1);
    }
    const Failure *failure = failure_named(name);
    if (failure == nullptr)
        throw UsageError("--fail: unknown failure " + codec::quote(value) + " (" + failure_names() + ")");
    if (argument && !failure->takes_opcode)
        throw UsageError("--fail " + std::string(name) + " takes no value");
    options.failure = failure;
    if (argument)
        options.answer_opcode =
            number<std::int32_t>(*argument, "--fail " + std::string(name), std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max());
}

std::chrono::milliseconds receive_wait(std::string_view text)
{
    return std::chrono::milliseconds{number<std::uint32_t>(text, "--recv-wait", shortest_receive_wait.count(),
                                                          longest_receive_wait.count())};
}

} // namespace

ShellOptions parse_options(int argc, const char *const argv[])
{
    ShellOptions options;
    try {
        for (host::OptionReader option(argc, argv); option.next();) {
            const std::string_view arg = option.name();
            // An empty name would fall back to the default without a word.
            const auto file = [&]() -> std::string {
                const std::string_view name = option.value();
                if (name.empty())
                    throw UsageError("option " + codec::quote(arg) + " needs a file");
                return std::string(name);
            };
            if (arg == "--help" || arg == "-h") {
                option.no_value();
                options.help = true;
            } else if (arg == "--version") {
                option.no_value();
                options.version = true;
            } else if (arg == "--plugin") {
                option.once("plug-in", "--plugin");
                options.plugin = file();
            } else if (arg == "--log") {
                option.once("JSON log", "--log");
                options.json_log = file();
            } else if (arg == "--raw-log") {
                option.once("raw log", "--raw-log");
                options.raw_log = file();
            } else if (arg == "--fail") {
                option.once("failure", "--fail");
                set_failure(options, option.value());
            } else if (arg == "--tz") {
                option.once("time zone", "--tz");
                options.time_zone = std::string(option.value());
                if (options.time_zone->empty())
                    throw UsageError("--tz needs the name of a time zone");
            } else if (arg == "--catalogue") {
                option.once("catalogue", "--catalogue");
                options.catalogue = file();
            } else if (arg == "--note-catalogue") {
                option.no_value();
                options.note_catalogue = true;
            } else if (arg == "--recv-wait") {
                option.once("receive wait", "--recv-wait");
                options.receive_wait = receive_wait(option.value());
            } else {
                option.unknown();
            }
        }
    } catch (const host::OptionError &e) {
        throw UsageError(e.what());
    }
    if (!options.json_log.empty() && !options.raw_log.empty())
        throw UsageError("--log and --raw-log exclude each other");
    return options;
}

namespace {

// The integer fields of a JSON log, grouped by their range, each group in
// the order of the field table: "  dev_id     0 to 65535".
std::string integer_ranges()
{
    struct Group {
        std::int64_t min;
        std::int64_t max;
        std::string names;
    };
    std::vector<Group> groups;
    codec::for_each_field<codec::log_record_table>([&](const auto &row) {
        if constexpr (requires { codec::min_of(row.layout); }) {
            using K = codec::FieldKind;
            if (row.kind != K::integer && row.kind != K::code && row.kind != K::time_usec)
                return;
            const std::int64_t min = codec::min_of(row.layout);
            const std::int64_t max = codec::max_of(row.layout);
            auto group = std::find_if(groups.begin(), groups.end(),
                                      [&](const Group &g) { return g.min == min && g.max == max; });
            if (group == groups.end())
                group = groups.insert(groups.end(), Group{min, max, {}});
            group->names += (group->names.empty() ? "" : ", ") + std::string(row.name);
        }
    });
    std::string text;
    for (const Group &g : groups) {
        std::string line = "  " + g.names;
        line.resize(std::max<std::size_t>(line.size() + 1, 39), ' ');
        text += line + std::to_string(g.min) + " to " + std::to_string(g.max) + "\n";
    }
    return text;
}

} // namespace

std::string help_text()
{
    return R"(Usage: exceptionlog-shell [OPTION]...
Runs the show command of the exception-log plug-in as the device's command
shell does: loads the plug-in, binds its platform calls to a stand-in of the
device's platform, calls exceptionlog_cli and exits with its result.

  --plugin PATH     the plug-in to load; default: libexceptionlog.so beside
                    this program (or in the library directory of an install)
  --log FILE        the exception logger's slots from a JSON file: an array
                    of records, one per slot, whose members are named as the
                    record's fields (see below)
  --raw-log FILE    the slots from a file of 330-byte exception_log_records
                    back to back, big-endian, as the logger keeps them
  --fail WHAT       a failure of the exchange with the logger:
)" + failure_help(22) +
           R"(  --tz ZONE         show times in ZONE, a TZ value: a zone name such as
                    Europe/Paris, or a rule such as CET-1CEST,M3.5.0,M10.5.0/3;
                    default: the machine's zone. An unknown zone is a usage
                    error.
  --catalogue FILE  the catalogue of the device software's texts (device,
                    layer, error and opcode names) from FILE, a JSON file
                    of one release; default: the file that the environment
                    variable EXCEPTIONLOG_CATALOGUE names, or else the
                    sample catalogue installed with the stand-in. A file
                    that cannot be read or is not a catalogue is an error;
                    a code that the catalogue lacks shows as unknown.
  --note-catalogue  name the catalogue in use, and its file, on standard
                    error before the command runs
  --recv-wait MS    bound every receive at MS milliseconds, 10 to 3000,
                    instead of the 3 seconds that the plug-in's receive
                    options give; the time in which the logger builds its
                    answer does not count
  --help            show this text
  --version         show the version and the build

Without --log or --raw-log the logger holds a built-in sample log. Each
option that takes a value may be given once.

JSON log: [ {"dev_id": 16, "description": "...", ...}, {"in_use": false} ]
)" + integer_ranges() + R"(  port_bit_map    an array of ports 8 to 64 (shown for phy_port_layer 3),
                  or an integer of the raw 64 bits
  description     text of at most 128 bytes
  time_sec        seconds since 1970, or UTC text "1969-07-20T20:17:40Z"
  in_use          true, false or 0 to 255; default true. The show command
                  shows a slot only when its in_use is 1 (true): a slot of
                  this log or of a raw log whose in_use is neither 0 nor 1
                  is not shown, and standard error names it (slots counted
                  from 0, as in every message about a slot)
An integer may also be a string, in decimal or 0x hexadecimal ("0x1b60"),
or a whole number in another JSON form (1e3). Members left out are 0.
A log file, JSON or raw, is read as it comes, in time and memory that grow
with its slots alone; a log holds at most )" +
           std::to_string(max_log_slots) + " slots (" + std::to_string(max_log_bytes) +
           " bytes), as many as\nthe logger's answer can carry, and the arrays and objects of a JSON log nest at\nmost " +
           std::to_string(codec::json_max_depth) + R"( deep.

Exit status: the plug-in's result (0: the log was shown; 1: the exchange
failed), and 1 for any other result, which standard error then names; 2: a
usage error, a file that cannot be read or is not a log or a catalogue (the
message names the file and the place in it, and the plug-in is not called),
a plug-in that cannot be loaded or has no exceptionlog_cli, or standard
output that cannot be written (a full disk, a closed pipe), whatever the
plug-in's result.
)";
}

} // namespace exlog::shell
