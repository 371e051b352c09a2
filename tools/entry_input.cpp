/*
 * Reads one input file or standard input whole and turns it into a list of entries. read_entries
 * picks the format, from the options or from the content. A binary or hex file is one entry, with
 * its data type and stamp from the options; a JSON file holds one or more, each with its own. Both
 * ways end in make_entry, which fills in a missing stamp from the record. What spoils the whole
 * file is thrown as InputError or UsageError, while a bad JSON entry stays in the list with its
 * reason.
 */
#include "entry_input.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <nlohmann/json.hpp>

#include "data_types.h"
#include "hex_text.h"
#include "input_format.h"
#include "json_text.h"
#include "quoted_text.h"
#include "record_decoder.h"
#include "record_encoder.h"
#include "record_json.h"

namespace exlog::view {

namespace {

using nlohmann::json;
using Pointer = json::json_pointer;

// Far more than any file of entries: a record has at most 330 bytes. A
// bound keeps a wrong file, or a device such as /dev/zero, from filling
// the memory.
constexpr std::size_t max_input_size = std::size_t{64} << 20;

std::string read_all(std::FILE *file, const std::string &name)
{
    std::string bytes;
    char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        // bytes never grows past the limit, so the subtraction cannot wrap. The limit is 67108864
        // bytes: with 67108000 read, a chunk of 864 still fits and one of 865 is refused.
        if (n > max_input_size - bytes.size())
            throw InputError(name + ": more than " + std::to_string(max_input_size >> 20) +
                             " MiB, far more than a file of stored entries holds; not read");
        bytes.append(chunk, n);
    }
    // fread gives 0 at the end of the file and on an error alike; only ferror tells them apart.
    if (std::ferror(file))
        throw InputError(name + ": cannot read: " + std::strerror(errno));
    return bytes;
}

std::string read_file(const std::string &file, const std::string &name)
{
    // Standard input is not opened here, so it stays out of the unique_ptr below, which would
    // close it.
    if (file == "-")
        return read_all(stdin, name);
    // Closes the file also when read_all throws. The deleter is not called for a null pointer, so
    // a failed fopen needs no care.
    const std::unique_ptr<std::FILE, int (*)(std::FILE *)> f(std::fopen(file.c_str(), "rb"), std::fclose);
    if (!f)
        throw InputError(name + ": cannot open: " + std::strerror(errno));
    return read_all(f.get(), name);
}

// The stamp that an entry without one gets: its record's own time, which
// is when the device logged it.
entry_stamp_t record_time(std::int32_t data_type, const std::vector<unsigned char> &bytes)
{
    const DataKind *kind = kind_of(data_type);
    // The decoders get a bare pointer and cannot see the length, so a record shorter than its
    // layout must stop here. It gets the stamp 0, as does a data type that is not in the table.
    if (kind == nullptr || bytes.size() < kind->min_size)
        return {0, 0};
    if (data_type == EXCEPTIONLOG_DATA_TYPE_LOG_RECORD) {
        const codec::LogRecordFields f = codec::decode_log_record(bytes.data());
        return {f.time_sec, f.time_usec};
    }
    // Only a report is left, since kind_of knows just two types. A third type in that table needs
    // its own branch here.
    const codec::ReportFields f = codec::decode_report(bytes.data());
    return {f.time_sec, f.time_usec};
}

Entry make_entry(const std::string &source, std::size_t number, std::string place, std::int32_t data_type,
                 const std::optional<entry_stamp_t> &stamp, std::vector<unsigned char> bytes)
{
    // Worked out before the next line moves `bytes` away.
    const entry_stamp_t when = stamp ? *stamp : record_time(data_type, bytes);
    // The empty last member is `unreadable`, which marks the entry as one that was read.
    return Entry{source, number, std::move(place), data_type, when, std::move(bytes), {}};
}

// One entry from the options and the bytes of a binary or hex file.
Entry entry_of_bytes(const std::string &name, const ViewOptions &options, std::vector<unsigned char> bytes)
{
    if (!options.data_type)
        throw UsageError(name + ": a binary or hex record needs its data type: --type log, report or a number");
    std::optional<entry_stamp_t> stamp;
    // Without --stamp's seconds the stamp stays empty and make_entry uses the record's own time;
    // without microseconds they are 0.
    if (options.stamp_sec)
        stamp = entry_stamp_t{*options.stamp_sec, options.stamp_usec.value_or(0)};
    // The file is the entry, so its number is 1 and its place is the file's name alone.
    return make_entry(name, 1, name, *options.data_type, stamp, std::move(bytes));
}

// A failure inside one entry of a JSON file is a codec::RecordJsonError
// whose pointer names the value it is about, inside the entry.
using EntryFailure = codec::RecordJsonError;

constexpr const char *entry_members = "data_type, stamp, record";

// An absent member has no position of its own, so the failure points at the entry as a whole.
const json &member(const json &entry, const char *name)
{
    const auto found = entry.find(name);
    if (found == entry.end())
        throw EntryFailure{Pointer{}, std::string("the entry has no ") + name + " (its members are " +
                                          entry_members + ")"};
    return *found;
}

// Reads one value of an entry, placing a reader's complaint at it.
template <class Read> auto read_at(const Pointer &at, const json &value, Read read)
{
    try {
        // The reader's pointer starts at `value`; inside() puts it below `at`, so that it is right
        // for the entry.
        return read(value);
    } catch (const codec::RecordJsonError &e) {
        throw e.inside(at);
    } catch (const std::length_error &e) {
        throw EntryFailure{at, e.what()};
    }
}

entry_stamp_t stamp_of(const json &stamp)
{
    const Pointer at = Pointer{} / "stamp";
    if (!stamp.is_object())
        throw EntryFailure{at, "expected an object with sec and usec, got " + std::string(stamp.type_name())};
    entry_stamp_t when{0, 0};
    // A sec of 0 is valid, so the value alone cannot show whether sec was given.
    bool has_sec = false;
    for (const auto &[name, value] : stamp.items()) {
        if (name == "sec") {
            when.sec = read_at(at / name, value, codec::json_seconds);
            has_sec = true;
        } else if (name == "usec") {
            when.usec = read_at(at / name, value, codec::json_integer<std::int32_t>);
        } else {
            throw EntryFailure{at / name, "unknown member " + codec::quote(name) + " (the members are sec, usec)"};
        }
    }
    if (!has_sec)
        throw EntryFailure{at, "the stamp has no sec"};
    return when;
}

std::vector<unsigned char> record_of(std::int32_t data_type, const json &record)
{
    const Pointer at = Pointer{} / "record";
    // Tried before the data type is looked at, as hex is the one form open to types that have no
    // fields by name. Its length is not checked.
    if (record.is_string()) {
        try {
            return codec::parse_hex_text(record.get_ref<const std::string &>());
        } catch (const codec::HexTextError &e) {
            throw EntryFailure{at, "line " + std::to_string(e.line()) + ", column " + std::to_string(e.column()) +
                                       " of its hex text: " + e.problem()};
        }
    }
    if (!record.is_object())
        throw EntryFailure{at, "expected the fields by name or a text of hex, got " +
                                   std::string(record.type_name())};
    if (data_type == EXCEPTIONLOG_DATA_TYPE_LOG_RECORD) {
        const auto bytes = codec::encode(read_at(at, record, codec::log_record_from_json));
        return {bytes.begin(), bytes.end()};
    }
    if (data_type == EXCEPTIONLOG_DATA_TYPE_REPORT) {
        const auto bytes = codec::encode(read_at(at, record, codec::report_from_json));
        return {bytes.begin(), bytes.end()};
    }
    throw EntryFailure{at, "fields by name are for data types log and report; give a record of data type " +
                               std::to_string(data_type) + " as a text of hex"};
}

Entry entry_of_json(const std::string &name, std::size_t number, const json &entry)
{
    if (!entry.is_object())
        throw EntryFailure{Pointer{}, "expected an entry object (" + std::string(entry_members) + "), got " +
                                          std::string(entry.type_name())};
    // Refused, not passed over: a misspelt "stmap" would otherwise go unnoticed and the entry
    // would get its record's own time.
    for (const auto &item : entry.items())
        if (item.key() != "data_type" && item.key() != "stamp" && item.key() != "record")
            throw EntryFailure{Pointer{} / item.key(), "unknown member " + codec::quote(item.key()) +
                                                           " (the members are " + entry_members + ")"};
    // Read first because record_of needs it to choose between the two encoders.
    const std::int32_t data_type = read_at(Pointer{} / "data_type", member(entry, "data_type"), data_type_from_json);
    std::optional<entry_stamp_t> stamp;
    if (entry.contains("stamp"))
        stamp = stamp_of(entry["stamp"]);
    std::vector<unsigned char> bytes = record_of(data_type, member(entry, "record"));
    return make_entry(name, number, name + ", entry " + std::to_string(number), data_type, stamp, std::move(bytes));
}

std::vector<Entry> entries_of_json(const std::string &name, const std::string &content, const ViewOptions &options)
{
    // Outside the try below and not tied to any entry: the options clash with the format itself,
    // whatever the file holds.
    if (options.data_type || options.stamp_sec)
        throw UsageError(name + ": a JSON file gives each entry's data type and stamp; --type and --stamp are "
                                "for binary and hex input");
    try {
        const codec::JsonText doc = codec::JsonText::parse(content);
        const json &value = doc.value();
        // A single object at the top is one entry, as if it were in an array of one. An empty
        // array gives an empty list.
        const bool one = value.is_object();
        if (!one && !value.is_array())
            throw codec::JsonInputError(doc.position(Pointer{}), "expected an array of entries or one entry, got " +
                                                                     std::string(value.type_name()));
        const std::size_t count = one ? 1 : value.size();
        std::vector<Entry> entries;
        for (std::size_t i = 0; i < count; ++i) {
            // Pointers count from 0 and entries from 1: the second element is at /1 and is told as
            // entry 2. A lone object is the root itself.
            const Pointer base = one ? Pointer{} : Pointer{} / i;
            try {
                entries.push_back(entry_of_json(name, i + 1, one ? value : value[i]));
            } catch (const EntryFailure &f) {
                // One entry that cannot be read stops neither the file nor the listing.
                const codec::JsonInputError failure = f.placed(doc, base, "entry " + std::to_string(i + 1));
                // Takes the failed entry's place in the list, so the entries after it keep their
                // numbers.
                Entry unreadable{name, i + 1, name + ", entry " + std::to_string(i + 1), 0, {0, 0}, {}, {}};
                unreadable.unreadable = failure.what();
                entries.push_back(std::move(unreadable));
            }
        }
        return entries;
    } catch (const codec::JsonInputError &e) {
        // The message begins with its line and column, so the colon makes it "log.json:9:5: ...".
        // This catches a text that is not JSON and a top level of the wrong kind; failures inside
        // an entry were dealt with in the loop.
        throw InputError(name + ":" + e.what());
    }
}

} // namespace

std::vector<Entry> read_entries(const std::string &file, const ViewOptions &options)
{
    const std::string name = file == "-" ? "standard input" : file;
    const std::string content = read_file(file, name);
    // Only `automatic` looks at the content. A format set in the options holds even if the content
    // looks like another.
    const InputFormat format = options.format == InputFormat::automatic ? format_of(content) : options.format;
    switch (format) {
    case InputFormat::json:
        return entries_of_json(name, content, options);
    case InputFormat::hex:
        try {
            return {entry_of_bytes(name, options, codec::parse_hex_text(content))};
        } catch (const codec::HexTextError &e) {
            // The content is the file itself here, so the parser's line and column are positions
            // in the file.
            throw InputError(name + ":" + std::to_string(e.line()) + ":" + std::to_string(e.column()) + ": " +
                             e.problem());
        }
    // Binary content becomes the record byte for byte; with no syntax to break, it cannot fail as
    // the other two can.
    default:
        return {entry_of_bytes(name, options, std::vector<unsigned char>(content.begin(), content.end()))};
    }
}

} // namespace exlog::view
