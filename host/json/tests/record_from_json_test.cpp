// Records from JSON: every member lands in its field, each value is held to
// its field's range, and every complaint names the place in the text.
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "exception_log_record_layout.h"
#include "exception_report_layout.h"
#include "json/json_text_reference.h"
#include "json/record_from_json.h"
#include "text/utc_text.h"
#include "json/member_name.h"

namespace exlog::codec {
namespace {

using nlohmann::json;
using testing::HasSubstr;

// The record is encoded and then read back from its bytes through the layout, so a member stored
// in the wrong field, or a field written at the wrong offset, shows up as a wrong value. Many of
// the values are the limits of their fields, which would also show a field that is too narrow or
// has the wrong sign.
TEST(LogRecordFromJson, PutsEveryMemberInItsFieldAtTheLayoutsOffset)
{
    // Integers come here in three forms: plain numbers, decimal text ("-2147483648") and
    // hexadecimal text ("0xAB"). The time is given as UTC text and must come out as the smallest
    // 32-bit value.
    const json record = json::parse(R"({
        "syserr_code": "0x40030008", "dev_id": 65535, "errtype": 4, "dev_err_code": 4294967295,
        "phy_port_layer": 3, "port_bit_map": [8, 64], "dsap": -1, "uuid": "-2147483648",
        "description": "abc\n", "jiffies": "0xAB", "in_use": false, "time_sec": "1901-12-13T20:45:52Z",
        "time_usec": 2147483647, "dev_inst": 255 })");
    const LogRecordBytes bytes = encode(log_record_from_json(record));
    const unsigned char *r = bytes.data();
    using namespace log_record;
    EXPECT_EQ(read(r, syserr_code), 0x40030008U);
    EXPECT_EQ(read(r, log_record::dev_id), 65535);
    EXPECT_EQ(read(r, errtype), 4);
    EXPECT_EQ(read(r, dev_err_code), 0xFFFFFFFFU);
    EXPECT_EQ(read(r, phy_port_layer), 3);
    // A log record's map starts at port 8, so port p is bit p - 8: 8 gives bit 0 and 64 gives bit
    // 56. A report's maps start at port 1 instead, so the two must not share one offset.
    EXPECT_EQ(read(r, port_bit_map), (std::uint64_t{1} << 56) | 1U) << "port 8 is bit 0, port 64 bit 56";
    EXPECT_EQ(read(r, dsap), -1);
    EXPECT_EQ(read(r, log_record::uuid), INT32_MIN);
    EXPECT_EQ(std::string(text_at(r, log_record::description)), "abc\n");
    EXPECT_EQ(read(r, jiffies), 0xABU);
    EXPECT_EQ(read(r, in_use), 0);
    EXPECT_EQ(read(r, log_record::time_sec), INT32_MIN);
    EXPECT_EQ(read(r, log_record::time_usec), INT32_MAX);
    EXPECT_EQ(read(r, dev_inst), 255);
}

TEST(LogRecordFromJson, LeavesOutMembersAtZeroAndTheSlotInUse)
{
    // An empty object is a valid record. All the fields checked here stay at zero or empty except
    // in_use, which starts at 1, so a slot counts as used unless the text says otherwise.
    const LogRecordFields f = log_record_from_json(json::object());
    EXPECT_EQ(f.in_use, 1);
    EXPECT_EQ(f.dev_id, 0);
    EXPECT_EQ(f.port_bit_map, 0U);
    EXPECT_EQ(f.description, "");
    // A number in in_use is kept as it is and not reduced to 0 or 1, while true becomes 1. A
    // boolean is taken for this field but refused for an integer field such as errtype.
    EXPECT_EQ(log_record_from_json(json{{"in_use", 2}}).in_use, 2);
    EXPECT_EQ(log_record_from_json(json{{"in_use", true}}).in_use, 1);
}

// Claims "dev_id" as well as "note", so that it overlaps with a real field and the test can tell
// which of the two is asked first.
bool is_note(std::string_view name)
{
    return name == "note" || name == "dev_id";
}

TEST(RecordFromJson, PassesOverTheOtherMembersThatItIsTold)
{
    // The caller hands in a predicate for the names to pass over and reads back in met whether
    // such a member was there. A name is looked up among the fields first; the predicate matters
    // only for a name that is no field.
    OtherMembers others{is_note};
    const LogRecordFields f = log_record_from_json(json{{"note", {1, 2}}, {"dev_id", 7}}, others);
    EXPECT_TRUE(others.met);
    EXPECT_EQ(f.dev_id, 7) << "a field is read even where is_one would take it";
    OtherMembers none{is_note};
    // The predicate would accept dev_id here too, but since it is a field it is read as one and
    // met stays false.
    EXPECT_EQ(report_from_json(json{{"dev_id", 9}}, none).dev_id, 9);
    EXPECT_FALSE(none.met);
    OtherMembers after_fault{is_note};
    try {
        // The parsed object keeps its members sorted by name: dev_id, note, zz. Both dev_id (out
        // of range) and zz (unknown) are faults, and the one met first is reported, which shows
        // that unknown names are not searched for ahead of the values.
        log_record_from_json(json{{"dev_id", 65536}, {"note", 1}, {"zz", 1}}, after_fault);
        ADD_FAILURE() << "accepted a field out of its range";
    } catch (const RecordJsonError &e) {
        EXPECT_EQ(e.pointer.to_string(), "/dev_id") << "the first fault in the members' order";
    }
    OtherMembers unknown{is_note};
    try {
        // "notes" starts with the accepted "note" but is another name, so it has to be refused
        // with the list of the report's fields.
        report_from_json(json{{"note", 1}, {"notes", 1}}, unknown);
        ADD_FAILURE() << "accepted a member that is neither";
    } catch (const RecordJsonError &e) {
        EXPECT_EQ(e.pointer.to_string(), "/notes");
        EXPECT_THAT(e.what(), HasSubstr("unknown field 'notes' (the fields are uuid, dev_id,"));
    }
}

TEST(LogRecordFromJson, TakesAWholeNumberInAnyOfItsForms)
{
    // The parser holds each of these numbers as a double. What counts is whether the value is
    // whole, not how it is written: 1e3 is 1000, -2.5e1 is -25, and -0.0 is plain 0. 4294967295.0
    // is the largest value of jiffies and must survive the conversion unrounded. Port 9e0 is port
    // 9, thus bit 9 - 8 = 1 and a map of 2.
    const LogRecordFields f = log_record_from_json(
        json::parse(R"({"dev_id": 1e3, "dsap": -2.5e1, "uuid": -0.0, "jiffies": 4294967295.0, "port_bit_map": [9e0]})"));
    EXPECT_EQ(f.dev_id, 1000);
    EXPECT_EQ(f.dsap, -25);
    EXPECT_EQ(f.uuid, 0);
    EXPECT_EQ(f.jiffies, 4294967295U);
    EXPECT_EQ(f.port_bit_map, 2U);
}

TEST(LogRecordFromJson, TakesAPortMapAsItsRawBitsToo)
{
    // A number or a numeric text stands for the whole 64-bit map, with no shift by port, and may
    // therefore set all the bits. An array lists ports, and an empty one gives an empty map.
    EXPECT_EQ(log_record_from_json(json{{"port_bit_map", "0xFE00000000000000"}}).port_bit_map,
              0xFE00000000000000U);
    EXPECT_EQ(log_record_from_json(json{{"port_bit_map", 18446744073709551615U}}).port_bit_map, ~std::uint64_t{0});
    EXPECT_EQ(log_record_from_json(json{{"port_bit_map", json::array()}}).port_bit_map, 0U);
}

// A parsed value as the shortcut's reader holds it, for the kinds that it
// holds; `items` keeps an array's.
MemberValue member_value_of(const json &value, std::vector<MemberValue> &items)
{
    MemberValue v;
    // The unsigned test must come before the integer test: is_number_integer is also true for
    // unsigned numbers, and a value above INT64_MAX would not survive being read as int64_t.
    if (value.is_number_unsigned()) {
        v.kind = MemberValue::Kind::unsigned_integer;
        v.unsigned_integer = value.get<std::uint64_t>();
    } else if (value.is_number_integer()) {
        v.kind = MemberValue::Kind::signed_integer;
        v.signed_integer = value.get<std::int64_t>();
    } else if (value.is_boolean()) {
        v.kind = MemberValue::Kind::boolean;
        v.boolean = value.get<bool>();
    } else if (value.is_string()) {
        v.kind = MemberValue::Kind::text;
        v.text = value.get_ref<const std::string &>();
    } else {
        // Arrays of integers are what may reach this branch. Iterating over a scalar JSON value
        // yields the value itself, so a fraction passed in here would recurse without end; the
        // lists of values below hold neither fractions nor nulls.
        v.kind = MemberValue::Kind::integers;
        for (const json &item : value)
            items.push_back(member_value_of(item, items));
        // Set after the loop, when the vector has all its elements. The caller owns the vector and
        // keeps it alive for as long as it uses the returned value.
        v.items = items;
    }
    return v;
}

// Each field of a layout read from each value, parsed and as a MemberValue:
// the same fields, or both refused.
template <class Fields>
void expect_member_values_read_as_parsed(std::size_t (*find)(std::string_view), const Fields &blank,
                                         void (*parsed)(Fields &, std::size_t, const json &),
                                         void (*held)(Fields &, std::size_t, const MemberValue &))
{
    // Values on both sides of the limits of 8, 16, 32 and 64 bits, then texts, then port lists.
    // Literals without a U are stored as signed numbers and those with one as unsigned, so both
    // integer kinds of MemberValue are covered. Some values are valid for one layout only: port 7
    // lies below a log record's map but inside a report's, and 128 bytes are the longest
    // description that a log record takes.
    const std::vector<json> values = {
        0, 1, 255, 256, 65535, 65536, -1, -2147483648LL, -2147483649LL, 2147483647, 4294967295U, 4294967296U,
        18446744073709551615U, INT64_MIN, true, false, "0x10", "-1", "0xFFFFFFFF", "x", "", "2025-06-01T00:00:00Z",
        "2025-13-01T00:00:00Z", std::string(128, 'x'), std::string(135, 'x'), std::string(136, 'x'),
        std::string("a\0b", 3), json::array(), json::array({8, 9, 64}), json::array({7}), json::array({1, 512}),
        json::array({0}), json::array({65}), json::array({-1}), json::array({"9"}),
    };
    for_each_field<table_of<Fields>()>([&](const auto &row) {
        // The readers take a field by its place and not by its name. The lookup has to find each
        // name in the layout's own table; a name that it misses ends the check of that row, as its
        // place could not be used.
        const std::size_t field = find(row.name);
        ASSERT_NE(field, NameIndex::none) << row.name;
        for (const json &value : values) {
            SCOPED_TRACE(std::string(row.name) + " = " + value.dump());
            if (value.is_array() && !value.empty() && value[0].is_string())
                continue; // an array of texts is no MemberValue: the shortcut leaves it
            std::vector<MemberValue> items;
            items.reserve(value.size());
            const MemberValue member = member_value_of(value, items);
            // Both readers start from the same blank fields, so any difference in the encoded
            // bytes comes from the one member that was read.
            Fields from_parsed = blank;
            Fields from_held = blank;
            bool parsed_read = true;
            // Only RecordJsonError counts as a refusal by the parsed reader; any other exception
            // leaves the loop and fails the test.
            try {
                parsed(from_parsed, field, value);
            } catch (const RecordJsonError &) {
                parsed_read = false;
            }
            bool held_read = true;
            // The held reader may refuse with any standard exception, since only the fact of the
            // refusal is compared and not its type or message.
            try {
                held(from_held, field, member);
            } catch (const std::exception &) {
                held_read = false;
            }
            ASSERT_EQ(held_read, parsed_read);
            // Also compared when both have refused, so a refused value must leave the two sets of
            // fields alike. Comparing the encoded bytes covers the entire record, including fields
            // that the value was not meant for.
            EXPECT_EQ(encode(from_held), encode(from_parsed));
        }
    });
}

TEST(RecordFromJson, ReadsAMemberValueAsTheParsedValueItHolds)
{
    // The reader's name is passed twice on purpose: it is overloaded, and the parameter types of
    // the function pointers choose the json overload for the first and the MemberValue overload
    // for the second. Log records start from blank_log_record, and reports from value-initialised
    // fields.
    expect_member_values_read_as_parsed<LogRecordFields>(log_record_field, blank_log_record(), read_log_record_field,
                                                         read_log_record_field);
    expect_member_values_read_as_parsed<ReportFields>(report_field, ReportFields{}, read_report_field,
                                                      read_report_field);
}

TEST(RecordFromJson, ReadsStampsAndRangesOfAMemberValueAsOfTheParsedValue)
{
    const std::vector<json> values = {0, -1, 2147483647, 2147483648U, -2147483648LL, -2147483649LL,
                                      "2025-06-01T00:00:00Z", "2025-13-01T00:00:00Z", "0x7fffffff", "x", true};
    for (const json &value : values) {
        SCOPED_TRACE(value.dump());
        std::vector<MemberValue> items;
        const MemberValue member = member_value_of(value, items);
        // Runs both readers and stores each result in an optional that stays empty on refusal. A
        // single comparison then covers both outcomes: two empty optionals are equal, two numbers
        // must match, and a number against a refusal fails.
        const auto same = [&](auto parsed, auto held) {
            std::optional<std::int64_t> from_parsed;
            std::optional<std::int64_t> from_held;
            try {
                from_parsed = parsed(value);
            } catch (const RecordJsonError &) {
            }
            try {
                from_held = held(member);
            } catch (const std::exception &) {
            }
            EXPECT_EQ(from_held, from_parsed);
        };
        // The functions are wrapped in lambdas because the name of a template or of an overloaded
        // function cannot be passed as a plain argument.
        same([](const json &v) { return json_seconds(v); }, [](const MemberValue &v) { return member_seconds(v); });
        same([](const json &v) { return json_integer<std::int32_t>(v); },
             [](const MemberValue &v) { return member_integer<std::int32_t>(v); });
        // Limits that match no integer type, to show that the given bounds are used and not those
        // of a type: -1 lies within them and -2147483648 does not, though it fits in 32 bits.
        same([](const json &v) { return json_integer(v, -5, 2147483648LL); },
             [](const MemberValue &v) { return member_integer(v, -5, 2147483648LL); });
    }
}

TEST(ReportFromJson, PutsEveryMemberInItsFieldAtTheLayoutsOffset)
{
    // The ports 1, 64, 65 and 512 are the two ends of the map and both sides of its first 64-bit
    // boundary. dev_inst takes 65535 here, while in a log record it ends at 255.
    const json record = json::parse(R"({
        "uuid": -1, "dev_id": 16, "dev_inst": 65535, "exception_type": 6, "error_type": 1,
        "dev_err_code": 255, "syserr_code": 171, "phy_port_layer": 3, "port_bit_map": [1, 64, 65, 512],
        "description": "report", "time_sec": 2147483647, "time_usec": 5, "inband_port_bit_map": [1, 3, 64] })");
    const ReportBytes bytes = encode(report_from_json(record));
    const unsigned char *r = bytes.data();
    using namespace report;
    EXPECT_EQ(read(r, report::uuid), -1);
    EXPECT_EQ(read(r, report::dev_id), 16);
    EXPECT_EQ(read(r, report::dev_inst), 65535);
    EXPECT_EQ(read(r, exception_type), 6);
    EXPECT_EQ(read(r, error_type), 1);
    EXPECT_EQ(read(r, report::dev_err_code), 255);
    EXPECT_EQ(read(r, report::syserr_code), 171U);
    EXPECT_EQ(read(r, report::phy_port_layer), 3);
    // All 512 bits are checked and not just the four that were set, so a stray bit fails as well.
    // Port p is bit p - 1 in this map.
    for (unsigned port = 1; port <= 512; ++port)
        EXPECT_EQ(bit_at(r, report::port_bit_map, port - 1), port == 1 || port == 64 || port == 65 || port == 512)
            << "port " << port;
    EXPECT_EQ(std::string(text_at(r, report::description)), "report");
    EXPECT_EQ(read(r, report::time_sec), INT32_MAX);
    EXPECT_EQ(read(r, report::time_usec), 5);
    // Ports 1, 3 and 64 are bits 0, 2 and 63; the low two add up to 1 + 4 = 5.
    EXPECT_EQ(read(r, inband_port_bit_map), (std::uint64_t{1} << 63) | 5U);
}

