/*
 * Turns one entry of a JSON file into an Entry, whether written by hand or by --json.
 * entry_from_json hands the value to read_entry, which checks each member and fills the Entry as
 * it goes. Members that only repeat what the record already says are worked out again and
 * compared, not stored. A failure anywhere is thrown as an EntryFailure with a pointer inside the
 * entry, and entry_from_json turns it into an entry that carries the reason.
 */
#include "entry_from_json.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string_view>

#include "catalogue.h"
#include "data_types.h"
#include "entry_json.h"
#include "hex_text.h"
#include "log_slots.h"
#include "quoted_text.h"
#include "record_encoder.h"
#include "record_json.h"
#include "utc_text.h"

namespace exlog::view {

namespace {

using nlohmann::json;
using Pointer = json::json_pointer;

// A failure inside one entry is a codec::RecordJsonError whose pointer
// names the value it is about, inside the entry.
using EntryFailure = codec::RecordJsonError;

constexpr const char *entry_members = "data_type, stamp, record";
constexpr std::string_view known_members[] = {"data_type", "stamp", "record", "source", "entry",
                                              "slot",      "log",   "bytes",  "skipped", "catalogue"};

std::string members_list()
{
    return std::string("the members are ") + entry_members +
           "; --json also writes source, entry, slot, log, bytes, skipped, catalogue";
}

// Reads one value of an entry, placing a reader's complaint at it.
template <class Read> auto read_at(const Pointer &at, const json &value, Read read)
{
    // The readers know only the value they were given, so `at` goes in front of their pointer: a
    // complaint about /dev_id inside the record comes out as /record/dev_id. A length_error has no
    // pointer and is placed at the value as a whole.
    try {
        return read(value);
    } catch (const codec::RecordJsonError &e) {
        throw e.inside(at);
    } catch (const std::length_error &e) {
        throw EntryFailure{at, e.what()};
    }
}

// Null means that the member is absent. One that is there with a JSON null gives a pointer, and
// its reader decides what to do with it.
const json *member(const json &entry, const char *name)
{
    const auto found = entry.find(name);
    return found == entry.end() ? nullptr : &*found;
}

// A value as a message shows it: as JSON writes it, cut short.
std::string shown(const json &value)
{
    // The replace handler keeps dump from throwing on invalid UTF-8 while a message is being put
    // together.
    return codec::shown_cut(value.dump(-1, ' ', false, json::error_handler_t::replace), "characters");
}

// A derived member that is not what it comes from gives: `source` names
// that, and `derived` is what it gives.
[[noreturn]] void disagrees(const Pointer &at, const json &given, const char *source, const json &derived)
{
    throw EntryFailure{at, shown(given) + " disagrees with " + source + " " + shown(derived)};
}

std::string text_at(const Pointer &at, const json &value)
{
    if (!value.is_string())
        throw EntryFailure{at, "expected a text, got " + codec::kind_of_value(value)};
    return value.get<std::string>();
}

entry_stamp_t stamp_of(const json &stamp)
{
    const Pointer at = Pointer{} / "stamp";
    if (!stamp.is_object())
        throw EntryFailure{at, "expected an object with sec and usec, got " + std::string(stamp.type_name())};
    // A stamp without usec keeps the 0 set here; one without sec is refused after the loop, which
    // is why has_sec is kept apart from the value.
    entry_stamp_t when{0, 0};
    bool has_sec = false;
    const json *utc = nullptr;
    for (const auto &[name, value] : stamp.items()) {
        if (name == "sec") {
            when.sec = read_at(at / name, value, codec::json_seconds);
            has_sec = true;
        } else if (name == "usec") {
            when.usec = read_at(at / name, value, codec::json_integer<std::int32_t>);
        } else if (name == "utc") {
            utc = &value; // derived from sec, which may come after it
        } else {
            throw EntryFailure{at / name,
                               "unknown member " + codec::quote(name) + " (the members are sec, usec; utc as --json writes it)"};
        }
    }
    if (!has_sec)
        throw EntryFailure{at, "the stamp has no sec"};
    // Compared as JSON values, so a utc that is not a text, such as a number, is told as a
    // disagreement too.
    if (utc != nullptr && *utc != json(codec::utc_text(when.sec)))
        disagrees(at / "utc", *utc, "the seconds, which give", codec::utc_text(when.sec));
    return when;
}

std::vector<unsigned char> hex_at(const Pointer &at, const std::string &text)
{
    // Line and column count within the text after JSON's escapes are decoded, not within the file,
    // so the message says whose lines they are.
    try {
        return codec::parse_hex_text(text);
    } catch (const codec::HexTextError &e) {
        throw EntryFailure{at, "line " + std::to_string(e.line()) + ", column " + std::to_string(e.column()) +
                                   " of its hex text: " + e.problem()};
    }
}

// A record's fields by name, its derived members each checked against
// what the fields give.
std::vector<unsigned char> fields_of(std::int32_t data_type, const json &record)
{
    const Pointer at = Pointer{} / "record";
    // With other types refused here, the else branch of the encoding below can only mean a report.
    if (data_type != EXCEPTIONLOG_DATA_TYPE_LOG_RECORD && data_type != EXCEPTIONLOG_DATA_TYPE_REPORT)
        throw EntryFailure{at, "fields by name are for data types log and report; give a record of data type " +
                                   std::to_string(data_type) + " as a text of hex"};
    const bool has_derived = std::any_of(record.items().begin(), record.items().end(), [&](const auto &item) {
        return is_derived_member(data_type, item.key());
    });
    // The field reader is given the record without its derived members. The copy is made only
    // where there are some; otherwise `fields` points at the record itself. fields_only is
    // declared out here because the pointer may refer to it until the encoding is done.
    json fields_only;
    const json *fields = &record;
    if (has_derived) {
        fields_only = json::object();
        for (const auto &[name, value] : record.items())
            if (!is_derived_member(data_type, name))
                fields_only[name] = value;
        fields = &fields_only;
    }
    std::vector<unsigned char> bytes;
    if (data_type == EXCEPTIONLOG_DATA_TYPE_LOG_RECORD) {
        const auto encoded = codec::encode(read_at(at, *fields, codec::log_record_from_json));
        bytes.assign(encoded.begin(), encoded.end());
    } else {
        const auto encoded = codec::encode(read_at(at, *fields, codec::report_from_json));
        bytes.assign(encoded.begin(), encoded.end());
    }
    if (has_derived) {
        // The derived members are made from the encoded bytes by the same code that writes them
        // for --json, so unchanged output reads back. If dev_id is edited to a device with another
        // name and dev_name is left alone, the entry fails at /record/dev_name.
        const nlohmann::ordered_json derived = record_json(data_type, bytes.data());
        // `derived` is const, and looking up a missing name in a const JSON object is undefined.
        // Every name that is_derived_member accepts must therefore be one that record_json writes.
        // The conversion to json gives both sides of the comparison the same type.
        for (const auto &[name, value] : record.items())
            if (is_derived_member(data_type, name) && value != json(derived[name]))
                disagrees(at / name, value, "the record's fields, which give", json(derived[name]));
    }
    return bytes;
}

std::vector<unsigned char> record_of(std::int32_t data_type, const json &record)
{
    const Pointer at = Pointer{} / "record";
    // Hex is taken for every data type and at any length; whether it is long enough for its type
    // is not decided here.
    if (record.is_string())
        return hex_at(at, record.get_ref<const std::string &>());
    if (!record.is_object())
        throw EntryFailure{at, "expected the fields by name or a text of hex, got " +
                                   std::string(record.type_name())};
    return fields_of(data_type, record);
}

// An entry that --json wrote for one that the viewer could not read.
[[noreturn]] void skipped_where_read(const json &entry)
{
    // Such an entry has only these three members, so another one beside them means that it is
    // something else, and that member is named.
    for (const auto &item : entry.items())
        if (item.key() != "source" && item.key() != "entry" && item.key() != "skipped")
            throw EntryFailure{Pointer{} / item.key(), "an entry skipped where it was read has no " +
                                                           codec::quote(item.key())};
    // Thrown like a read failure, so the entry stays unreadable in the new listing, with the
    // earlier reason quoted inside the new one. The caller has made sure that `skipped` is there,
    // as the const lookup needs.
    throw EntryFailure{Pointer{}, "skipped where it was read: " +
                                      codec::quote(text_at(Pointer{} / "skipped", entry["skipped"]))};
}

// The order matters: the data type decides how the record is read, the record's bytes give the
// time that slot and stamp are checked against, and log needs the slot. Unknown members are
// refused before any of this.
void read_entry(const json &value, Entry &entry)
{
    if (!value.is_object())
        throw EntryFailure{Pointer{}, "expected an entry object (" + std::string(entry_members) + "), got " +
                                          std::string(value.type_name())};
    for (const auto &item : value.items())
        if (std::find(std::begin(known_members), std::end(known_members), item.key()) == std::end(known_members))
            throw EntryFailure{Pointer{} / item.key(),
                               "unknown member " + codec::quote(item.key()) + " (" + members_list() + ")"};
    // source and entry are checked for their kind and then dropped: the Entry keeps the name and
    // number it has in the file being read now.
    if (const json *source = member(value, "source"))
        text_at(Pointer{} / "source", *source);
    if (const json *number = member(value, "entry"))
        read_at(Pointer{} / "entry", *number, codec::json_uint64);
    // The texts of the record are checked against the catalogue in use, so
    // one written under another catalogue is told as such.
    if (const json *catalogue = member(value, "catalogue")) {
        const std::string name = text_at(Pointer{} / "catalogue", *catalogue);
        const standin::Catalogue *in_use = standin::catalogue_in_use();
        // With no catalogue in use there is nothing to compare the name with, and it passes.
        if (in_use != nullptr && name != in_use->name)
            throw EntryFailure{Pointer{} / "catalogue", "written with the catalogue " + codec::quote(name) +
                                                            ", but the catalogue in use is " +
                                                            codec::quote(in_use->name)};
    }
    const json *data_type = member(value, "data_type");
    // `skipped` without a data type marks an entry that was unreadable when written. With a data
    // type it is a record that was too short, and is checked further down.
    if (data_type == nullptr && member(value, "skipped") != nullptr)
        skipped_where_read(value);
    if (data_type == nullptr)
        throw EntryFailure{Pointer{}, std::string("the entry has no data_type (its members are ") + entry_members +
                                          ")"};
    entry.data_type = read_at(Pointer{} / "data_type", *data_type, data_type_from_json);

    const json *stamp = member(value, "stamp");
    // Optional, so that a stamp given as 0 seconds is not taken for an absent one.
    std::optional<entry_stamp_t> when;
    if (stamp != nullptr)
        when = stamp_of(*stamp);

    const json *record = member(value, "record");
    const json *bytes = member(value, "bytes");
    if (record != nullptr && bytes != nullptr)
        throw EntryFailure{Pointer{} / "bytes", "an entry gives its record or its bytes, not both"};
    if (record == nullptr && bytes == nullptr)
        throw EntryFailure{Pointer{}, std::string("the entry has no record (its members are ") + entry_members + ")"};
    entry.bytes = record != nullptr ? record_of(entry.data_type, *record)
                                    : hex_at(Pointer{} / "bytes", text_at(Pointer{} / "bytes", *bytes));
    // Taken before the cut at the end, so it stays the length that the entry gave.
    entry.size = entry.bytes.size();

    if (const json *slot = member(value, "slot")) {
        entry.slot = read_at(Pointer{} / "slot", *slot, codec::json_uint64);
        if (entry.data_type != EXCEPTIONLOG_DATA_TYPE_LOG_RECORD)
            throw EntryFailure{Pointer{} / "data_type", "a slot of a log holds a log record (data type 1027)"};
        // Its stamp is its record's own time, as --json writes it.
        const entry_stamp_t own = record_time(entry.data_type, entry.bytes);
        // A slot without a stamp passes and gets the record's time below. `stamp` can be followed
        // in the message because `when` is set only from it.
        if (when && (when->sec != own.sec || when->usec != own.usec))
            disagrees(Pointer{} / "stamp", *stamp, "its record's own time, which a slot has for its stamp:",
                      json{{"sec", own.sec}, {"usec", own.usec}});
    }
    if (const json *log = member(value, "log")) {
        if (!entry.slot)
            throw EntryFailure{Pointer{} / "log", "log, the Log# number of a slot in use, goes with slot"};
        // The range is checked before the cast, so the narrowing to 32 bits loses nothing.
        entry.log_number = static_cast<std::int32_t>(
            read_at(Pointer{} / "log", *log, [](const json &v) { return codec::json_integer(v, 0, INT32_MAX); }));
        if (!is_shown_slot(entry))
            throw EntryFailure{Pointer{} / "log", "a slot that is not in use has no Log# number"};
    }
    entry.stamp = when ? *when : record_time(entry.data_type, entry.bytes);

    if (const json *skipped = member(value, "skipped")) {
        // An empty reason means that the entry is long enough to show. The text must match
        // exactly, so an entry whose bytes were completed by hand has to lose its `skipped` as
        // well.
        const std::string reason = too_short(entry);
        // text_at refuses anything but a text first, which the get_ref in the message relies on.
        if (text_at(Pointer{} / "skipped", *skipped) != reason)
            throw EntryFailure{Pointer{} / "skipped",
                               codec::quote(skipped->get_ref<const std::string &>()) +
                                   (reason.empty() ? " where the entry is not too short to show"
                                                   : " disagrees with the entry, which is " + codec::quote(reason))};
    }
    const std::size_t held = held_bytes(entry.data_type);
    // Done last, so that the checks above see the whole record. If 330 bytes are held and 400 were
    // given, bytes ends with 330 and size stays 400.
    if (entry.bytes.size() > held)
        entry.bytes.resize(held);
}

} // namespace

Entry entry_from_json(const std::string &name, const codec::JsonEntry &json)
{
    Entry entry;
    entry.source = name;
    entry.number = json.number();
    entry.place = name + ", entry " + std::to_string(entry.number);
    try {
        read_entry(json.value(), entry);
    } catch (const EntryFailure &f) {
        // One entry that cannot be read stops neither the file nor the listing.
        Entry unreadable;
        // A fresh Entry, because the other may already hold a data type, slot or bytes from before
        // the failure. Only what tells the reader where it came from is carried over.
        unreadable.source = name;
        unreadable.number = entry.number;
        unreadable.place = entry.place;
        // placed turns the pointer inside the entry into a position in the file, in front of the
        // entry's number and the message.
        unreadable.unreadable = f.placed(json, Pointer{}, "entry " + std::to_string(entry.number)).what();
        return unreadable;
    }
    return entry;
}

} // namespace exlog::view
