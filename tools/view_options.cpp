/*
 * Turns the command line into a ViewOptions and builds the text of --help. parse_options goes over
 * the arguments once, storing what each option says, and only then checks the combinations, so
 * options may come in any order. Values that are numbers, times or data types go through value_as
 * to the readers that JSON files use. Errors of those readers and of the option reader are both
 * turned into UsageError, so a caller has one type to catch for them. The help is mostly fixed
 * text, but its paragraph on the --csv columns is made from csv_columns and the table of log
 * record members, and so follows them when they change.
 */
#include "view_options.h"

#include <limits>
#include <span>
#include <string>
#include <vector>
#include <string_view>

#include <nlohmann/json.hpp>

#include "csv_output.h"
#include "data_types.h"
#include "option_reader.h"
#include "record_fields.h"
#include "record_json.h"
#include "utc_text.h"

namespace exlog::view {

namespace {

struct FormatName {
    const char *name;
    InputFormat format;
};

// The names are matched exactly, case included, so "JSON" is not "json". A format added here must
// also be added to the message of format_named and to the help, which both list the names by hand.
constexpr FormatName format_names[] = {
    {"auto", InputFormat::automatic},
    {"binary", InputFormat::binary},
    {"hex", InputFormat::hex},
    {"json", InputFormat::json},
    {"text", InputFormat::text},
};

InputFormat format_named(std::string_view name)
{
    // name is a string_view, so == compares the characters and not the addresses of the two texts.
    for (const FormatName &f : format_names)
        if (name == f.name)
            return f.format;
    // An unknown name is an error and does not fall back to auto, which could read the input as
    // something the user did not mean.
    throw UsageError("--input: unknown format '" + std::string(name) + "' (auto, binary, hex, json or text)");
}

// An option's value read as the JSON readers read a value given as text, so
// that the command line and a JSON file take the same forms.
template <class Read> auto value_as(std::string_view option, std::string_view text, Read read, const char *forms)
{
    try {
        // The text becomes a JSON string and is not parsed as JSON: for --usec 5 the reader gets
        // the string "5" and not the number 5, so a reader passed here must take its value in text
        // form. The result has the type that the reader returns.
        return read(nlohmann::json(std::string(text)));
    } catch (const codec::RecordJsonError &e) {
        // The message names the option as it was typed, -s or --stamp, then the reader's complaint
        // and the forms that would do. Exceptions of other types pass through unchanged.
        throw UsageError(std::string(option) + ": " + e.what() + " (" + forms + ")");
    }
}

// The forms of a time on the command line, as the JSON files take them.
constexpr char time_forms[] = "seconds since 1970 or YYYY-MM-DDTHH:MM:SSZ";

// --tail: as many entries as a listing may hold.
std::size_t entry_count(const nlohmann::json &value)
{
    // The lower bound of 0 comes before the cast: -1 turned into a size_t would be a huge count.
    // The upper bound is 2147483647.
    return static_cast<std::size_t>(codec::json_integer(value, 0, std::numeric_limits<std::int32_t>::max()));
}

} // namespace

// The loop only stores values and never compares one option with another, since --usec may stand
// before the --stamp that it belongs to. Checks of that kind follow the loop, where the whole
// command line is known. An error throws, so a caller never gets half-filled options.
ViewOptions parse_options(int argc, const char *const argv[])
{
    ViewOptions options;
    try {
        bool only_files = false; // after "--"
        for (host::OptionReader option(argc, argv); option.next();) {
            // A lone "-" is standard input and so counts as a file, though it starts with a dash.
            // After "--" everything is a file: in "-- --json" the second argument is a file name.
            // Files keep the order of the command line, and a name given twice is stored twice.
            if (only_files || option.argument() == "-" || !option.argument().starts_with("-")) {
                options.files.emplace_back(option.argument());
                continue;
            }
            const std::string_view arg = option.name();
            if (arg == "--") {
                // The "--" itself is not stored; it only changes how the arguments after it are
                // taken.
                only_files = true;
            } else if (arg == "--help" || arg == "-h") {
                option.no_value();
                // Parsing goes on after --help, so a mistake elsewhere on the command line is
                // still reported in place of the help.
                options.help = true;
            } else if (arg == "--version") {
                option.no_value();
                options.version = true;
            } else if (arg == "--type" || arg == "-t") {
                // once stands before value here and in the branches below, so that an option given
                // again is refused for the repetition, whatever its second value is.
                option.once("data type", "-t, --type");
                const std::string_view type = option.value();
                // "slots" names a way to cut up a whole log and not a data type, so it is picked
                // out before data_type_from_json sees the text. One --type sets either slots or
                // data_type, never both.
                if (type == "slots")
                    options.slots = true;
                else
                    options.data_type = value_as(arg, type, data_type_from_json, "log, report, slots or a number");
            } else if (arg == "--stamp" || arg == "-s") {
                option.once("stamp", "-s, --stamp");
                // json_seconds takes both forms of a time: 1751327999 and 2025-06-30T23:59:59Z
                // give the same stamp_sec.
                options.stamp_sec = value_as(arg, option.value(), codec::json_seconds, time_forms);
            } else if (arg == "--usec") {
                option.once("stamp's microsecond count", "--usec");
                options.stamp_usec = value_as(arg, option.value(), codec::json_integer<std::int32_t>, "a number");
            } else if (arg == "--input" || arg == "-f") {
                option.once("input format", "-f, --input");
                options.format = format_named(option.value());
            } else if (arg == "--tz") {
                option.once("time zone", "--tz, --utc");
                options.time_zone = std::string(option.value());
                // With an empty TZ the times would show in UTC although no one asked for it.
                // Leaving the option out is the way to keep the machine's zone, and then time_zone
                // stays unset.
                if (options.time_zone->empty())
                    throw UsageError("--tz needs the name of a time zone");
            } else if (arg == "--utc") {
                option.no_value();
                // The same names as for --tz, because both options set time_zone. With names of
                // their own, the one given later would replace the other without a word.
                option.once("time zone", "--tz, --utc");
                // A rule and not a zone name, so it needs no zone file on the machine.
                options.time_zone = "UTC0";
            } else if (arg == "--catalogue") {
                option.once("catalogue", "--catalogue");
                options.catalogue = std::string(option.value());
                // An unset catalogue stands for the default one, so an empty name is refused here
                // and not taken for that.
                if (options.catalogue->empty())
                    throw UsageError("--catalogue needs a file");
            } else if (arg == "--all-slots") {
                // The options that only set a flag need no call of once: given again, they store
                // the same value again.
                option.no_value();
                options.all_slots = true;
            } else if (arg == "--json") {
                option.no_value();
                options.json = true;
            } else if (arg == "--csv") {
                option.no_value();
                options.csv = true;
            } else if (arg == "--no-header") {
                option.no_value();
                // Nothing else here clears csv_header. The check after the loop takes a cleared
                // one as the sign that --no-header was given, so its default has to be true.
                options.csv_header = false;
            } else if (arg == "--summary") {
                option.no_value();
                options.summary = true;
            } else if (arg == "--tail") {
                option.once("number of last entries", "--tail");
                options.tail = value_as(arg, option.value(), entry_count, "a number of entries, 0 or more");
            } else if (arg == "--since") {
                option.once("earliest stamp", "--since");
                options.since = value_as(arg, option.value(), codec::json_seconds, time_forms);
            } else if (arg == "--until") {
                option.once("latest stamp", "--until");
                options.until = value_as(arg, option.value(), codec::json_seconds, time_forms);
            } else if (arg == "--dev-id") {
                // Gathered and not replaced, which is why this option takes a value without a call
                // of once: --dev-id 3 --dev-id 32 gives the list 3, 32. The type argument asks for
                // a 16-bit number, in line with the range of 0 to 65535 that the message names.
                options.dev_ids.push_back(
                    value_as(arg, option.value(), codec::json_integer<std::uint16_t>, "a device id, 0 to 65535"));
            } else if (arg == "--plugin") {
                option.once("plug-in", "--plugin");
                // Without this option plugin stays empty, and view_entries reads that as the
                // default library path.
                options.plugin = option.value();
            } else {
                // Reached by any name that no branch above matches, so a new option needs a branch
                // before this one, and a paragraph in the help.
                option.unknown();
            }
        }
    } catch (const host::OptionError &e) {
        // The option reader belongs to the host programs and has an error type of its own; the
        // viewer's callers catch UsageError, so the words are kept and the type is changed.
        throw UsageError(e.what());
    }
    // Tested by being given and not by value: --usec 0 without --stamp is an error, and --stamp 0
    // is enough to go with it.
    if (options.stamp_usec && !options.stamp_sec)
        throw UsageError("--usec goes with --stamp");
    // --usec needs no test of its own against slots: without --stamp it has failed just above, and
    // with --stamp it fails here.
    if (options.slots && options.stamp_sec)
        throw UsageError("--stamp gives a record its stamp; a slot of a log (--type slots) has its record's own time");
    // Only --csv is exclusive. --json together with --summary passes these checks, as it asks for
    // the summary as a JSON object.
    if (options.csv && options.json)
        throw UsageError("--csv and --json exclude each other");
    if (options.csv && options.summary)
        throw UsageError("--csv and --summary exclude each other");
    if (!options.csv_header && !options.csv)
        throw UsageError("--no-header goes with --csv");
    // Equal times pass and leave a range of one second: --since 100 --until 100 is accepted,
    // --since 100 --until 99 is not. The message gives both as UTC text, so that a time typed as
    // seconds can be compared with one typed as a date.
    if (options.since && options.until && *options.since > *options.until)
        throw UsageError("--since " + codec::utc_text(*options.since) + " is later than --until " +
                         codec::utc_text(*options.until));
    // Added only when no file was named, so standard input never joins files that were. A caller
    // can count on at least one name in the list.
    if (options.files.empty())
        options.files.emplace_back("-");
    return options;
}

namespace {

// Words joined by blanks, a line broken before a word that would pass the width.
std::string wrapped(const std::vector<std::string> &words, std::size_t width)
{
    std::string text;
    // The length of the line so far, in bytes. 0 means that the line has no word yet, so no blank
    // goes before its first word, and a word longer than the width gets a line to itself and does
    // not leave an empty one before it.
    std::size_t line = 0;
    for (const std::string &word : words) {
        // The 1 is the blank before the word. With a width of 5 and the words "ab", "cd" and "ef",
        // the second gives 2 + 1 + 2 = 5 and stays on the line; the third gives 5 + 1 + 2 = 8 and
        // starts a new one.
        if (line != 0 && line + 1 + word.size() > width) {
            text += '\n';
            line = 0;
        } else if (line != 0) {
            text += ' ';
            ++line;
        }
        text += word;
        line += word.size();
    }
    // There is no line break after the last word, so the caller can go on with text on the same
    // line.
    return text;
}

// The paragraph on the --csv columns: the entry's, each record's members
// from the field tables, and those of an entry that is not decoded.
std::string csv_columns_help()
{
    std::vector<std::string> words;
    for (const char *word : {"The", "columns", "of", "--csv,", "the", "same", "for", "every", "entry:"})
        words.emplace_back(word);
    const std::span<const std::string_view> columns = csv_columns();
    // Shared by both loops over the columns: the second goes on from where the first stopped.
    std::size_t c = 0;
    // Stops at the first member of a log record and has no other end, so csv_columns must contain
    // that name. This also keeps columns[c + 1] within the list. The last of the entry's own
    // columns gets a semicolon and the ones before it a comma: for "source", "entry" and then the
    // first member, the words are "source," and "entry;".
    for (; columns[c] != codec::log_record_members.front().name; ++c)
        words.push_back(std::string(columns[c]) + (columns[c + 1] == codec::log_record_members.front().name ? ";" : ","));
    words.emplace_back("a");
    words.emplace_back("log");
    words.emplace_back("record's");
    // m is a reference into the table, so its address tells whether it is the last member. A copy
    // of the member would have an address of its own and never match.
    for (const codec::RecordMember &m : codec::log_record_members)
        words.push_back(std::string(m.name) + (&m == &codec::log_record_members.back() ? ";" : ","));
    std::string report_only;
    // c stands on the first log member and skips as many columns as the table has members, so
    // those columns must follow one another without a gap. With the first member at 3 and 20
    // members, the report's own columns start at 23. They end before "bytes", which has to be in
    // the list for the loop to stop.
    for (c += codec::log_record_members.size(); columns[c] != "bytes"; ++c)
        report_only += (report_only.empty() ? "" : ", ") + std::string(columns[c]);
    // Only the words gathered above are wrapped to 75. The fixed text after them brings its own
    // line break, and the report's columns follow as one piece.
    return wrapped(words, 75) + " those of a report that a log record\nlacks: " + report_only + "\n";
}

// Puts the column paragraph between two pieces of fixed text. The sizes, data types and defaults
// named in the fixed text are written by hand, so a change to a layout or an option has to be made
// here as well.
std::string help()
{
    // In a raw string the line breaks, quotes and indentation are printed just as they stand. A
    // closing parenthesis followed directly by a double quote would end the string early, so the
    // text must not contain that pair.
    return R"(Usage: exceptionlog-view [OPTION]... [FILE]...
Prints stored exception-log entries as the device prints them: loads the
exception-log plug-in and hands it each entry through exceptionlog_display_func,
as the device's viewer of stored entries does; or a whole log of the logger's
slots as the show command prints it. With no FILE, or with -, reads standard
input. Each input is read as it comes and each entry printed as it is read,
in time that grows with the input and memory that does not.

A FILE holds one of:
  a raw binary record   the entry's bytes as the device stored them
  hex text              pasted from a console: hex digits in groups separated
                        by spaces, colons or line breaks ("0a 1b", "0a:1b",
                        "0a1b"), or the lines of xxd or of hexdump -C with
                        their offset and text columns. Several dumps pasted
                        one after another are several entries: in xxd and
                        hexdump -C text a new one starts where the offset
                        goes back to 0; in plain hex, after an empty line
  JSON                  an array of entries, one entry, or JSON Lines (an
                        entry a line, as --json writes them), each an object:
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
                        and the members that --json writes, so that its
                        output reads back: source, entry, slot, log, bytes
                        (hex, in place of record), skipped, stamp.utc and
                        the record's texts, ports shown and UTC times; each
                        of those derived from the fields must be what the
                        fields give, or the entry is not read
  a whole log           with --type slots, binary or hex: the logger's slots
                        of 330 bytes each, as the show command's answer
                        carries them and exceptionlog-shell --raw-log reads
                        them; each dump of hex text is a log of its own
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
                        by its line and column and skipped. --csv and the
                        selection take these records too; --summary, which
                        counts by codes that the text lacks, does not
The format is told from the first 64 KiB of an input, before anything of it
is shown, unless --input names it. They are text when they are UTF-8 (a
character that they cut short at their end counts) with no NUL byte, and at
most one byte in 16 is a control byte other than a blank or line break; a
byte-order mark before them is skipped. Text with a line that the plug-in
prints for a record (a banner, an entry header, or a line of its labels) is
a console capture; other text that starts with { or [ is JSON; other text is
hex text, whose messages name a stray byte in it (a terminal's escape code)
by its line and column. Anything else is binary: a record holds zeros, so it
is binary whatever its first byte.

Options:
  -t, --type TYPE     the data type of a binary or hex record: log (1027),
                      report (1028) or any number; or slots, for a whole log
                      of 330-byte slots; needed for those inputs
  -s, --stamp TIME    the entry's time stamp: seconds since 1970 or UTC text
                      YYYY-MM-DDTHH:MM:SSZ; default: the record's own time
                      (time_sec and time_usec), or 0 for an unknown data type;
                      not for slots, which always have their record's
      --usec N        the microseconds of --stamp; default 0
  -f, --input FORMAT  auto (the default), binary, hex, json or text (a
                      console capture)
      --all-slots     show the slots of a log that are not in use too (free,
                      or with an in_use of neither 0 nor 1): in the listing
                      each under a banner that gives its slot and in_use,
                      with --json as objects of their own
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
                      ("catalogue"); a slot of a log has "slot"
                      (its index from 0) and, in use, "log" (its Log# number),
                      and its record's own time for its stamp; description
                      bytes that are not UTF-8 show as U+FFFD; the plug-in is
                      not loaded
      --csv           instead of the plug-in's text, CSV (RFC 4180): a row per
                      entry with the fields of --json, in the columns below,
                      after a header row; not with --json or --summary.
                      The plug-in is not loaded
      --no-header     no header row (with --csv)
      --summary       instead of the entries, counts of them by data type,
                      device, device error code, errtype and port, each with
                      its first and last time (UTC); one JSON object with
                      --json. The plug-in is not loaded
      --tail N        only the last N entries of the whole listing, across
                      its files, of those that the options below choose
      --since TIME    only entries stamped at TIME or later (the forms of
                      --stamp)
      --until TIME    only entries stamped at TIME or earlier
      --dev-id N      only entries of the device N (0 to 65535), a log
                      record's or report's dev_id; given more than once, of
                      any of those devices. Entries without fields (a data
                      type that the plug-in does not show) have no device
      --plugin PATH   the plug-in to load; default: libexceptionlog.so beside
                      this program (or in the library directory of an install)
  -h, --help          show this text
      --version       show the version and the build

A listing of stored entries starts with the time zone that its times are in
and the name of the catalogue in use ("sample" for the sample).
A whole log is printed exactly as the show command prints it: each slot in
use under "*** Log# N ***", counted from 0, through the plug-in's
display_one_exception_log, and nothing else on standard output; its free
slots are counted on standard error, and each slot whose in_use is neither
0 nor 1 is named there, as the shell stand-in names it. Bytes after a log's
last whole slot are told with their count and never shown as a slot.

An entry whose data type the plug-in does not show gets the plug-in's message
and then a hex dump of its bytes (which reads back as hex text). An entry
shorter than its layout (170 bytes for a log record, 232 for a report) is not
handed to the plug-in: a message on standard error names it, and the listing
goes on. An entry longer than its record (330 bytes for a log record, 232 for
a report) is shown, and standard error tells how many bytes after the record
were left unread, and, where the entry is a whole number of 330-byte slots,
that it looks like a whole log, which --type slots reads. Entries are counted
from 1 in each file; a file of several names each "FILE, entry N".

Bad input: each entry of JSON that cannot be read is named with its line and
column and skipped, and so is each line of JSON Lines that is not JSON, and
each dump of hex text with a line that cannot be read; the rest is shown. A
fault that leaves nothing after it to read (malformed JSON in an array or an
object) ends that input where it stands. An input that cannot be opened or
read does not stop the others. An option that takes a value may be given
once, but for --dev-id.

--tail, --since, --until and --dev-id never leave out an entry that is
skipped (not read, or too short for its layout): it is reported where it is
met as without them, and so before the last entries that --tail shows.
--summary counts the entries that they choose.

)" + csv_columns_help() + R"((a report's error_type_text goes in the log record's column); then bytes and
skipped, for an entry that is not decoded. Each is the member of --json of
that name, or an empty cell where the entry has none or it is null; a port
list is its numbers separated by blanks ("8 9 10 17"). A field with a comma,
a double quote or a line break is quoted, its quotes doubled; rows end with
CR LF.

Exit status: 0 when every entry was shown; 1 when an entry or bytes of an
input were not shown (an entry skipped or too short, bytes left unread or
after a log's last slot, a slot neither free nor in use), when an input was
empty (no byte, or blanks and line breaks alone: named, and the other inputs
read), when an entry was of a data type the plug-in does not show, or the
plug-in returned an error; 2 for a usage error, an input of which nothing
could be read (it cannot be opened, it is not entries, no record is found in
it, or its faults left no entry to show: every record of a capture skipped,
every entry of a JSON input unreadable), a catalogue
that cannot be read or is not a catalogue (the message names the file and the
place in it, and nothing is shown), a plug-in that cannot be loaded, or
standard output that cannot be written.
)";
}

} // namespace

// The text is built on the first call and kept until the program ends, so the pointer stays valid
// after the return and the caller must not free it. A string that was not static would be gone by
// then.
const char *help_text()
{
    static const std::string text = help();
    return text.c_str();
}

} // namespace exlog::view