// One faulty record with the place and the exact text of its complaint. The pointer is a JSON
// pointer, in which a "/" within a name is written "~1"; an empty pointer means the record as a
// whole.
struct BadMember {
    const char *record;
    const char *pointer;
    const char *message;
};

class RecordJsonErrors : public testing::TestWithParam<BadMember> {};

TEST_P(RecordJsonErrors, NameTheMemberAndWhatIsWrongWithIt)
{
    const BadMember &c = GetParam();
    const json record = json::parse(c.record);
    try {
        // A record with exception_type is read as a report, any other as a log record; cases meant
        // for a report carry that member for this reason alone. contains gives false for anything
        // but an object, so the array case goes to the log record reader.
        if (record.contains("exception_type"))
            report_from_json(record);
        else
            log_record_from_json(record);
        ADD_FAILURE() << "accepted " << c.record;
    } catch (const RecordJsonError &e) {
        // Place and message are compared separately, as the error carries the pointer apart from
        // its text. The message must match in full, so a change of wording in the reader needs a
        // change in the table too.
        EXPECT_EQ(e.pointer.to_string(), c.pointer);
        EXPECT_STREQ(e.what(), c.message);
    }
}

// Values given as text are quoted as they were written (0x100000000), while a number that was
// parsed beforehand appears in the parser's own form: -1e300 becomes -1e+300. A whole number that
// is too large for any integer type still gets the complaint about the range, not the one about
// its form. An element of a port list is named by its index, as in /port_bit_map/1, and bytes in a
// text are counted from 1.
INSTANTIATE_TEST_SUITE_P(
    Members, RecordJsonErrors,
    testing::Values(
        BadMember{R"({"dev_id": 65536})", "/dev_id", "65536 is outside 0 to 65535"},
        BadMember{R"({"dev_id": -1})", "/dev_id", "-1 is outside 0 to 65535"},
        BadMember{R"({"dev_inst": 256})", "/dev_inst", "256 is outside 0 to 255"},
        BadMember{R"({"syserr_code": "0x100000000"})", "/syserr_code", "0x100000000 is outside 0 to 4294967295"},
        BadMember{R"({"dsap": 2147483648})", "/dsap", "2147483648 is outside -2147483648 to 2147483647"},
        BadMember{R"({"uuid": "-0x80000001"})", "/uuid", "-0x80000001 is outside -2147483648 to 2147483647"},
        BadMember{R"({"jiffies": 1.5})", "/jiffies", "expected an integer, got the fraction 1.5"},
        BadMember{R"({"jiffies": "12ab"})", "/jiffies", "expected an integer, got the text '12ab'"},
        BadMember{R"({"jiffies": ""})", "/jiffies", "expected an integer, got the text ''"},
        BadMember{R"({"jiffies": "0x"})", "/jiffies", "expected an integer, got the text '0x'"},
        BadMember{R"({"errtype": null})", "/errtype", "expected an integer, got a null"},
        BadMember{R"({"errtype": true})", "/errtype", "expected an integer, got a boolean"},
        BadMember{R"({"in_use": "yes"})", "/in_use", "expected an integer, got the text 'yes'"},
        BadMember{R"({"port_bit_map": [8, 7]})", "/port_bit_map/1",
                  "port 7 is outside a log record's port map (ports 8 to 64)"},
        BadMember{R"({"port_bit_map": [65]})", "/port_bit_map/0",
                  "port 65 is outside a log record's port map (ports 8 to 64)"},
        BadMember{R"({"port_bit_map": [-3]})", "/port_bit_map/0",
                  "port -3 is outside a log record's port map (ports 8 to 64)"},
        BadMember{R"({"port_bit_map": ["-0x1"]})", "/port_bit_map/0",
                  "port -0x1 is outside a log record's port map (ports 8 to 64)"},
        // 2^32 + 8: cut to 32 bits it would be port 8.
        BadMember{R"({"port_bit_map": [4294967304]})", "/port_bit_map/0",
                  "port 4294967304 is outside a log record's port map (ports 8 to 64)"},
        BadMember{R"({"port_bit_map": [8.5]})", "/port_bit_map/0", "expected an integer, got the fraction 8.5"},
        BadMember{R"({"exception_type": 1, "inband_port_bit_map": [-1]})", "/inband_port_bit_map/0",
                  "port -1 is outside a 64-port map (ports 1 to 64)"},
        BadMember{R"({"exception_type": 1, "port_bit_map": [1, "99999999999999999999999"]})", "/port_bit_map/1",
                  "port 99999999999999999999999 is outside a report's port map (ports 1 to 512)"},
        BadMember{R"({"dev_id": "99999999999999999999999"})", "/dev_id",
                  "99999999999999999999999 is outside 0 to 65535"},
        BadMember{R"({"port_bit_map": "0x10000000000000000"})", "/port_bit_map",
                  "0x10000000000000000 is outside 0 to 18446744073709551615"},
        BadMember{R"({"uuid": -1e300})", "/uuid", "-1e+300 is outside -2147483648 to 2147483647"},
        BadMember{R"({"description": 1e30})", "/description", "expected a text, got the number 1e+30"},
        BadMember{R"({"port_bit_map": "-1"})", "/port_bit_map", "-1 is outside 0 to 18446744073709551615"},
        BadMember{R"({"description": 5})", "/description", "expected a text, got the number 5"},
        // The plug-in takes a description for a C string, which its first NUL would end.
        BadMember{R"({"description": "a\u0000b"})", "/description",
                  "a NUL (\\u0000) at byte 2 would cut the text short: the field is a C string"},
        BadMember{R"({"exception_type": 1, "description": "\u0000"})", "/description",
                  "a NUL (\\u0000) at byte 1 would cut the text short: the field is a C string"},
        BadMember{R"({"description": ")" "ddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd"
                  "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddx\"}",
                  "/description", "129 bytes do not fit in the field's 128"},
        BadMember{R"({"time_sec": "2038-01-19T03:14:08Z"})", "/time_sec",
                  "2038-01-19T03:14:08Z is outside 1901-12-13T20:45:52Z to 2038-01-19T03:14:07Z"},
        BadMember{R"({"a/b": 1})", "/a~1b",
                  "unknown field 'a/b' (the fields are syserr_code, dev_id, errtype, dev_err_code, "
                  "phy_port_layer, port_bit_map, dsap, uuid, description, jiffies, in_use, time_sec, "
                  "time_usec, dev_inst)"},
        BadMember{R"({"exception_type": 1, "port_bit_map": [0]})", "/port_bit_map/0",
                  "port 0 is outside a report's port map (ports 1 to 512)"},
        BadMember{R"({"exception_type": 1, "port_bit_map": 5})", "/port_bit_map",
                  "expected an array of port numbers, got the number 5"},
        BadMember{R"({"exception_type": 1, "inband_port_bit_map": [65]})", "/inband_port_bit_map/0",
                  "port 65 is outside a 64-port map (ports 1 to 64)"},
        BadMember{R"({"exception_type": 1, "dev_err_code": 256})", "/dev_err_code", "256 is outside 0 to 255"},
        BadMember{R"([1])", "", "expected an object of record fields, got an array"}));

