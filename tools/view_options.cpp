#include "view_options.h"

#include <string_view>

#include <nlohmann/json.hpp>

#include "data_types.h"
#include "option_reader.h"
#include "record_json.h"

namespace exlog::view {

namespace {

struct FormatName {
    const char *name;
    InputFormat format;
};

constexpr FormatName format_names[] = {
    {"auto", InputFormat::automatic},
    {"binary", InputFormat::binary},
    {"hex", InputFormat::hex},
    {"json", InputFormat::json},
    {"text", InputFormat::text},
};

InputFormat format_named(std::string_view name)
{
    for (const FormatName &f : format_names)
        if (name == f.name)
            return f.format;
    throw UsageError("--input: unknown format '" + std::string(name) + "' (auto, binary, hex, json or text)");
}

// An option's value read as the JSON readers read a value given as text, so
// that the command line and a JSON file take the same forms.
template <class Read> auto value_as(std::string_view option, std::string_view text, Read read, const char *forms)
{
    try {
        return read(nlohmann::json(std::string(text)));
    } catch (const codec::RecordJsonError &e) {
        throw UsageError(std::string(option) + ": " + e.what() + " (" + forms + ")");
    }
}

} // namespace

ViewOptions parse_options(int argc, const char *const argv[])
{
    ViewOptions options;
    try {
        bool only_files = false; // after "--"
        for (host::OptionReader option(argc, argv); option.next();) {
            if (only_files || option.argument() == "-" || !option.argument().starts_with("-")) {
                options.files.emplace_back(option.argument());
                continue;
            }
            const std::string_view arg = option.name();
            if (arg == "--") {
                only_files = true;
            } else if (arg == "--help" || arg == "-h") {
                option.no_value();
                options.help = true;
            } else if (arg == "--version") {
                option.no_value();
                options.version = true;
            } else if (arg == "--type" || arg == "-t") {
                option.once("data type", "-t, --type");
                options.data_type = value_as(arg, option.value(), data_type_from_json, "log, report or a number");
            } else if (arg == "--stamp" || arg == "-s") {
                option.once("stamp", "-s, --stamp");
                options.stamp_sec = value_as(arg, option.value(), codec::json_seconds,
                                             "seconds since 1970 or YYYY-MM-DDTHH:MM:SSZ");
            } else if (arg == "--usec") {
                option.once("stamp's microsecond count", "--usec");
                options.stamp_usec = value_as(arg, option.value(), codec::json_integer<std::int32_t>, "a number");
            } else if (arg == "--input" || arg == "-f") {
                option.once("input format", "-f, --input");
                options.format = format_named(option.value());
            } else if (arg == "--tz") {
                option.once("time zone", "--tz, --utc");
                options.time_zone = std::string(option.value());
                if (options.time_zone->empty())
                    throw UsageError("--tz needs the name of a time zone");
            } else if (arg == "--utc") {
                option.no_value();
                option.once("time zone", "--tz, --utc");
                options.time_zone = "UTC0";
            } else if (arg == "--catalogue") {
                option.once("catalogue", "--catalogue");
                options.catalogue = std::string(option.value());
                if (options.catalogue->empty())
                    throw UsageError("--catalogue needs a file");
            } else if (arg == "--json") {
                option.no_value();
                options.json = true;
            } else if (arg == "--plugin") {
                option.once("plug-in", "--plugin");
                options.plugin = option.value();
            } else {
                option.unknown();
            }
        }
    } catch (const host::OptionError &e) {
        throw UsageError(e.what());
    }
    if (options.stamp_usec && !options.stamp_sec)
        throw UsageError("--usec goes with --stamp");
    if (options.files.empty())
        options.files.emplace_back("-");
    return options;
}

const char *help_text()
{
    return R"(Usage: exceptionlog-view [OPTION]... [FILE]...
Prints stored exception-log entries as the device prints them: loads the
exception-log plug-in and hands it each entry through exceptionlog_display_func,
as the device's viewer of stored entries does. With no FILE, or with -, reads
standard input.

A FILE holds one of:
  a raw binary record   the entry's bytes as the device stored them
  hex text              pasted from a console: hex digits in groups separated
                        by spaces, colons or line breaks ("0a 1b", "0a:1b",
                        "0a1b"), or the lines of xxd or of hexdump -C with
                        their offset and text columns
  JSON                  an array of entries (or one entry), each an object:
                          {"data_type": "log",
                           "stamp": {"sec": "2025-06-30T23:59:59Z", "usec": 5},
                           "record": {"dev_id": 32, "description": "...", ...}}
                        data_type  log (1027), report (1028) or a number
                        stamp      sec: seconds since 1970 or UTC text; usec:
                                   microseconds, default 0; the whole stamp
                                   may be left out (see --stamp)
                        record     the fields by name, as the shell stand-in's
                                   logs give them (log and report), or a text
                                   of hex in any of the forms above
  a console capture     text that the plug-in printed, as a console or a
                        terminal kept it: the show command's listing
                        ("*** Log# N ***" and the lines of each record), the
                        viewer's own listing ("Exception Log Record :"), or
                        records printed alone, amid prompts, other commands'
                        output and empty lines; lines end with LF, CR LF or
                        CR. Every record found is shown as JSON, one object
                        per line as --json gives it, with or without --json:
                        the fields that the text carries (the others are
                        absent, not zero), "line" where the record starts,
                        "log" its Log# number, "stamp" from the viewer's
                        entry header. The capture names no time zone: its
                        times are read in the one of --tz (or the default).
                        A record that breaks off or does not read is named
                        by its line and column and skipped
The format is told from the content unless --input names it. A file is text
when it is UTF-8 with no NUL byte, and at most one byte in 16 is a control
byte other than a blank or line break; a byte-order mark before it is
skipped. Text with a line that the plug-in prints for a record (a banner, an
entry header, or a line of its labels) is a console capture; other text that
starts with { or [ is JSON; other text is hex text, whose messages name a
stray byte in it (a terminal's escape code) by its line and column. Anything
else is binary: a record holds zeros, so it is binary whatever its first
byte.

Options:
  -t, --type TYPE     the data type of a binary or hex record: log (1027),
                      report (1028) or any number; needed for those inputs
  -s, --stamp TIME    the entry's time stamp: seconds since 1970 or UTC text
                      YYYY-MM-DDTHH:MM:SSZ; default: the record's own time
                      (time_sec and time_usec), or 0 for an unknown data type
      --usec N        the microseconds of --stamp; default 0
  -f, --input FORMAT  auto (the default), binary, hex, json or text (a
                      console capture)
      --tz ZONE       show times in ZONE, a TZ value: a zone name such as
                      Europe/Paris, or a rule such as CET-1CEST,M3.5.0,M10.5.0/3;
                      an unknown zone, a path to anything but a zone file,
                      and a rule with an offset that the C library does not
                      apply as written (more than 24 hours, or minutes or
                      seconds beyond 59) are usage errors. Default: the
                      machine's time zone, TZ where it is set; times show in
                      UTC for a TZ that is empty or names no such zone, and
                      the listing's first line says so
      --utc           the same as --tz UTC0
      --catalogue FILE
                      the catalogue of the device software's texts (device,
                      layer, error and opcode names) from FILE, a JSON file
                      of one release; default: the file that the environment
                      variable EXCEPTIONLOG_CATALOGUE names, or else the
                      sample catalogue installed with the programs. A file
                      that cannot be read or is not a catalogue is an error;
                      a code that the catalogue lacks shows as unknown
      --json          instead of the plug-in's text, one JSON object per entry
                      and line, every field decoded: numbers as numbers, port
                      maps as arrays of port numbers, times as seconds and as
                      ISO-8601 UTC text, the line-card and catalogue texts,
                      and the name of the catalogue that gave them
                      ("catalogue"); description bytes that are not UTF-8
                      show as U+FFFD; the plug-in is not loaded. A console
                      capture is always shown so
      --plugin PATH   the plug-in to load; default: libexceptionlog.so beside
                      this program (or in the library directory of an install)
  -h, --help          show this text
      --version       show the version and the build

The listing starts with the time zone that its times are in and the name of
the catalogue in use ("sample" for the sample). An entry whose data type the
plug-in does not show gets the plug-in's message and then a hex dump of its
bytes (which reads back as hex text). An entry shorter than its layout (170
bytes for a log record, 232 for a report) is not handed to the plug-in: a
message on standard error names it, and the listing goes on; so does an entry
of a JSON file that cannot be read, named with its line and column. Entries
are counted from 1 in each file. An option that takes a value may be given
once.

Exit status: 0 when every entry was shown; 1 when an entry was skipped, was of
a data type the plug-in does not show, or the plug-in returned an error; 2 for
a usage error, a file that cannot be read or is not valid input, a catalogue
that cannot be read or is not a catalogue (the message names the file and the
place in it, and nothing is shown), a plug-in that cannot be loaded, or
standard output that cannot be written.
)";
}

} // namespace exlog::view
