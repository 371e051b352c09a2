/*
 * Turns the command line into one ViewOptions and builds the text of --help. parse_options walks
 * the arguments once from left to right, converting each value as it comes and storing the device
 * name in force beside each file. Only after the walk does it check which options go together.
 * Numbers and times pass through value_as to the readers that JSON input uses, and errors of those
 * readers and of the option walk come out as UsageError. The walk and the help text go by the same
 * option_table.
 */
#include "viewer/view_options.h"

#include <limits>
#include <string_view>

#include <nlohmann/json.hpp>

#include "viewer/data_types.h"
#include "common/option_reader.h"
#include "json/record_from_json.h"
#include "text/quoted_text.h"
#include "text/utc_text.h"
#include "text/utf8_text.h"

namespace exlog::view {
namespace {
#include "view_option_table.inc"
} // namespace
} // namespace exlog::view

namespace exlog::view {

namespace {

// Pairs a word that --input takes with its format; format_named searches these in order.
struct FormatName {
    const char *name;
    InputFormat format;
};

// The words here are repeated in the message of format_named and have to be kept in step with it.
constexpr FormatName format_names[] = {
    {"auto", InputFormat::automatic},
    {"binary", InputFormat::binary},
    {"hex", InputFormat::hex},
    {"json", InputFormat::json},
    {"text", InputFormat::text},
};

// Compares the whole word, case included, so "JSON" is refused. Nothing is returned after the
// loop, so this relies on unknown_word to leave by an exception.
InputFormat format_named(std::string_view option, std::string_view name)
{
    for (const FormatName &f : format_names)
        if (name == f.name)
            return f.format;
    host::unknown_word(option, "format", name, "auto, binary, hex, json or text");
}

// An option's value read as the JSON readers read a value given as text, so
// that the command line and a JSON file take the same forms.
template <class Read> auto value_as(std::string_view option, std::string_view text, Read read, const char *forms)
{
    try {
        // The text is wrapped as a JSON string, not parsed as JSON: 12 on the command line reaches
        // the reader as the string "12", and a time needs no quotes of its own.
        return read(nlohmann::json(std::string(text)));
    } catch (const codec::RecordJsonError &e) {
        // The message is built from the option, the reader's complaint and the accepted forms, so
        // a bad --tail ends with "(a number of entries, 0 or more)".
        throw UsageError(std::string(option) + ": " + e.what() + " (" + forms + ")");
    }
}

// The forms of a time on the command line, as the JSON files take them.
constexpr char time_forms[] = "seconds since 1970 or YYYY-MM-DDTHH:MM:SSZ";

// --tail: as many entries as a listing may hold.
std::size_t entry_count(const nlohmann::json &value)
{
    // The range 0 to 2147483647 is enforced before the cast, so no negative number can turn into a
    // huge std::size_t.
    return static_cast<std::size_t>(codec::json_integer(value, 0, std::numeric_limits<std::int32_t>::max()));
}

// --jobs: processes that read inputs side by side.
std::size_t job_count(const nlohmann::json &value)
{
    return static_cast<std::size_t>(codec::json_integer(value, 1, 128));
}

// --wrap-width: columns of a terminal, 0 for none.
std::size_t wrap_width(const nlohmann::json &value)
{
    return static_cast<std::size_t>(codec::json_integer(value, 0, 100000));
}

} // namespace

// Throws UsageError at the first thing wrong, so a fault in an argument is reported before any
// clash between options. On return, files has at least one name and file_devices has the same
// length.
ViewOptions parse_options(int argc, const char *const argv[])
{
    ViewOptions options;
    // Holds from one --device to the next: "--device a x y --device b z" gives x and y the device
    // a, and z the device b. A file named before the first --device gets an empty name.
    std::string device; // the --device in force
    try {
        for (host::OptionReader option(argc, argv, option_table); option.next();) {
            if (!option.option()) {
                options.files.emplace_back(option.argument());
                // Added together with the file's name, for device_of_input() finds the device by
                // the file's index.
                options.file_devices.push_back(device);
                continue;
            }
            const std::string_view arg = option.name();
            // The table's number for an option is taken as an Option without a check, so the table
            // and the enumeration must agree.
            switch (static_cast<Option>(*option.option())) {
            case Option::help:
                options.help = true;
                break;
            case Option::version:
                options.version = true;
                break;
            case Option::type: {
                option.once("data type", "-t, --type");
                const std::string_view type = option.value();
                // The word slots describes the whole input and not a record's type, so it sets a
                // flag and leaves data_type empty; other values go to data_type_from_json.
                if (type == "slots")
                    options.slots = true;
                else
                    options.data_type = value_as(arg, type, data_type_from_json, "log, report, slots or a number");
                break;
            }
            case Option::stamp:
                option.once("stamp", "-s, --stamp");
                options.stamp_sec = value_as(arg, option.value(), codec::json_seconds, time_forms);
                break;
            case Option::usec:
                option.once("stamp's microsecond count", "--usec");
                options.stamp_usec = value_as(arg, option.value(), codec::json_integer<std::int32_t>, "a number");
                break;
            case Option::input:
                option.once("input format", "-f, --input");
                options.format = format_named(arg, option.value());
                break;
            case Option::tz:
                option.once("time zone", "--tz, --utc");
                options.time_zone = std::string(option.value());
                break;
            case Option::utc:
                // Gives once() the same words as --tz does, because both options set the one
                // time_zone.
                option.once("time zone", "--tz, --utc");
                // A zone rule in the POSIX form: the name UTC with an offset of 0.
                options.time_zone = "UTC0";
                break;
            case Option::catalogue:
                option.once("catalogue", "--catalogue");
                options.catalogue = std::string(option.value());
                break;
            case Option::wrap_width:
                option.once("wrap width", "--wrap-width");
                options.wrap_width = value_as(arg, option.value(), wrap_width, "a number of columns, 0 or more");
                break;
            case Option::device:
                // There is no once() here, as a listing may name a new device before each file.
                device = option.value();
                if (!codec::is_utf8(device))
                    throw UsageError(std::string(arg) + ": the device name " + codec::quote(device) +
                                     " is not UTF-8");
                break;
            case Option::all_slots:
                options.all_slots = true;
                break;
            case Option::json:
                options.json = true;
                break;
            case Option::csv:
                options.csv = true;
                break;
            case Option::no_header:
                options.csv_header = false;
                break;
            case Option::summary:
                options.summary = true;
                break;
            case Option::html:
                option.once("HTML report", "--html");
                options.html = std::string(option.value());
                // Refused here, while the option is known; standard output is asked for with "-",
                // not with an empty name.
                if (options.html->empty())
                    throw UsageError("--html: the name of the page's file is empty");
                break;
            case Option::tail:
                option.once("number of last entries", "--tail");
                options.tail = value_as(arg, option.value(), entry_count, "a number of entries, 0 or more");
                break;
            case Option::since:
                option.once("earliest stamp", "--since");
                options.since = value_as(arg, option.value(), codec::json_seconds, time_forms);
                break;
            case Option::until:
                option.once("latest stamp", "--until");
                options.until = value_as(arg, option.value(), codec::json_seconds, time_forms);
                break;
            case Option::dev_id:
                // Each --dev-id adds to the list: "--dev-id 3 --dev-id 7" leaves 3 and 7 in it.
                // The 16-bit type sets the upper bound of 65535.
                options.dev_ids.push_back(
                    value_as(arg, option.value(), codec::json_integer<std::uint16_t>, "a device id, 0 to 65535"));
                break;
            case Option::new_since:
                option.once("earlier input", "--new-since");
                options.new_since = std::string(option.value());
                // Copied now, so that a later --device does not change the device of the earlier
                // input.
                options.new_since_device = device;
                break;
            case Option::sort:
                option.once("sort key", "--sort");
                if (const std::string_view key = option.value(); key != "time")
                    host::unknown_word(arg, "sort key", key, "time");
                // The key itself is not kept, since time is the one word that gets this far.
                options.sort_by_time = true;
                break;
            case Option::jobs:
                option.once("number of jobs", "-j, --jobs");
                options.jobs = value_as(arg, option.value(), job_count, "a number of processes, 1 to 128");
                break;
            case Option::plugin:
                option.once("plug-in", "--plugin");
                options.plugin = option.value();
                break;
            }
        }
    } catch (const host::OptionError &e) {
        // Catches what the option reader and unknown_word report; a UsageError thrown within the
        // loop already has its final message.
        throw UsageError(e.what());
    }
    // These checks wait until every argument is read, so that the order of options does not
    // matter: --usec before --stamp is accepted. They ask whether a value was given, not what it
    // is, so a stamp of 0 counts as given.
    if (options.stamp_usec && !options.stamp_sec)
        throw UsageError("--usec goes with --stamp");
    if (options.slots && options.stamp_sec)
        throw UsageError("--stamp gives a record its stamp; a slot of a log (--type slots) has its record's own time");
    if (options.csv && options.json)
        throw UsageError("--csv and --json exclude each other");
    if (options.csv && options.summary)
        throw UsageError("--csv and --summary exclude each other");
    // Only --html shuts out all three other outputs; --json with --summary passes these checks.
    if (options.html && (options.json || options.csv || options.summary))
        throw UsageError("--html excludes --json, --csv and --summary");
    if (!options.csv_header && !options.csv)
        throw UsageError("--no-header goes with --csv");
    // Equal times pass, as both ends are included: the range is then that one second.
    if (options.since && options.until && *options.since > *options.until)
        throw UsageError("--since " + codec::utc_text(*options.since) + " is later than --until " +
                         codec::utc_text(*options.until));
    // Standard input takes the device still in force at the end, so "--device a" without a file
    // gives it the device a. Callers need no case of their own for an empty list.
    if (options.files.empty()) {
        options.files.emplace_back("-");
        options.file_devices.push_back(device);
    }
    return options;
}

// The columns of --csv, as --help lists them; exceptionlog-view(1) takes
// this same block (man/CMakeLists.txt finds it by its delimiter).
constexpr char csv_columns_help[] = R"columns(The columns of --csv, the same for every entry: source, entry, device
(the name of the device that logged it, where one is known), data_type,
stamp_sec, stamp_usec, stamp_utc, catalogue; a log record's syserr_code,
syserr_text, dev_id, dev_name, errtype, errtype_text, dev_err_code,
error_type_index, error_type_text, dev_err_name, phy_port_layer,
phy_port_layer_name, port_bit_map, ports_affected, dsap, uuid, description,
jiffies, in_use, time_sec, time_utc, time_usec, dev_inst; those of a report that a log record
lacks: exception_type, exception_type_text, error_type, inband_port_bit_map
(a report's error_type_text goes in the log record's column); then bytes and
skipped, for an entry that is not decoded. Each is the member of --json of
that name, or an empty cell where the entry has none or it is null; a port
list is its numbers separated by blanks ("8 9 10 17"). A field with a comma,
a double quote or a line break is quoted, its quotes doubled; rows end with
CR LF.
)columns";