// A null error marks a valid time, whose seconds are then compared. For an invalid one the seconds
// are not looked at, and error is a part that the message must contain.
struct UtcCase {
    const char *text;
    std::int64_t seconds; // or the message's start when not representable
    const char *error;
};

class UtcText : public testing::TestWithParam<UtcCase> {};

TEST_P(UtcText, IsSecondsSince1970WithinThirtyTwoSignedBits)
{
    // Each case goes through the plain text function and through the JSON reader, so the two have
    // to agree both on the value and on the complaint.
    const UtcCase &c = GetParam();
    if (c.error == nullptr) {
        EXPECT_EQ(seconds_from_utc_text(c.text), c.seconds);
        EXPECT_EQ(json_seconds(json(c.text)), c.seconds);
        EXPECT_EQ(utc_text(seconds_from_utc_text(c.text)), c.text) << "the inverse of utc_text";
    } else {
        // The inner catch checks the message and throws again, so that EXPECT_THROW can still
        // check the type. Without the second throw the macro would see no exception and fail.
        EXPECT_THROW(
            {
                try {
                    seconds_from_utc_text(c.text);
                } catch (const UtcTextError &e) {
                    EXPECT_THAT(e.what(), HasSubstr(c.error));
                    throw;
                }
            },
            UtcTextError);
        EXPECT_THROW(
            {
                try {
                    json_seconds(json(c.text));
                } catch (const RecordJsonError &e) {
                    EXPECT_THAT(e.what(), HasSubstr(c.error));
                    throw;
                }
            },
            RecordJsonError);
    }
}

