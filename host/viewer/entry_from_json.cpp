/*
 * Turns one JSON value of an input file into an Entry, or into an entry that carries only the
 * reason it could not be read. read_entry() sorts the members by name in one pass and then takes
 * one of three paths: a console capture's record (it has a line), an entry that was already
 * skipped where it was read, or an ordinary entry with a record or bytes. Members that can be
 * worked out from others are compared with them, never taken on trust. Each failure is thrown with
 * a pointer inside the entry, and entry_from_json() catches it and places it in the file.
 */
#include "viewer/entry_from_json.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>

#include "capture/capture_json.h"
#include "standin/catalogue.h"
#include "viewer/data_types.h"
#include "viewer/entry_to_json.h"
#include "hex/hex_text.h"
#include "record/log_slots.h"
#include "json/member_name.h"
#include "text/quoted_text.h"
#include "record/record_encoder.h"
#include "json/record_from_json.h"
#include "text/utc_text.h"

namespace exlog::view {

namespace {

using nlohmann::json;
using Pointer = json::json_pointer;

// A failure inside one entry is a codec::RecordJsonError whose pointer
// names the value it is about, inside the entry.
using EntryFailure = codec::RecordJsonError;

constexpr const char *entry_members = "data_type, stamp, record";

// The members that an entry may hold, in the order of member_names.
enum class Member : std::uint8_t {
    // The order must match member_names below: the position of a name there is the index of its
    // value in Members, and is cast to and from this enum. A new member goes into both at the same
    // place.
    data_type, stamp, record, source, entry, slot, log, bytes, skipped, catalogue, line, device, partial
};
constexpr std::string_view member_names[] = {"data_type", "stamp",     "record", "source", "entry",
                                             "slot",      "log",       "bytes",  "skipped", "catalogue",
                                             "line",      "device",    "partial"};
constexpr codec::NameIndex member_index{member_names};

// The names in this text are written out by hand, so a member added to member_names has to be
// added here too.
std::string members_list()
{
    return std::string("the members are ") + entry_members +
           "; --json also writes source, entry, device, slot, log, bytes, skipped, catalogue, and line and "
           "partial for a console capture's record";
}

// Where a value of the entry stands: the entry itself, one of its members,
// or a member of that (a stamp's sec). Reading a good entry never needs
// the pointer, so it is made only for a message.
struct At {
    const char *member = nullptr;
    const char *inner = nullptr;

    // At{"stamp", "sec"} gives /stamp/sec, and At{} gives the empty pointer, which stands for the
    // whole entry.
    Pointer pointer() const
    {
        Pointer p;
        if (member != nullptr)
            p /= member;
        if (inner != nullptr)
            p /= inner;
        return p;
    }
};

[[noreturn]] void fail(const At &at, const std::string &message)
{
    throw EntryFailure{at.pointer(), message};
}

// Reads one value of an entry, placing a reader's complaint at it.
template <class Read> auto read_at(const At &at, const json &value, Read read)
{
    // The reader knows only the value it was handed, so the pointer of its complaint starts there
    // and is put under the value's own place. A length_error has no pointer at all and is told at
    // the value itself.
    try {
        return read(value);
    } catch (const codec::RecordJsonError &e) {
        throw e.inside(at.pointer());
    } catch (const std::length_error &e) {
        fail(at, e.what());
    }
}

// The entry's members by what they are, found in one pass; one that it
// leaves out is null. A member that an entry cannot have fails, the first
// in the entry's order.
class Members {
public:
    // Only pointers into `entry` are kept, so the JSON object must outlive this one and stay
    // unchanged.
    explicit Members(const json::object_t &entry)
    {
        for (const auto &[name, value] : entry) {
            const std::size_t known = member_index.find(name);
            if (known == codec::NameIndex::none)
                throw EntryFailure{Pointer{} / name,
                                   "unknown member " + codec::quote(name) + " (" + members_list() + ")"};
            found_[known] = &value;
        }
    }

