// Records written by hand as JSON: one object per record, its members named
// as the layout names the fields. The host programs read logs and stored
// entries through these functions and encode the result with encode().
//
// Integer members take a JSON integer (also in a number's other forms, such
// as 1e3, when its value is whole) or a string holding one in decimal or
// with 0x for hexadecimal ("0x40030002", "-1"), within the field's range:
// unsigned fields 0 to their maximum, signed 32-bit fields -2147483648 to
// 2147483647. Times (time_sec) take seconds since 1970 or ISO-8601 UTC text
// "YYYY-MM-DDTHH:MM:SSZ" from 1901-12-13T20:45:52Z to 2038-01-19T03:14:07Z.
// Port maps take an array of port numbers, or an integer for the raw bits.
// A description is a string of at most its field's size in bytes, without
// a NUL. Members
// left out are 0 (in_use: 1); a member the layout does not have is an error.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "text/byte_source.h"
#include "json/json_entry.h"
#include "json/member_value.h"
#include "record/record_encoder.h"

namespace exlog::codec {

// A value that cannot become a record field. `pointer` names the value
// inside the record's object, such as "/dev_id" or "/port_bit_map/2".
//
// A fault about a number that the parsed value holds only approximately (a
// fraction, or an integer beyond 64 bits) keeps how its message is made from
// the number's text: the parsed value's by default, and where the fault is
// placed in an entry, the text as the input writes it.
class RecordJsonError : public std::runtime_error {
public:
    // The message, from the number as it is shown.
    using Message = std::function<std::string(std::string_view number)>;

    RecordJsonError(nlohmann::json::json_pointer pointer, const std::string &message);
    RecordJsonError(nlohmann::json::json_pointer pointer, std::string number, Message message);
    nlohmann::json::json_pointer pointer;

    // The same error about a value inside `parent`.
    RecordJsonError inside(const nlohmann::json::json_pointer &parent) const;
    // The error placed in an entry of a JSON input, where base / pointer
    // names the value: "LINE:COLUMN: CONTEXT, record.dev_id: MESSAGE", with
    // its number as the text writes it (JsonEntry::number_text), cut as
    // messages cut one.
    JsonInputError placed(const JsonEntry &entry, const nlohmann::json::json_pointer &base,
                          const std::string &context) const;

private:
    std::string number_; // empty for a fault that names no such number
    Message message_;
};

// Members that a record's object may hold beside its fields, which the
// readers below pass over for their caller to check: `is_one` tells them
// by name, and `met` is set when the object holds one. A field is never
// one of them.
struct OtherMembers {
    bool (*is_one)(std::string_view name);
    bool met = false;
};

// One exception_log_record. Members: the fields of log_record_table
// (record_fields.h), port_bit_map of ports 8 to 64, description of 128
// bytes, in_use true, false or 0 to 255.
LogRecordFields log_record_from_json(const nlohmann::json &record);
LogRecordFields log_record_from_json(const nlohmann::json &record, OtherMembers &others);

// One exception_report. Members: the fields of report_table
// (record_fields.h), port_bit_map an array of ports 1 to 512, description
// of 135 bytes, inband_port_bit_map of ports 1 to 64.
ReportFields report_from_json(const nlohmann::json &record);
ReportFields report_from_json(const nlohmann::json &record, OtherMembers &others);

// The same readers one member at a time, for a reader that takes a
// record's members from its text itself: the field that a member name
// names (NameIndex::none for any other name, derived members too), and the
// reading of a value into that field, with the faults of the readers above.
// A record's fields start as blank_log_record() and ReportFields{} give them.
std::size_t log_record_field(std::string_view name);
void read_log_record_field(LogRecordFields &fields, std::size_t field, const nlohmann::json &value);
LogRecordFields blank_log_record();
std::size_t report_field(std::string_view name);
void read_report_field(ReportFields &fields, std::size_t field, const nlohmann::json &value);
// The same of a value read from text without a JSON value, for a field
// that the functions above found; a fault is thrown as MemberValue::Refused
// or RecordJsonError.
void read_log_record_field(LogRecordFields &fields, std::size_t field, const MemberValue &value);
void read_report_field(ReportFields &fields, std::size_t field, const MemberValue &value);

// A log of the exception logger service: a JSON array of log record
// objects, one per slot, in slot order, read through JsonStream as it
// arrives; `slot` takes each record in turn. Throws JsonInputError naming
// the line and column of the offending value and, for a record, its slot
// (counted from 0), and std::system_error where the source cannot be read.
void read_log_slots(ByteSource &source, const std::function<void(const LogRecordFields &)> &slot);

// How a message names what a value is: "an object", "the number 7", "the
// fraction 1.5", "the text 'x'".
std::string kind_of_value(const nlohmann::json &value);

// How a message names the value at a pointer: "/record/port_bit_map/2" as
// record.port_bit_map[2]; a long name is cut (codec::shown_cut).
std::string member_name(const nlohmann::json::json_pointer &pointer);

// The value readers behind the record members, for other JSON inputs (the
// pointer of their RecordJsonError is empty).
std::int64_t json_integer(const nlohmann::json &value, std::int64_t min, std::int64_t max);
std::uint64_t json_uint64(const nlohmann::json &value);
std::int32_t json_seconds(const nlohmann::json &value);

template <class T> T json_integer(const nlohmann::json &value)
{
    static_assert(sizeof(T) <= 4);
    return static_cast<T>(json_integer(value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

// The same readers of a value read from text without a JSON value, with
// the faults of read_log_record_field's.
std::int64_t member_integer(const MemberValue &value, std::int64_t min, std::int64_t max);
std::int32_t member_seconds(const MemberValue &value);

template <class T> T member_integer(const MemberValue &value)
{
    static_assert(sizeof(T) <= 4);
    return static_cast<T>(member_integer(value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

} // namespace exlog::codec