// There are two kinds of refusal: a text that names no real time, and a real time that does not
// fit in 32 signed bits. A date that does not exist belongs to the first kind even when its year
// is out of range.
constexpr char not_utc[] = "is not a UTC time of the form YYYY-MM-DDTHH:MM:SSZ";
constexpr char outside[] = "is outside 1901-12-13T20:45:52Z to 2038-01-19T03:14:07Z";

// 1900 and 2100 are not leap years, so their 29 February is no date at all, while their 28
// February is a date out of range; 2000 is a leap year. The limits are tried exactly and one
// second beyond. The 1969 case has a time of day before the epoch: 20 July is day -165, and -165 *
// 86400 + 73060 = -14182940.
INSTANTIATE_TEST_SUITE_P(
    Times, UtcText,
    testing::Values(UtcCase{"1970-01-01T00:00:00Z", 0, nullptr}, UtcCase{"1969-12-31T23:59:59Z", -1, nullptr},
                    UtcCase{"1901-12-13T20:45:52Z", INT32_MIN, nullptr},
                    UtcCase{"2038-01-19T03:14:07Z", INT32_MAX, nullptr},
                    UtcCase{"2024-02-29T12:00:00Z", 1709208000, nullptr},
                    UtcCase{"2000-02-29T00:00:00Z", 951782400, nullptr},
                    UtcCase{"2000-03-01T00:00:00Z", 951868800, nullptr},
                    UtcCase{"1900-02-29T00:00:00Z", 0, not_utc}, UtcCase{"2100-02-29T00:00:00Z", 0, not_utc},
                    UtcCase{"1900-02-28T00:00:00Z", 0, outside}, UtcCase{"2100-02-28T00:00:00Z", 0, outside},
                    UtcCase{"1969-07-20T20:17:40Z", -14182940, nullptr},
                    UtcCase{"1901-12-13T20:45:51Z", 0, outside}, UtcCase{"2038-01-19T03:14:08Z", 0, outside},
                    UtcCase{"2023-02-29T12:00:00Z", 0, not_utc}, UtcCase{"2024-13-01T00:00:00Z", 0, not_utc},
                    UtcCase{"2024-01-01T24:00:00Z", 0, not_utc}, UtcCase{"2024-01-01T23:60:00Z", 0, not_utc},
                    UtcCase{"2024-01-01T23:59:60Z", 0, not_utc}, UtcCase{"2024-01-01 00:00:00Z", 0, not_utc},
                    UtcCase{"2024-01-01T00:00:00z", 0, not_utc}, UtcCase{"2024-01-01T00:00:00", 0, not_utc},
                    UtcCase{"2024-01-01T00:00:00+00:00", 0, not_utc}, UtcCase{"2024-1-01T00:00:00Z", 0, not_utc}));