    // Null means that the member is absent. A member written as JSON null is present, so "stamp":
    // null reaches its reader and fails there as not being an object.
    const json *operator[](Member m) const
    {
        // cppcheck-suppress CastIntegerToAddressAtReturn ; it takes the element, a pointer, for an integer
        return found_[static_cast<std::size_t>(m)];
    }

private:
    std::array<const json *, std::size(member_names)> found_{};
};

// A value as a message shows it: as JSON writes it, cut short.
std::string shown(const json &value)
{
    // With the replace handler, ill-formed UTF-8 comes out as U+FFFD. The default handler would
    // throw nlohmann's own exception, which entry_from_json() does not catch, and one bad text
    // would end more than its entry.
    return codec::shown_cut(value.dump(-1, ' ', false, json::error_handler_t::replace), "characters");
}

// A derived member that is not what it comes from gives: `source` names
// that, and `derived` is what it gives.
[[noreturn]] void disagrees(const Pointer &at, const json &given, const char *source, const json &derived)
{
    throw EntryFailure{at, shown(given) + " disagrees with " + source + " " + shown(derived)};
}

// The reference points into `value`, so it holds only as long as the JSON does.
const std::string &text_at(const At &at, const json &value)
{
    if (!value.is_string())
        fail(at, "expected a text, got " + codec::kind_of_value(value));
    return value.get_ref<const std::string &>();
}

// Takes the stamp of an ordinary entry: sec is required, a missing usec counts as 0, and utc is
// compared only after the loop, when sec is known. read_captured() reads a stamp by looser rules.
entry_stamp_t stamp_of(const json &stamp)
{
    if (!stamp.is_object())
        fail(At{"stamp"}, "expected an object with sec and usec, got " + std::string(stamp.type_name()));
    entry_stamp_t when{0, 0};
    bool has_sec = false;
    const json *utc = nullptr;
    for (const auto &[name, value] : stamp.get_ref<const json::object_t &>()) {
        if (codec::same_name(name, "sec")) {
            when.sec = read_at(At{"stamp", "sec"}, value, codec::json_seconds);
            has_sec = true;
        } else if (codec::same_name(name, "usec")) {
            when.usec = read_at(At{"stamp", "usec"}, value, codec::json_integer<std::int32_t>);
        } else if (codec::same_name(name, "utc")) {
            utc = &value; // derived from sec, which may come after it
        } else {
            throw EntryFailure{Pointer{} / "stamp" / name, "unknown member " + codec::quote(name) +
                                                               " (the members are sec, usec; utc as --json writes it)"};
        }
    }
    if (!has_sec)
        fail(At{"stamp"}, "the stamp has no sec");
    // A utc that is not a text fails the same way as a wrong one. The type is tested first because
    // get_ref() throws on any other type.
    if (utc != nullptr && (!utc->is_string() || utc->get_ref<const std::string &>() != codec::utc_text(when.sec)))
        disagrees(At{"stamp", "utc"}.pointer(), *utc, "the seconds, which give", codec::utc_text(when.sec));
    return when;
}

// A JSON pointer can name only the whole string, so the line and column inside the hex text go
// into the message.
std::vector<unsigned char> hex_at(const At &at, const std::string &text)
{
    try {
        return codec::parse_hex_text(text);
    } catch (const codec::HexTextError &e) {
        fail(at, "line " + std::to_string(e.line()) + ", column " + std::to_string(e.column()) +
                     " of its hex text: " + e.problem());
    }
}

// OtherMembers tests a member by its name alone, so each data type has a function of its own with
// the type fixed in it.
bool is_log_record_derived(std::string_view name)
{
    return is_derived_member(EXCEPTIONLOG_DATA_TYPE_LOG_RECORD, name);
}

bool is_report_derived(std::string_view name)
{
    return is_derived_member(EXCEPTIONLOG_DATA_TYPE_REPORT, name);
}

template <class Fields> std::vector<unsigned char> encoded(const Fields &fields)
{
    const auto bytes = codec::encode(fields);
    return {bytes.begin(), bytes.end()};
}

// A record's fields by name, its derived members each checked against
// what the fields give once the fields are read.
std::vector<unsigned char> fields_of(std::int32_t data_type, const json &record)
{
    // The fields are encoded to bytes first, and the derived members are then worked out from
    // those bytes, so they are compared with what the entry will really hold.
    const At at{"record"};
    const bool log_record = data_type == EXCEPTIONLOG_DATA_TYPE_LOG_RECORD;
    if (!log_record && data_type != EXCEPTIONLOG_DATA_TYPE_REPORT)
        fail(at, "fields by name are for data types log and report; give a record of data type " +
                     std::to_string(data_type) + " as a text of hex");
    // Collects the rule for names that are not fields but are allowed because --json derives them.
    // `met` tells afterwards whether the record had one; if not, the bytes need not be decoded
    // again.
    codec::OtherMembers derived_members{log_record ? is_log_record_derived : is_report_derived};
    std::vector<unsigned char> bytes =
        log_record ? encoded(read_at(at, record, [&](const json &r) { return codec::log_record_from_json(r, derived_members); }))
                   : encoded(read_at(at, record, [&](const json &r) { return codec::report_from_json(r, derived_members); }));
    if (derived_members.met) {
        const nlohmann::ordered_json derived = record_to_json(data_type, bytes.data());
        for (const auto &[name, value] : record.get_ref<const json::object_t &>()) {
            if (!derived_members.is_one(name))
                continue;
            // record_to_json() gives ordered_json, while the input is plain json; after the
            // conversion the two can be compared, and the order of members in an object does not
            // count. at() throws on a missing name, so each name that is_derived_member() accepts
            // must be one that record_to_json() writes.
            const json given_by_fields(derived.at(name));
            if (value != given_by_fields)
                disagrees(Pointer{} / "record" / name, value, "the record's fields, which give", given_by_fields);
        }
    }
    return bytes;
}

std::vector<unsigned char> record_of(std::int32_t data_type, const json &record)
{
    // Hex text is accepted for every data type, whereas fields by name need a known layout and are
    // refused in fields_of() for other types.
    if (record.is_string())
        return hex_at(At{"record"}, record.get_ref<const std::string &>());
    if (!record.is_object())
        fail(At{"record"}, "expected the fields by name or a text of hex, got " + std::string(record.type_name()));
    return fields_of(data_type, record);
}

// An entry that --json wrote for one that the viewer could not read.
[[noreturn]] void skipped_where_read(const json &entry, const json &skipped)
{
    // Such an entry holds nothing but its source, number, device and reason, so a stamp beside
    // them is told as the fault. Otherwise the old reason is thrown again, and the entry stays
    // unreadable when a listing is read back.
    for (const auto &[name, value] : entry.get_ref<const json::object_t &>())
        if (name != "source" && name != "entry" && name != "device" && name != "skipped")
            throw EntryFailure{Pointer{} / name, "an entry skipped where it was read has no " + codec::quote(name)};
    fail(At{}, "skipped where it was read: " + codec::quote(text_at(At{"skipped"}, skipped)));
}

// A record that --json gave for a console capture (it has a line): read
// back as a capture's entry, with the members that the text carried and
// none else, so that it is given as the capture gave it.
void read_captured(const Members &members, Entry &entry)
{
    // Called only when the entry has a line, which is read below without a test for null. These
    // three members belong to entries with bytes, and a capture has none.
    for (const Member other : {Member::slot, Member::bytes, Member::skipped})
        if (members[other] != nullptr)
            fail(At{member_names[static_cast<std::size_t>(other)].data()},
                 "a console capture's record (it has a line) has no " +
                     std::string(member_names[static_cast<std::size_t>(other)]));
    const json *data_type = members[Member::data_type];
    if (data_type == nullptr)
        fail(At{}, "a console capture's record (it has a line) has no data_type");
    entry.data_type = read_at(At{"data_type"}, *data_type, data_type_from_json);
    if (entry.data_type != EXCEPTIONLOG_DATA_TYPE_LOG_RECORD && entry.data_type != EXCEPTIONLOG_DATA_TYPE_REPORT)
        fail(At{"data_type"}, "a console capture's record is a log record (1027) or a report (1028)");
    CapturedEntry captured;
    if (const json *source = members[Member::source])
        entry.source = text_at(At{"source"}, *source);
    if (const json *number = members[Member::entry])
        entry.number = read_at(At{"entry"}, *number, codec::json_uint64);
    // The source and number of the capture replace those of the JSON file. With source
    // "console.txt" and entry 5, the second value of log.json is named "console.txt, entry 5" in
    // messages.
    entry.place = entry.source + ", entry " + std::to_string(entry.number);
    captured.source = entry.source;
    captured.number = entry.number;
    if (const json *device = members[Member::device]) {
        entry.device = text_at(At{"device"}, *device);
        // Kept apart from the text so that an empty device name still counts as given;
        // name_device() then leaves the entry as it is.
        captured.has_device = true;
        captured.device = entry.device;
    }
    captured.data_type = entry.data_type;
    // Unlike in stamp_of(), sec and usec may each be missing, since the capture's text may not
    // have carried them. Both are looked up before the loop, so that utc can be checked against
    // sec wherever it stands.
    if (const json *stamp = members[Member::stamp]) {
        if (!stamp->is_object())
            fail(At{"stamp"}, "expected an object with sec and usec, got " + std::string(stamp->type_name()));
        captured.has_stamp = true;
        if (const auto sec = stamp->find("sec"); sec != stamp->end())
            captured.stamp_sec = read_at(At{"stamp", "sec"}, *sec, codec::json_seconds);
        if (const auto usec = stamp->find("usec"); usec != stamp->end())
            captured.stamp_usec = read_at(At{"stamp", "usec"}, *usec, codec::json_integer<std::int32_t>);
        for (const auto &[name, part] : stamp->get_ref<const json::object_t &>()) {
            if (name == "utc") {
                if (!captured.stamp_sec)
                    fail(At{"stamp", "utc"}, "utc is derived from sec, which the stamp does not give");
                const std::string utc = codec::utc_text(*captured.stamp_sec);
                // Comparing the JSON value with the text also catches a utc that is no text at
                // all, as the two are then unequal.
                if (part != utc)
                    disagrees(At{"stamp", "utc"}.pointer(), part, "the seconds, which give", utc);
            } else if (name != "sec" && name != "usec") {
                throw EntryFailure{Pointer{} / "stamp" / name,
                                   "unknown member " + codec::quote(name) + " (the members are sec, usec, utc)"};
            }
        }
    }
    // The range given to the reader keeps the value within 0 to INT32_MAX, so the cast loses
    // nothing.
    if (const json *log = members[Member::log])
        captured.log = static_cast<std::int32_t>(
            read_at(At{"log"}, *log, [](const json &v) { return codec::json_integer(v, 0, INT32_MAX); }));
    const std::uint64_t line = read_at(At{"line"}, *members[Member::line], codec::json_uint64);
    if (line == 0)
        fail(At{"line"}, "lines are counted from 1");
    captured.line = line;
    // False is refused rather than read as "not partial": a whole record leaves the member out.
    if (const json *partial = members[Member::partial]) {
        if (!partial->is_boolean() || !partial->get<bool>())
            fail(At{"partial"}, "partial is true, for a record that broke off, or left out");
        captured.partial = true;
    }
    // The name comes from the catalogue in use, not from the entry's member. read_entry() has
    // already refused an entry that names a different one.
    if (const standin::Catalogue *catalogue = standin::catalogue_in_use(); catalogue != nullptr) {
        captured.has_catalogue = true;
        captured.catalogue = catalogue->name;
    }
    const json *record = members[Member::record];
    if (record == nullptr)
        fail(At{}, "a console capture's record (it has a line) has no record");
    captured.record = read_at(At{"record"}, *record, [&](const json &r) {
        return codec::captured_record_from_json(entry.data_type == EXCEPTIONLOG_DATA_TYPE_LOG_RECORD
                                                    ? codec::CaptureLayout::log_record
                                                    : codec::CaptureLayout::report,
                                                r);
    });
    // Set last, when nothing more can fail. The entry's own stamp, bytes and size keep their
    // defaults; what the capture gave is in `captured` alone.
    entry.captured = std::move(captured);
}

// The order of the steps matters: the catalogue is checked before the record, whose texts depend
// on it; data_type comes before the record, whose layout it selects; and the slot, log and skipped
// checks need the bytes.
void read_entry(const json &value, Entry &entry)
{
    if (!value.is_object())
        fail(At{}, "expected an entry object (" + std::string(entry_members) + "), got " +
                       std::string(value.type_name()));
    const Members members(value.get_ref<const json::object_t &>());
    // For an ordinary entry, source and number are checked for their type and then dropped: it
    // goes by the name of this file and its position in it. Only read_captured() takes them over.
    if (const json *source = members[Member::source])
        text_at(At{"source"}, *source);
    if (const json *number = members[Member::entry])
        read_at(At{"entry"}, *number, codec::json_uint64);
    // The texts of the record are checked against the catalogue in use, so
    // one written under another catalogue is told as such.
    if (const json *catalogue = members[Member::catalogue]) {
        const std::string &name = text_at(At{"catalogue"}, *catalogue);
        const standin::Catalogue *in_use = standin::catalogue_in_use();
        if (in_use != nullptr && name != in_use->name)
            fail(At{"catalogue"}, "written with the catalogue " + codec::quote(name) +
                                      ", but the catalogue in use is " + codec::quote(in_use->name));
    }
    if (members[Member::line] != nullptr) {
        read_captured(members, entry);
        return;
    }
    if (members[Member::partial] != nullptr)
        fail(At{"partial"}, "partial is a console capture's record's, which has a line");
    if (const json *device = members[Member::device])
        entry.device = text_at(At{"device"}, *device);
    const json *data_type = members[Member::data_type];
    const json *skipped = members[Member::skipped];
    // Without a data_type, skipped means that the entry was never read. With one, it is the claim
    // that the record is too short, which is checked further down.
    if (data_type == nullptr && skipped != nullptr)
        skipped_where_read(value, *skipped);
    if (data_type == nullptr)
        fail(At{}, std::string("the entry has no data_type (its members are ") + entry_members + ")");
    entry.data_type = read_at(At{"data_type"}, *data_type, data_type_from_json);

    const json *stamp = members[Member::stamp];
    // Optional, so that a given stamp of 0 is kept as given and not replaced by the record's time.
    std::optional<entry_stamp_t> when;
    if (stamp != nullptr)
        when = stamp_of(*stamp);

    const json *record = members[Member::record];
    const json *bytes = members[Member::bytes];
    if (record != nullptr && bytes != nullptr)
        fail(At{"bytes"}, "an entry gives its record or its bytes, not both");
    if (record == nullptr && bytes == nullptr)
        fail(At{}, std::string("the entry has no record (its members are ") + entry_members + ")");
    entry.bytes = record != nullptr ? record_of(entry.data_type, *record)
                                    : hex_at(At{"bytes"}, text_at(At{"bytes"}, *bytes));
    // Counted before the bytes are cut at the end, so that it tells how many the input gave.
    entry.size = entry.bytes.size();

    if (const json *slot = members[Member::slot]) {
        entry.slot = read_at(At{"slot"}, *slot, codec::json_uint64);
        if (entry.data_type != EXCEPTIONLOG_DATA_TYPE_LOG_RECORD)
            fail(At{"data_type"}, "a slot of a log holds a log record (data type 1027)");
        // Its stamp is its record's own time, as --json writes it.
        const entry_stamp_t own = record_time(entry.data_type, entry.bytes);
        if (when && (when->sec != own.sec || when->usec != own.usec))
            disagrees(At{"stamp"}.pointer(), *stamp, "its record's own time, which a slot has for its stamp:",
                      json{{"sec", own.sec}, {"usec", own.usec}});
    }
    if (const json *log = members[Member::log]) {
        if (!entry.slot)
            fail(At{"log"}, "log, the Log# number of a slot in use, goes with slot");
        entry.log_number = static_cast<std::int32_t>(
            read_at(At{"log"}, *log, [](const json &v) { return codec::json_integer(v, 0, INT32_MAX); }));
        // Reads the slot's in_use mark from the bytes, which is why the record is read before log
        // is judged.
        if (!is_shown_slot(entry))
            fail(At{"log"}, "a slot that is not in use has no Log# number");
    }
    entry.stamp = when ? *when : record_time(entry.data_type, entry.bytes);

    // The text has to equal what too_short() says now, word for word, so a change to that wording
    // makes earlier --json output with skipped entries unreadable. A short entry without skipped
    // is accepted.
    if (skipped != nullptr) {
        const std::string reason = too_short(entry);
        const std::string &given = text_at(At{"skipped"}, *skipped);
        if (given != reason)
            fail(At{"skipped"}, codec::quote(given) + (reason.empty()
                                                          ? " where the entry is not too short to show"
                                                          : " disagrees with the entry, which is " + codec::quote(reason)));
    }
    // For example, 70000 bytes of an unknown data type are cut to 65536, while `size` still says
    // 70000.
    const std::size_t held = held_bytes(entry.data_type);
    if (entry.bytes.size() > held)
        entry.bytes.resize(held);
}

} // namespace

Entry entry_from_json(const std::string &name, const codec::JsonEntry &json)
{
    Entry entry;
    entry.source = name;
    entry.number = json.number();
    const std::string number = std::to_string(entry.number);
    // The 8 is the length of ", entry ", so the two appends need no second allocation.
    entry.place.reserve(name.size() + 8 + number.size());
    entry.place.append(name).append(", entry ").append(number);
    try {
        read_entry(json.value(), entry);
    } catch (const EntryFailure &f) {
        // One entry that cannot be read stops neither the file nor the listing.
        Entry unreadable;
        // Starts from a fresh entry, because read_entry() may have stopped halfway, with a data
        // type, bytes or a capture's source and number already set. An unreadable entry must have
        // no data type and no bytes, and is named by its place in this file.
        unreadable.source = name;
        unreadable.number = json.number();
        unreadable.place.append(name).append(", entry ").append(number);
        unreadable.device = std::move(entry.device); // where it was read before the fault
        unreadable.unreadable = f.placed(json, Pointer{}, "entry " + number).what();
        return unreadable;
    }
    return entry;
}

} // namespace exlog::view
