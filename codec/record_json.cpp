/*
 * Turns JSON descriptions of log records and exception reports into field structures, refusing
 * names it does not know and values that do not fit. A table for each structure pairs a JSON name
 * with a reader function; read_record looks up each name in the table and calls its reader, which
 * checks the value and stores it. Failures travel as RecordJsonError, whose pointer starts empty
 * at the bad value and gains a prefix at each level on the way out. For a text of log slots, the
 * finished pointer becomes a position in that text, reported in a JsonInputError.
 */
#include "record_json.h"

#include <charconv>
#include <chrono>
#include <string>

namespace exlog::codec {

namespace {

using nlohmann::json;
using Pointer = json::json_pointer;

// Phrases a value for the "got ..." part of a message. The float test must come first, because
// is_number() is true for floats too. Of the type names, just array and object begin with a vowel,
// so testing for 'a' and 'o' is enough to choose "an".
std::string kind_of(const json &value)
{
    if (value.is_number_float())
        return "the fraction " + value.dump();
    if (value.is_number())
        return "the number " + value.dump();
    if (value.is_string())
        return "the text " + value.dump();
    const std::string type = value.type_name();
    return (type[0] == 'a' || type[0] == 'o' ? "an " : "a ") + type;
}

// Throws with an empty pointer, meaning the value itself; callers that know its index or name put
// that in front.
[[noreturn]] void fail(const std::string &message)
{
    throw RecordJsonError(Pointer{}, message);
}

// An integer of any sign and width: its magnitude and whether it is negative.
struct Integer {
    bool negative = false;
    std::uint64_t magnitude = 0;
};

// Accepts an optional minus, then decimal digits or 0x and hex digits: "-0x10" gives negative and
// the magnitude 16. A plus sign or a space is refused, since from_chars skips neither.
Integer integer_of_text(const std::string &text)
{
    std::string_view digits = text;
    Integer n;
    if (!digits.empty() && digits.front() == '-') {
        n.negative = true;
        digits.remove_prefix(1);
    }
    int base = 10;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits.remove_prefix(2);
    }
    const char *end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, n.magnitude, base);
    // from_chars runs over all the digits even when they overflow, so trailing characters are
    // reported here as a non-integer and only a well-formed number gets the 64-bit message below.
    // A lone "0x" stops at the x and fails here.
    if (digits.empty() || stop != end || error == std::errc::invalid_argument)
        fail("expected an integer, got the text " + json(text).dump());
    if (error == std::errc::result_out_of_range)
        fail(json(text).dump() + " does not fit in 64 bits");
    return n;
}

Integer integer_of(const json &value)
{
    // Must precede the signed branch: is_number_integer() is true for unsigned values as well, and
    // those above 2^63 - 1 would turn negative there.
    if (value.is_number_unsigned())
        return Integer{false, value.get<std::uint64_t>()};
    if (value.is_number_integer()) {
        const std::int64_t v = value.get<std::int64_t>();
        // Subtracting from zero in unsigned arithmetic also works for the lowest int64_t, where -v
        // would overflow.
        return Integer{v < 0, v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v)};
    }
    if (value.is_string())
        return integer_of_text(value.get<std::string>());
    fail("expected an integer, got " + kind_of(value));
}

// Value readers of the record members, by field.
template <auto M> struct MemberOf;
// Splits a pointer to member into its structure and field type, so a table row such as
// integer_member<&L::dsap> names the field only once.
template <class F, class T, T F::*M> struct MemberOf<M> {
    using Fields = F;
    using Type = T;
};

template <auto M> void integer_member(typename MemberOf<M>::Fields &fields, const json &value)
{
    fields.*M = json_integer<typename MemberOf<M>::Type>(value);
}

template <auto M> void seconds_member(typename MemberOf<M>::Fields &fields, const json &value)
{
    fields.*M = json_seconds(value);
}

template <auto M, std::size_t Size> void text_member(typename MemberOf<M>::Fields &fields, const json &value)
{
    if (!value.is_string())
        fail("expected a text, got " + kind_of(value));
    const std::string &text = value.get_ref<const std::string &>();
    // Counts bytes, not characters, so a two-byte UTF-8 letter uses two; a text of exactly Size
    // bytes is accepted.
    if (text.size() > Size)
        fail(std::to_string(text.size()) + " bytes do not fit in the field's " + std::to_string(Size));
    fields.*M = text;
}

// Adds the ports of an array one by one through the encoder, which knows
// the ports each map can hold.
template <class Map> void add_ports(Map &map, const json &ports, void (*add)(Map &, unsigned))
{
    for (std::size_t i = 0; i < ports.size(); ++i) {
        try {
            // The upper limit keeps the cast to unsigned lossless. Whether the map has that port
            // is left to add, whose out_of_range becomes an error at this index.
            const std::int64_t port = json_integer(ports[i], 0, std::numeric_limits<std::int32_t>::max());
            add(map, static_cast<unsigned>(port));
        } catch (const std::out_of_range &e) {
            throw RecordJsonError(Pointer{} / i, e.what());
        } catch (const RecordJsonError &e) {
            throw RecordJsonError(Pointer{} / i, e.what());
        }
    }
}