TEST(JsonSeconds, TakesSecondsAsANumberOrAsText)
{
    EXPECT_EQ(json_seconds(json(-1)), -1);
    EXPECT_EQ(json_seconds(json("-1")), -1);
    // Text is tried as a number as well as a date, and hexadecimal is allowed; the value is the
    // largest that fits, and the next line's is one more.
    EXPECT_EQ(json_seconds(json("0x7fffffff")), INT32_MAX);
    EXPECT_THROW(json_seconds(json(2147483648LL)), RecordJsonError);
}

// The slots of a JSON log in memory, as the shell stand-in reads a file.
std::vector<LogRecordFields> log_slots_of(std::string_view text)
{
    // The reader hands over the slots one at a time through the callback, in the order of the
    // text. A fault leaves by exception, and the slots collected up to then are dropped with the
    // vector.
    MemorySource source(text);
    std::vector<LogRecordFields> slots;
    read_log_slots(source, [&](const LogRecordFields &fields) { slots.push_back(fields); });
    return slots;
}

// Both members are std::string and not const char *, because some of the texts hold NUL bytes and
// others are built at run time with up to a million characters.
struct BadLog {
    std::string text;
    std::string message; // with its line and column
};

class LogSlotsErrors : public testing::TestWithParam<BadLog> {};