std::string help_text()
{
    // The list of options comes from option_table, so a new entry there shows up in the help as
    // well; the text around it is kept by hand.
    return R"(Usage: exceptionlog-view [OPTION]... [FILE]...
Prints stored exception-log entries as the device prints them, through the
exception-log plug-in; or a whole log of the logger's slots (--type slots) as
the show command prints it. With no FILE, or with -, reads standard input.

)" + host::option_help(option_table) +
           R"(
A FILE holds a raw binary record, hex text (plain, xxd or hexdump -C), JSON
entries (an array, one entry or JSON Lines, as --json writes them), a whole
log (--type slots, binary or hex) or a console capture of the plug-in's
listings; its format is told from its first 64 KiB unless --input names it.
A FILE that is a directory, a compressed file (gzip, xz, zstd, bzip2) or a
tar or zip archive is read file by file, each file in it as a FILE.
An option that takes a value may be given once, but for --dev-id.

)" + csv_columns_help +
           R"(
Exit status: 0 when every entry was shown; 1 when an entry or bytes of an
input were not shown, an input was empty, or the plug-in returned an error;
2 for a usage error, an input of which nothing could be read, a catalogue
that cannot be read, a plug-in that cannot be loaded, or standard output
that cannot be written.
See exceptionlog-view(1) for the whole manual.
)";
}

} // namespace exlog::view