// A 64-bit map: an array of ports, or an integer of the raw bits.
template <auto M, void (*Add)(std::uint64_t &, unsigned)>
void port_map_member(typename MemberOf<M>::Fields &fields, const json &value)
{
    std::uint64_t map = 0;
    if (value.is_array())
        add_ports(map, value, Add);
    else
        map = json_uint64(value);
    fields.*M = map;
}

void report_ports_member(ReportFields &fields, const json &value)
{
    if (!value.is_array())
        fail("expected an array of port numbers, got " + kind_of(value));
    std::array<std::uint64_t, 8> map{};
    add_ports(map, value, add_report_port);
    fields.port_bit_map = map;
}

void in_use_member(LogRecordFields &fields, const json &value)
{
    // true and false become 1 and 0; integer_of has no boolean case, so they have to be caught
    // here.
    fields.in_use = value.is_boolean() ? std::uint8_t{value.get<bool>()} : json_integer<std::uint8_t>(value);
}

template <class Fields> struct Member {
    const char *name;
    void (*read)(Fields &, const json &);
};

using L = LogRecordFields;
const Member<L> log_record_members[] = {
    {"syserr_code", integer_member<&L::syserr_code>},
    {"dev_id", integer_member<&L::dev_id>},
    {"errtype", integer_member<&L::errtype>},
    {"dev_err_code", integer_member<&L::dev_err_code>},
    {"phy_port_layer", integer_member<&L::phy_port_layer>},
    {"port_bit_map", port_map_member<&L::port_bit_map, add_log_record_port>},
    {"dsap", integer_member<&L::dsap>},
    {"uuid", integer_member<&L::uuid>},
    {"description", text_member<&L::description, log_record::description.size>},
    {"jiffies", integer_member<&L::jiffies>},
    {"in_use", in_use_member},
    {"time_sec", seconds_member<&L::time_sec>},
    {"time_usec", integer_member<&L::time_usec>},
    {"dev_inst", integer_member<&L::dev_inst>},
};

using R = ReportFields;
const Member<R> report_members[] = {
    {"uuid", integer_member<&R::uuid>},
    {"dev_id", integer_member<&R::dev_id>},
    {"dev_inst", integer_member<&R::dev_inst>},
    {"exception_type", integer_member<&R::exception_type>},
    {"error_type", integer_member<&R::error_type>},
    {"dev_err_code", integer_member<&R::dev_err_code>},
    {"syserr_code", integer_member<&R::syserr_code>},
    {"phy_port_layer", integer_member<&R::phy_port_layer>},
    {"port_bit_map", report_ports_member},
    {"description", text_member<&R::description, report::description.size>},
    {"time_sec", seconds_member<&R::time_sec>},
    {"time_usec", integer_member<&R::time_usec>},
    {"inband_port_bit_map", port_map_member<&R::inband_port_bit_map, add_range_list_port>},
};

// Starts from the fields passed in, so a member absent from the JSON keeps the value it has there.
// A default nlohmann object keeps its keys sorted, so of two bad fields the one whose name sorts
// first is reported, wherever it stands in the text.
template <class Fields, std::size_t N>
Fields read_record(const json &record, const Member<Fields> (&members)[N], Fields fields)
{
    if (!record.is_object())
        fail("expected an object of record fields, got " + kind_of(record));
    for (const auto &[name, value] : record.items()) {
        const Member<Fields> *member = nullptr;
        for (const Member<Fields> &m : members)
            if (name == m.name)
                member = &m;
        if (member == nullptr) {
            std::string known;
            for (const Member<Fields> &m : members)
                known += std::string(known.empty() ? "" : ", ") + m.name;
            throw RecordJsonError(Pointer{} / name,
                                  "unknown field \"" + name + "\" (the fields are " + known + ")");
        }
        try {
            member->read(fields, value);
        } catch (const RecordJsonError &e) {
            // Puts the name in front of the reader's pointer: a bad third port arrives as /2 and
            // leaves as /port_bit_map/2.
            throw RecordJsonError(Pointer{} / name / e.pointer, e.what());
        }
    }
    return fields;
}