TEST_P(LogSlotsErrors, SayWhereInTheTextTheFaultLies)
{
    // what() holds the place, the slot, the member and the complaint in one text, and it is
    // compared whole, so a column that is off by one fails the case.
    try {
        log_slots_of(GetParam().text);
        ADD_FAILURE() << "accepted";
    } catch (const JsonInputError &e) {
        EXPECT_EQ(e.what(), GetParam().message);
    }
}

// A fault in a member is placed at the opening quote of its name, and a fault in an array element
// at the element itself. In the first case the columns are [ 1, { 2, } 3, comma 4, space 5, { 6,
// so the name starts at 7. In the case of deep nesting the outer array and the slot are levels 1
// and 2, so the seventh bracket of the port list is the ninth level, at column 25.
INSTANTIATE_TEST_SUITE_P(
    Texts, LogSlotsErrors,
    testing::Values(
        // Numbers that the parser holds as doubles are named as the text writes them.
        BadLog{"[{}, {\"dev_id\": 1e-3}]", "1:7: slot 1, dev_id: expected an integer, got the fraction 1e-3"},
        BadLog{"[{\"dev_id\": 99999999999999999999999}]",
               "1:3: slot 0, dev_id: 99999999999999999999999 is outside 0 to 65535"},
        BadLog{"[{\"dev_id\": -99999999999999999999999}]",
               "1:3: slot 0, dev_id: -99999999999999999999999 is outside 0 to 65535"},
        BadLog{"[{\"uuid\": 1e10}]", "1:3: slot 0, uuid: 1e10 is outside -2147483648 to 2147483647"},
        BadLog{"[{\"port_bit_map\": [8, 99999999999999999999999]}]",
               "1:23: slot 0, port_bit_map[1]: port 99999999999999999999999 is outside a log record's port map "
               "(ports 8 to 64)"},
        BadLog{"[{\"port_bit_map\": [-1]}]",
               "1:20: slot 0, port_bit_map[0]: port -1 is outside a log record's port map (ports 8 to 64)"},
        BadLog{"[{\"description\": 1E30}]", "1:3: slot 0, description: expected a text, got the number 1E30"},
        BadLog{"1.50", "1:1: expected an array of log slots, got the fraction 1.50"},
        BadLog{"[{\"port_bit_map\": [[[[[[[8]]]]]]]}]",
               "1:25: nesting deeper than 8 levels of arrays and objects"},
        BadLog{"[\n  {},\n  {\"x\": 1}\n]", "3:4: slot 1, x: unknown field 'x' (the fields are syserr_code, "
                                           "dev_id, errtype, dev_err_code, phy_port_layer, port_bit_map, dsap, "
                                           "uuid, description, jiffies, in_use, time_sec, time_usec, dev_inst)"},
        // A value after a text with escaped quotes is still found.
        BadLog{R"([{"description": "say \"hi\" \\", "dev_id": -1}])", "1:35: slot 0, dev_id: -1 is outside 0 to 65535"},
        // A port at the end of its line: the newline the parser read past it does not count.
        BadLog{"[{\"port_bit_map\": [8,\n   99\n]}]",
               "2:4: slot 0, port_bit_map[1]: port 99 is outside a log record's port map (ports 8 to 64)"},
        BadLog{"[{\"port_bit_map\": [8, 99]}]",
               "1:23: slot 0, port_bit_map[1]: port 99 is outside a log record's port map (ports 8 to 64)"},
        BadLog{"[{}, {}, \"x\"]", "1:10: slot 2: expected an object of record fields, got the text 'x'"},
        BadLog{"[{\"description\": \"x\"}, {\"dev_id\": [true, false, null]}]",
               "1:25: slot 1, dev_id: expected an integer, got an array"},
        BadLog{"{\"dev_id\": 1}", "1:1: expected an array of log slots, got an object"},
        BadLog{"  7", "1:3: expected an array of log slots, got the number 7"},
        BadLog{"[{\"dev_id\": 1,\n  \"dev_id\": 2}]", "2:3: member 'dev_id' is given twice"},
        BadLog{"[{\"dev_id\": 1,}]", "1:15: malformed JSON: syntax error while parsing object key - unexpected '}'; "
                                     "expected string literal"},
        BadLog{"", "1:1: malformed JSON: syntax error while parsing value - unexpected end of input; expected "
                   "'[', '{', or a literal"},
        BadLog{"[\n", "2:1: malformed JSON: syntax error while parsing value - unexpected end of input; expected "
                      "'[', '{', or a literal"}));

// The end of the message for an unknown member, shared by the tables below. It lists the log
// record's fields in a fixed order, so a field that is added or moved has to be changed here too.
const std::string fields = "(the fields are syserr_code, dev_id, errtype, dev_err_code, phy_port_layer, port_bit_map, "
                           "dsap, uuid, description, jiffies, in_use, time_sec, time_usec, dev_inst)";
const std::string nul_byte = "malformed JSON: a NUL byte, which JSON text cannot hold";
// Long names and numbers are quoted up to forty characters; these two are what is left of them in
// the messages.
const std::string forty_k(40, 'k');
const std::string forty_9(40, '9');

INSTANTIATE_TEST_SUITE_P(
    NulBytes, LogSlotsErrors,
    testing::Values(
        // The parser would take the first NUL for the end of the text.
        BadLog{std::string("[{\"dev_id\": 1}]\0this is not JSON {{{{", 37), "1:16: " + nul_byte},
        BadLog{std::string("\0[]", 3), "1:1: " + nul_byte},
        BadLog{std::string("[{},\n  \0{}]", 11), "2:3: " + nul_byte},
        BadLog{std::string("[{\"description\": \"a\0b\"}]", 24), "1:20: " + nul_byte},
        BadLog{std::string("[{\"dev_id\": 12\0}]", 17), "1:15: " + nul_byte},
        // A fault before the NUL comes first.
        BadLog{std::string("[{},,\0]", 7), "1:5: malformed JSON: syntax error while parsing value - unexpected ','; "
                                           "expected '[', '{', or a literal"},
        // The text is read in order: a record's fault before the NUL comes first.
        BadLog{std::string("[{\"dev_id\": 70000}]\0", 20), "1:3: slot 0, dev_id: 70000 is outside 0 to 65535"},
        BadLog{std::string("[{\"dev_id\": 7000}]\0", 19), "1:19: " + nul_byte},
        BadLog{"[{\"description\": \"a\\u0000b\"}]",
               "1:3: slot 0, description: a NUL (\\u0000) at byte 2 would cut the text short: the field is a C string"},
        BadLog{"[{\"dev\\u0000id\": 1}]", "1:3: slot 0, dev\\x00id: unknown field 'dev\\x00id' " + fields}));

// In the "café" case the é takes two bytes but one column, which puts the dev_id name at 26 where
// a count of bytes would give 27. The last case has a character of four bytes that also counts as
// one, so the stray 1 is at 23.
INSTANTIATE_TEST_SUITE_P(
    Columns, LogSlotsErrors,
    testing::Values(
        // A byte-order mark, which the reader skips, is not a column.
        BadLog{"\xEF\xBB\xBF[{\"dev_id\": 70000}]", "1:3: slot 0, dev_id: 70000 is outside 0 to 65535"},
        BadLog{"\xEF\xBB\xBF[{},]", "1:5: malformed JSON: syntax error while parsing value - unexpected ']'; "
                                 "expected '[', '{', or a literal"},
        BadLog{std::string("\xEF\xBB\xBF\0", 4), "1:1: " + nul_byte},
        BadLog{"\xEF\xBB\xBF\n[{\"x\": 1}]", "2:3: slot 0, x: unknown field 'x' " + fields},
        // Columns count characters, as an editor shows them, not bytes.
        BadLog{"[{\"description\": \"caf\xC3\xA9\", \"dev_id\": -1}]",
               "1:26: slot 0, dev_id: -1 is outside 0 to 65535"},
        BadLog{"[\n  {\"description\": \"\xE2\x82\xAC\xE2\x82\xAC\", \"x\": 1}]",
               "2:25: slot 0, x: unknown field 'x' " + fields},
        BadLog{"[{\"description\": \"\xF0\x9F\x98\x80\"} 1]", "1:23: malformed JSON: syntax error while parsing "
                                                            "array - unexpected number literal; expected ']'"}));

// The cut happens in the message only: the length that follows it is that of the full text. A
// number of 300 nines still fits in a double and is refused by the field's range, whereas 100000
// nines overflow it, so the parser refuses them, at the number itself (column 13) and not at the
// member's name. For the second long name the column is 400010: the first name's quotes and 400000
// letters end at 400004, and ": 1, " takes five more.
INSTANTIATE_TEST_SUITE_P(
    LongTexts, LogSlotsErrors,
    testing::Values(
        // Names, texts and numbers as written are cut after forty characters, with their length.
        BadLog{"[{\"" + std::string(1000000, 'k') + "\": 1}]",
               "1:3: slot 0, " + forty_k + "... (1000000 bytes): unknown field '" + forty_k + "...' (1000000 bytes) " +
                   fields},
        // (An entry holds at most JsonStream::max_entry_bytes of text.)
        BadLog{"[{\"" + std::string(400000, 'k') + "\": 1, \"" + std::string(400000, 'k') + "\": 2}]",
               "1:400010: member '" + forty_k + "...' (400000 bytes) is given twice"},
        BadLog{"[{\"dev_id\": " + std::string(300, '9') + "}]",
               "1:3: slot 0, dev_id: " + forty_9 + "... (300 characters) is outside 0 to 65535"},
        BadLog{"[{\"port_bit_map\": [0." + std::string(298, '0') + "5]}]",
               "1:20: slot 0, port_bit_map[0]: expected an integer, got the fraction 0." + std::string(38, '0') +
                   "... (301 characters)"},
        BadLog{"[{\"dev_id\": " + std::string(100000, '9') + "}]",
               "1:13: malformed JSON: the number " + forty_9 + "... (100000 characters) is beyond the range of a "
               "double"},
        BadLog{"[{\"dev_id\": \"" + std::string(1000, '9') + "\"}]",
               "1:3: slot 0, dev_id: " + forty_9 + "... (1000 characters) is outside 0 to 65535"},
        BadLog{"[{\"dev_id\": \"" + std::string(100000, 'x') + "\"}]",
               "1:3: slot 0, dev_id: expected an integer, got the text '" + std::string(40, 'x') +
                   "...' (100000 bytes)"},
        BadLog{"[{\"time_sec\": \"2024-" + std::string(1000, 'x') + "\"}]",
               "1:3: slot 0, time_sec: '2024-" + std::string(35, 'x') +
                   "...' (1005 bytes) is not a UTC time of the form YYYY-MM-DDTHH:MM:SSZ"},
        // What the parser last read: all the file after the key, which does not end.
        BadLog{"[{\"" + std::string(1000000, 'k') + " 1}]\n",
               "1:1000008: malformed JSON: syntax error while parsing object key - invalid string: control character "
               "U+000A (LF) must be escaped to \\u000A or \\n; last read: '\"" + std::string(39, 'k') +
                   "...' (1000006 bytes); expected string literal"},
        // Its control bytes, which it writes as <U+00XX>, are told from the same words in the text.
        BadLog{"[\"<U+000A>\n\"]", "1:11: malformed JSON: syntax error while parsing value - invalid string: "
                                 "control character U+000A (LF) must be escaped to \\u000A or \\n; last read: "
                                 "'\"<U+000A>\\x0A'"},
        // ... and so are the words that the parser puts after them.
        BadLog{"[\"a'; expected ']'\xFF\"]", "1:19: malformed JSON: syntax error while parsing value - invalid "
                                           "string: ill-formed UTF-8 byte; last read: '\"a'; expected ']'\\xFF'"},
        BadLog{"[{}, {} x]", "1:9: malformed JSON: syntax error while parsing array - invalid literal; last read: "
                             "'x'; expected ']'"},
        // Read as it arrives: the slots before a fault were read, and the fault is still the log's.
        BadLog{"[{}, {}\n {\"dev_id\": 1}", "2:2: malformed JSON: syntax error while parsing array - unexpected "
                                          "'{'; expected ']'"},
        BadLog{"{}\n{}", "1:1: expected an array of log slots, got an object"}));