// "/port_bit_map/2" as port_bit_map[2].
std::string member_name(const Pointer &pointer)
{
    std::string name;
    // to_string() writes a slash inside a name as ~1, so each '/' found below starts a new token.
    // An empty pointer gives an empty path and so an empty name.
    std::string path = pointer.to_string();
    std::size_t start = 1;
    while (start <= path.size() && !path.empty()) {
        const std::size_t end = path.find('/', start);
        const std::string token = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        name += name.empty() ? token : "[" + token + "]";
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return name;
}

// After a false return, value holds only the digits read before the bad character.
bool digits_at(std::string_view text, std::size_t at, std::size_t count, int &value)
{
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

} // namespace

RecordJsonError::RecordJsonError(nlohmann::json::json_pointer pointer_, const std::string &message)
    : std::runtime_error(message), pointer(std::move(pointer_))
{
}

// Compares magnitudes, so that no step overflows at either end of int64_t. With min -128 the
// negative limit is the magnitude 128: -128 passes and -129 is below.
std::int64_t json_integer(const nlohmann::json &value, std::int64_t min, std::int64_t max)
{
    const Integer n = integer_of(value);
    const bool below = n.negative ? (min >= 0 || n.magnitude > 0 - static_cast<std::uint64_t>(min))
                                  : (min > 0 && n.magnitude < static_cast<std::uint64_t>(min));
    const bool above = !n.negative && (max < 0 || n.magnitude > static_cast<std::uint64_t>(max));
    if (below || above)
        fail((value.is_string() ? value.get<std::string>() : value.dump()) + " is outside " +
             std::to_string(min) + " to " + std::to_string(max));
    return n.negative ? static_cast<std::int64_t>(0 - n.magnitude) : static_cast<std::int64_t>(n.magnitude);
}

std::uint64_t json_uint64(const nlohmann::json &value)
{
    const Integer n = integer_of(value);
    if (n.negative && n.magnitude != 0)
        fail((value.is_string() ? value.get<std::string>() : value.dump()) + " is outside 0 to " +
             std::to_string(std::numeric_limits<std::uint64_t>::max()));
    return n.magnitude;
}

std::int32_t json_seconds(const nlohmann::json &value)
{
    if (value.is_string()) {
        const std::string &text = value.get_ref<const std::string &>();
        // A dash at index 4 marks a date, as after the year in "2023-11-14". An integer can have
        // its dash only at index 0, so "-1700" goes on to the integer reader.
        if (text.size() > 4 && text[4] == '-')
            return seconds_from_utc_text(text);
    }
    return json_integer<std::int32_t>(value);
}

std::int32_t seconds_from_utc_text(std::string_view text)
{
    // YYYY-MM-DDTHH:MM:SSZ
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The length test comes first because the tests after it read up to text[19] unchecked. &&
    // stops at the first mismatch, and whatever numbers were read by then are refused below
    // because shaped is false.
    const bool shaped = text.size() == 20 && digits_at(text, 0, 4, year) && text[4] == '-' &&
                        digits_at(text, 5, 2, month) && text[7] == '-' && digits_at(text, 8, 2, day) &&
                        text[10] == 'T' && digits_at(text, 11, 2, hour) && text[13] == ':' &&
                        digits_at(text, 14, 2, minute) && text[16] == ':' &&
                        digits_at(text, 17, 2, second) && text[19] == 'Z';
    using namespace std::chrono;
    const year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                              std::chrono::day{static_cast<unsigned>(day)}};
    if (!shaped || !date.ok() || hour > 23 || minute > 59 || second > 59)
        fail(json(std::string(text)).dump() + " is not a UTC time of the form YYYY-MM-DDTHH:MM:SSZ");
    // Works in 64 bits because four-digit years go far past the 32-bit range, which is checked
    // afterwards. 1970-01-02T00:00:01Z is day 1, so 86400 + 1 = 86401.
    const std::int64_t seconds = std::int64_t{sys_days{date}.time_since_epoch().count()} * 86400 +
                                 std::int64_t{hour} * 3600 + std::int64_t{minute} * 60 + second;
    if (seconds < std::numeric_limits<std::int32_t>::min() || seconds > std::numeric_limits<std::int32_t>::max())
        fail(std::string(text) + " is outside 1901-12-13T20:45:52Z to 2038-01-19T03:14:07Z");
    return static_cast<std::int32_t>(seconds);
}

LogRecordFields log_record_from_json(const nlohmann::json &record)
{
    LogRecordFields fields;
    // Set before the JSON is read, so a record that omits in_use counts as used, while an explicit
    // false or 0 still wins.
    fields.in_use = log_record::in_use_mark;
    return read_record(record, log_record_members, fields);
}

ReportFields report_from_json(const nlohmann::json &record)
{
    return read_record(record, report_members, ReportFields{});
}

std::vector<LogRecordFields> log_slots_from_json_text(std::string_view text)
{
    const JsonText doc = JsonText::parse(text);
    // Refers into doc, which also has to stay alive for the position lookups below.
    const json &slots = doc.value();
    if (!slots.is_array())
        throw JsonInputError(doc.position(Pointer{}),
                             "expected an array of log slots, got " + kind_of(slots));
    std::vector<LogRecordFields> records;
    records.reserve(slots.size());
    for (std::size_t i = 0; i < slots.size(); ++i) {
        try {
            records.push_back(log_record_from_json(slots[i]));
        } catch (const RecordJsonError &e) {
            const std::string name = member_name(e.pointer);
            // For a bad third port in the first slot the pointer becomes /0/port_bit_map/2 and the
            // message begins "slot 0, port_bit_map[2]: ". A slot that is not an object has an
            // empty name and gives just "slot 0: ".
            throw JsonInputError(doc.position(Pointer{} / i / e.pointer),
                                 "slot " + std::to_string(i) + (name.empty() ? "" : ", " + name) + ": " +
                                     e.what());
        }
    }
    return records;
}

} // namespace exlog::codec