TEST(ReadLogSlots, ReadsTheSlotsInOrder)
{
    // The slots differ in which member they set, so a slot that was lost, repeated or filled with
    // its neighbour's values would show. Port 9 is bit 1, hence the 2.
    const std::vector<LogRecordFields> slots =
        log_slots_of(R"([{"dev_id": 1}, {"in_use": false}, {"dev_id": 3, "port_bit_map": [9]}])");
    ASSERT_EQ(slots.size(), 3U);
    EXPECT_EQ(slots[0].dev_id, 1);
    EXPECT_EQ(slots[1].in_use, 0);
    EXPECT_EQ(slots[2].port_bit_map, 2U);
    // An empty array is a valid log without slots, and blanks around the brackets are allowed.
    EXPECT_TRUE(log_slots_of(" [ ] ").empty());
}

TEST(JsonText, PlacesNestedValuesAndMembersWithEscapedNames)
{
    const JsonText doc = JsonText::parse("{\n \"a~b\": [1,\n  {\"c/d\": \"x\"}]\n}");
    using P = json::json_pointer;
    EXPECT_EQ(doc.position(P("/a~0b")).line, 2U);
    EXPECT_EQ(doc.position(P("/a~0b")).column, 2U);
    EXPECT_EQ(doc.position(P("/a~0b/0")).column, 10U);
    EXPECT_EQ(doc.position(P("/a~0b/1")).line, 3U);
    EXPECT_EQ(doc.position(P("/a~0b/1")).column, 3U);
    EXPECT_EQ(doc.position(P("/a~0b/1/c~1d")).column, 4U);
    EXPECT_EQ(doc.position(P("/a~0b/1/nothing")).column, 3U) << "falls back to the parent";

    // Literals have different lengths, so each column depends on the one before being measured
    // rightly: true covers 2 to 5, false starts at 8, null at 15 and the number at 21. An index
    // past the end and a token that is no index both give the array's own place and do not throw.
    const JsonText literals = JsonText::parse("[true, false, null, 1]");
    EXPECT_EQ(literals.position(P("/1")).column, 8U);
    EXPECT_EQ(literals.position(P("/2")).column, 15U);
    EXPECT_EQ(literals.position(P("/3")).column, 21U);
    EXPECT_EQ(literals.position(P("/4")).column, 1U) << "past the end: the array";
    EXPECT_EQ(literals.position(P("/x")).column, 1U);
}

TEST(JsonText, GivesTheTextOfTheNumbersThatItsValueHoldsAsDoubles)
{
    // The text is kept for numbers that a double holds, as the value alone cannot give back 1.50
    // or -1E3. The long row of nines is beyond 64 bits, so the parser makes it a double although
    // it is written as an integer.
    const JsonText doc = JsonText::parse("[1.50, 2, {\"a\": -1E3, \"b\": 99999999999999999999999}, \"1.5\"]");
    using P = json::json_pointer;
    EXPECT_EQ(doc.number_text(P("/0")), "1.50");
    EXPECT_EQ(doc.number_text(P("/1")), "") << "held exactly";
    EXPECT_EQ(doc.number_text(P("/2/a")), "-1E3");
    EXPECT_EQ(doc.number_text(P("/2/b")), "99999999999999999999999");
    EXPECT_EQ(doc.number_text(P("/2")), "");
    EXPECT_EQ(doc.number_text(P("/3")), "") << "a text";
    // Unlike position, number_text does not fall back to the parent: an empty result means that
    // there is no such text at this very place.
    EXPECT_EQ(doc.number_text(P("/2/c")), "") << "no such member: not its parent's text";
    EXPECT_EQ(JsonText::parse(" 2.5e-1 ").number_text(P("")), "2.5e-1");
}

TEST(JsonText, TakesEightLevelsOfNestingAndRefusesTheNinth)
{
    // The levels are counted over arrays and objects together: one object, two arrays, one object
    // and four arrays make eight.
    const std::string eight = R"({"a": [[{"b": [[[[1]]]]}]]})";
    EXPECT_NO_THROW(JsonText::parse(eight));
    try {
        JsonText::parse("[\n" + eight + "]");
        ADD_FAILURE() << "nine levels accepted";
    } catch (const JsonInputError &e) {
        EXPECT_STREQ(e.what(), "2:18: nesting deeper than 8 levels of arrays and objects");
    }
    // A text that nests without end is refused where it passes the bound,
    // long before its nesting could fill the memory.
    EXPECT_THROW(JsonText::parse(std::string(400000, '[')), JsonInputError);
}

} // namespace
} // namespace exlog::codec
