/*
 * Turns JSON records into LogRecordFields and ReportFields, and words a bad value so that it can
 * be told at its place in the input. Tables built while compiling pair a field's name with a
 * reader chosen by that field's type and kind; read_record looks up each member and calls its
 * reader, and a field the record leaves out keeps its starting value. The same reader templates
 * take a parsed json value or a MemberValue. A fault found in a value starts as a RecordJsonError
 * with an empty pointer, gains an index or a name at the enclosing levels through inside(), and
 * becomes a JsonInputError in placed(), which needs the entry that the value was read from.
 */
#include "json/record_from_json.h"

#include <charconv>
#include <cmath>
#include <string>

#include "json/json_stream.h"
#include "json/member_name.h"
#include "text/quoted_text.h"
#include "text/utc_text.h"

namespace exlog::codec {

namespace {

using nlohmann::json;
using Pointer = json::json_pointer;

bool is_fraction(const json &value)
{
    // 1.5 truncates to 1 and is a fraction; 3.0 is not. An infinity equals its own truncation and
    // a NaN differs from it, so isfinite keeps both out: integer_of_double then counts them as
    // beyond 64 bits.
    const double v = value.get<double>();
    return std::isfinite(v) && std::trunc(v) != v;
}

// How a message names what a value is, its number shown as `number`.
std::string kind_shown(const json &value, std::string_view number)
{
    // Asked before is_number, which also holds for a fraction and would hide it.
    if (value.is_number_float() && is_fraction(value))
        return "the fraction " + std::string(number);
    if (value.is_number())
        return "the number " + std::string(number);
    if (value.is_string())
        return "the text " + quote(value.get_ref<const std::string &>());
    const std::string type = value.type_name();
    // The type names left here are null, boolean, array and object, so the first letter settles
    // the article.
    return (type[0] == 'a' || type[0] == 'o' ? "an " : "a ") + type;
}

std::string kind_of(const json &value)
{
    return kind_shown(value, value.dump());
}

[[noreturn]] void fail(const std::string &message)
{
    // The pointer is empty because this code does not know where the value stands; callers further
    // out put the index or the name in front with inside(). No value is passed, so the error is a
    // RecordJsonError whichever kind of value is being read.
    throw RecordJsonError(Pointer{}, message);
}

// What the readers ask of a value, parsed or held as a MemberValue.
const std::uint64_t *unsigned_of(const json &value)
{
    return value.get_ptr<const json::number_unsigned_t *>();
}
const std::uint64_t *unsigned_of(const MemberValue &value)
{
    return value.kind == MemberValue::Kind::unsigned_integer ? &value.unsigned_integer : nullptr;
}
const std::int64_t *signed_of(const json &value)
{
    return value.get_ptr<const json::number_integer_t *>();
}
const std::int64_t *signed_of(const MemberValue &value)
{
    return value.kind == MemberValue::Kind::signed_integer ? &value.signed_integer : nullptr;
}
std::string_view text_of(const json &value)
{
    // The view points into the value's own string, so it lasts no longer than the value. The value
    // must be a string, or get_ref throws; the readers ask is_string first.
    return value.get_ref<const std::string &>();
}
std::string_view text_of(const MemberValue &value)
{
    return value.text;
}
bool boolean_of(const json &value)
{
    return value.get<bool>();
}
bool boolean_of(const MemberValue &value)
{
    return value.boolean;
}

// A message about `value`, made by make(value, number) from how its number
// is shown: a number that the parser holds as a double may be shown as the
// input writes it. `make` keeps what it captures beyond the throw, so it
// captures by value; the value is kept with it.
template <class Make> [[noreturn]] void fail_about(const json &value, Make make)
{
    // An integer's dump already shows all its digits and other kinds show no number, so the
    // message is final here.
    if (!value.is_number_float())
        throw RecordJsonError(Pointer{}, make(value, value.dump()));
    // The dump serves for what() until placed() can look up how the input writes the number and
    // make the message again.
    throw RecordJsonError(Pointer{}, value.dump(),
                          [value, make](std::string_view number) { return make(value, number); });
}

// A MemberValue's faults are told by the general reader.
template <class Make> [[noreturn]] void fail_about(const MemberValue &, Make)
{
    throw MemberValue::Refused{};
}

// How a message shows a number as it is written: cut after a few characters.
std::string cut_number(std::string_view written)
{
    return shown_cut(written, "characters");
}

// A number as messages name it, its number shown as `number`: a text
// holding one as it is written.
std::string text_shown(const json &value, std::string_view number)
{
    return value.is_string() ? cut_number(value.get_ref<const std::string &>()) : std::string(number);
}

// An integer of any sign and width: its magnitude and whether it is
// negative, or that it is beyond 64 bits.
struct Integer {
    bool negative = false;
    std::uint64_t magnitude = 0;
    // When this is set, magnitude means nothing, so it has to be tested first.
    bool beyond_64_bits = false;
};

// Reads an optional minus and then decimal digits, or hexadecimal ones after 0x: "-0x10" gives
// negative with magnitude 16, and "010" is ten. A plus sign, a blank or a second minus is refused.
// "-0" comes out as negative with magnitude 0, which the range checks treat as plain zero.
Integer integer_of_text(std::string_view text)
{
    std::string_view digits = text;
    Integer n;
    if (!digits.empty() && digits.front() == '-') {
        n.negative = true;
        digits.remove_prefix(1);
    }
    int base = 10;
    // At least one character must follow the prefix. A bare "0x" stays decimal, where reading
    // stops at the x and the text is refused.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits.remove_prefix(2);
    }
    const char *end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, n.magnitude, base);
    // On overflow from_chars still moves past all the digits, so stop shows whether anything
    // follows them: twenty-three nines and an x are no integer, while the nines alone are one
    // beyond 64 bits.
    if (digits.empty() || stop != end || error == std::errc::invalid_argument)
        fail("expected an integer, got the text " + quote(text));
    // Overflow is no failure yet: the caller knows the range and names it in its message.
    n.beyond_64_bits = error == std::errc::result_out_of_range;
    return n;
}

// A number that the parser holds as a double: a whole one is an integer,
// exactly as far as the double holds it; from 2^64 on it is beyond 64 bits.
Integer integer_of_double(const json &value)
{
    if (is_fraction(value))
        fail_about(value, [](const json &v, std::string_view number) { return "expected an integer, got " + kind_shown(v, number); });
    const double v = value.get<double>();
    // A power of two, so the double holds it exactly and the comparison below has no rounding in
    // it.
    constexpr double two_to_64 = 18446744073709551616.0;
    Integer n;
    // Minus zero has its sign bit set but counts as zero.
    n.negative = std::signbit(v) && v != 0;
    // Written as a negated "less than" so that a NaN, for which every ordering comparison is
    // false, also lands beyond 64 bits. The cast below is defined only for values under this
    // limit: 1e3 becomes 1000, 1e20 is not cast.
    n.beyond_64_bits = !(std::fabs(v) < two_to_64);
    if (!n.beyond_64_bits)
        n.magnitude = static_cast<std::uint64_t>(std::fabs(v));
    return n;
}

template <class Value> Integer integer_of(const Value &value)
{
    // Unsigned must be asked first: the json library also hands out a signed pointer for an
    // unsigned number, and 18446744073709551615 read through it would be -1.
    if (const std::uint64_t *u = unsigned_of(value))
        return Integer{false, *u};
    if (const std::int64_t *i = signed_of(value)) {
        const std::int64_t v = *i;
        // Negating as unsigned also works for the lowest int64, whose magnitude 2^63 has no signed
        // form: for -5, 0 - (2^64 - 5) wraps to 5.
        return Integer{v < 0, v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v)};
    }
    // A MemberValue has no kind for a double, so this branch is compiled for json alone.
    if constexpr (std::is_same_v<Value, json>)
        if (value.is_number_float())
            return integer_of_double(value);
    if (value.is_string())
        return integer_of_text(text_of(value));
    fail_about(value, [](const json &v, std::string_view number) { return "expected an integer, got " + kind_shown(v, number); });
}

// Whether n lies within min to max.
bool within(const Integer &n, std::int64_t min, std::int64_t max)
{
    if (n.beyond_64_bits)
        return false;
    // A negative zero skips this branch and is compared as 0 below. For min = -128 the unsigned
    // subtraction gives 128, so -128 passes and -129 does not.
    if (n.negative && n.magnitude != 0)
        // cppcheck-suppress knownConditionTrueFalse ; for min < 0, 0 - min is its magnitude
        return min < 0 && n.magnitude <= 0 - static_cast<std::uint64_t>(min);
    // The signs of max and min are tested before the casts, since a negative bound cast to
    // unsigned would become huge: max = -1 would let every magnitude through, and min = -1 would
    // let almost none.
    return max >= 0 && n.magnitude <= static_cast<std::uint64_t>(max) &&
           (min <= 0 || n.magnitude >= static_cast<std::uint64_t>(min));
}

template <class Value> std::int64_t integer_within(const Value &value, std::int64_t min, std::int64_t max)
{
    const Integer n = integer_of(value);
    if (!within(n, min, max))
        fail_about(value, [min, max](const json &v, std::string_view number) {
            return text_shown(v, number) + " is outside " + std::to_string(min) + " to " + std::to_string(max);
        });
    // Runs only after the range check, so the magnitude fits. For the lowest int64, 0 - 2^63 is
    // again 2^63, whose bits are that very value.
    return n.negative ? static_cast<std::int64_t>(0 - n.magnitude) : static_cast<std::int64_t>(n.magnitude);
}

template <class T, class Value> T integer_in(const Value &value)
{
    // The limits pass through int64 parameters. Those of a type of four bytes or fewer fit, but
    // the maximum of a 64-bit unsigned type would arrive as -1; uint64_of serves that width.
    static_assert(sizeof(T) <= 4);
    return static_cast<T>(integer_within(value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

// Kept apart from integer_within because its upper bound, 2^64 - 1, does not fit in an int64. A
// negative zero is accepted as 0.
template <class Value> std::uint64_t uint64_of(const Value &value)
{
    const Integer n = integer_of(value);
    if (n.beyond_64_bits || (n.negative && n.magnitude != 0))
        fail_about(value, [](const json &v, std::string_view number) {
            return text_shown(v, number) + " is outside 0 to " +
                   std::to_string(std::numeric_limits<std::uint64_t>::max());
        });
    return n.magnitude;
}

template <class Value> std::int32_t seconds_of(const Value &value)
{
    if (value.is_string()) {
        const std::string_view text = text_of(value);
        // A date such as "2024-01-31" has its first dash after a four-digit year. In an integer a
        // minus can stand only at the front, so no valid integer is taken for a date; "-1234" goes
        // on to the integer reader.
        if (text.size() > 4 && text[4] == '-') {
            try {
                return seconds_from_utc_text(text);
            } catch (const UtcTextError &e) {
                // Rethrown with the same words as a RecordJsonError, so that the enclosing levels
                // can add the path to it.
                fail(e.what());
            }
        }
    }
    return integer_in<std::int32_t>(value);
}

template <class Value> void text_value(std::string &into, const Value &value, std::size_t size)
{
    if (!value.is_string())
        fail_about(value, [](const json &v, std::string_view number) { return "expected a text, got " + kind_shown(v, number); });
    const std::string_view text = text_of(value);
    // The field is a C string: the plug-in would take its first NUL for its end.
    if (const std::size_t nul = text.find('\0'); nul != std::string::npos)
        fail("a NUL (\\u0000) at byte " + std::to_string(nul + 1) +
             " would cut the text short: the field is a C string");
    // Counts bytes, not characters. A text of exactly size bytes is accepted, with no byte kept
    // back for an ending NUL.
    if (text.size() > size)
        fail(std::to_string(text.size()) + " bytes do not fit in the field's " + std::to_string(size));
    // Reached only when every check has passed, so a refused text leaves the field as it was.
    into = text;
}

// Adds the ports of an array one by one; a port of any sign or width that
// the map cannot hold gets the map's own message.
template <class Map, class Value>
void add_ports(Map &map, const Value &ports, const PortMapRange &range, void (*add)(Map &, unsigned))
{
    for (std::size_t i = 0; i < ports.size(); ++i) {
        try {
            const Value &port = ports[i];
            const Integer n = integer_of(port);
            if (!within(n, range.first, range.last))
                fail_about(port, [range](const json &v, std::string_view number) { return port_outside(range, text_shown(v, number)); });
            // The range check has to come before this cast, which would cut 4294967297 down to
            // port 1.
            add(map, static_cast<unsigned>(n.magnitude));
        } catch (const RecordJsonError &e) {
            // Puts the port's index in front of the pointer, so a fault in the third port is
            // placed at /2. MemberValue::Refused is not caught here and passes straight through.
            throw e.inside(Pointer{} / i);
        }
    }
}

// A 64-bit map: an array of ports, or an integer of the raw bits.
template <class Value> std::uint64_t port_map_value(const Value &value, const PortMapRange &range)
{
    std::uint64_t map = 0;
    // The two kinds of map are told apart by the address of the range, not by its contents: a
    // table row must refer to log_record_port_range itself, as a copy with equal bounds would
    // select add_range_list_port.
    if (value.is_array())
        add_ports(map, value, range, &range == &log_record_port_range ? add_log_record_port : add_range_list_port);
    else
        map = uint64_of(value);
    return map;
}

template <class Value> std::array<std::uint64_t, 8> report_ports_value(const Value &value)
{
    // Only an array will do: the map has 512 bits, so there is no raw integer form as in
    // port_map_value.
    if (!value.is_array())
        fail_about(value, [](const json &v, std::string_view number) {
            return "expected an array of port numbers, got " + kind_shown(v, number);
        });
    // Starts with every bit clear, so an empty array gives a map without ports.
    std::array<std::uint64_t, 8> map{};
    add_ports(map, value, report_port_range, add_report_port);
    return map;
}

// The reader of row I of the table of Fields: by the kind and type of its field.
template <class Fields, std::size_t I, class Value> void read_field(Fields &fields, const Value &value)
{
    // The row is a compile-time constant, so one branch below is chosen for each field and the
    // others are dropped before they would have to fit its type. The two tests of the type come
    // first, so a string or an eight-word map never reaches the tests of kind. An in_use field
    // takes true as 1 and false as 0, besides an integer.
    constexpr const auto &row = std::get<I>(table_of<Fields>());
    auto &member = fields.*row.member;
    using T = std::remove_cvref_t<decltype(member)>;
    if constexpr (std::is_same_v<T, std::string>)
        text_value(member, value, row.layout.size);
    else if constexpr (std::is_same_v<T, std::array<std::uint64_t, 8>>)
        member = report_ports_value(value);
    else if constexpr (row.kind == FieldKind::port_map)
        member = port_map_value(value, *row.ports);
    else if constexpr (row.kind == FieldKind::time_sec)
        member = seconds_of(value);
    else if constexpr (row.kind == FieldKind::in_use)
        member = value.is_boolean() ? T{boolean_of(value)} : integer_in<T>(value);
    else
        member = integer_in<T>(value);
}

// Both pointers lead to the same read_field row, one for each form of value, so the two forms
// share their rules.
template <class Fields> struct Member {
    std::string_view name;
    void (*read)(Fields &, const json &);
    void (*read_member_value)(Fields &, const MemberValue &);
};

template <class Fields> constexpr auto members_of_table()
{
    constexpr const auto &table = table_of<Fields>();
    // Expands to one Member for each table row, in row order. That order is what makes an index
    // found by name also the index of its reader.
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<Member<Fields>, sizeof...(I)>{Member<Fields>{std::get<I>(table).name, read_field<Fields, I, json>,
                                                                 read_field<Fields, I, MemberValue>}...};
    }(std::make_index_sequence<std::tuple_size_v<std::remove_cvref_t<decltype(table)>>>{});
}

constexpr auto log_record_readers = members_of_table<LogRecordFields>();
constexpr auto report_readers = members_of_table<ReportFields>();

// Built from the same array that the readers are called from, so an index found here fits it.
// NameIndex takes at most 32 names, and a longer table stops the build.
constexpr NameIndex log_record_index{log_record_readers, &Member<LogRecordFields>::name};
constexpr NameIndex report_index{report_readers, &Member<ReportFields>::name};

// Reads the fields of `record` in the order of its members, so that the
// first fault in that order is the one told; `others`, if given, names the
// members to pass over.
template <class Fields, std::size_t N>
Fields read_record(const json &record, const std::array<Member<Fields>, N> &members, const NameIndex &index, Fields fields,
                   OtherMembers *others)
{
    if (!record.is_object())
        fail_about(record, [](const json &v, std::string_view number) {
            return "expected an object of record fields, got " + kind_shown(v, number);
        });
    // A json object keeps its members in a std::map, so they come sorted by name and not as the
    // text has them: with faults in both "b" and "a", the one in "a" is told even if "b" is
    // written first.
    for (const auto &[name, value] : record.get_ref<const json::object_t &>()) {
        const std::size_t found = index.find(name);
        const Member<Fields> *member = found != NameIndex::none ? &members[found] : nullptr;
        // The record's own fields win: others is asked only about a name that is not in the table.
        if (member == nullptr && others != nullptr && others->is_one(name)) {
            others->met = true;
            continue;
        }
        if (member == nullptr) {
            std::string known;
            for (const Member<Fields> &m : members)
                known += std::string(known.empty() ? "" : ", ") + std::string(m.name);
            // The pointer already holds the name, so the fault is placed at the unknown member
            // itself and not at the record.
            throw RecordJsonError(Pointer{} / name, "unknown field " + quote(name) + " (the fields are " + known + ")");
        }
        try {
            member->read(fields, value);
        } catch (const RecordJsonError &e) {
            // Puts the member's name in front of what the reader left: /2 from add_ports becomes
            // the name followed by /2.
            throw e.inside(Pointer{} / name);
        }
    }
    return fields;
}

} // namespace

// Writes a pointer as a path for messages: /a/3/b becomes a[3].b, and an empty pointer gives an
// empty text. A token made only of digits is shown in brackets, even where it names an object's
// member.
std::string member_name(const Pointer &pointer)
{
    std::vector<std::string> tokens;
    // Walking up through the parents yields the last token first, hence the reversed loop below.
    for (Pointer p = pointer; !p.empty(); p = p.parent_pointer())
        tokens.push_back(p.back());
    std::string name;
    for (auto token = tokens.rbegin(); token != tokens.rend(); ++token) {
        const bool index = !token->empty() && token->find_first_not_of("0123456789") == std::string::npos;
        name += index ? "[" + *token + "]" : (name.empty() ? "" : ".") + shown_cut(*token);
    }
    return name;
}

RecordJsonError::RecordJsonError(nlohmann::json::json_pointer pointer_, const std::string &message)
    : std::runtime_error(message), pointer(std::move(pointer_))
{
}

// The base class is initialised before the members, so message(number) runs while both parameters
// are still whole; only then are they moved.
RecordJsonError::RecordJsonError(nlohmann::json::json_pointer pointer_, std::string number, Message message)
    : std::runtime_error(message(number)), pointer(std::move(pointer_)), number_(std::move(number)),
      message_(std::move(message))
{
}

RecordJsonError RecordJsonError::inside(const nlohmann::json::json_pointer &parent) const
{
    // Copying the whole error keeps the number and the message maker, which placed() still needs.
    RecordJsonError e(*this);
    e.pointer = parent / pointer;
    return e;
}

// base leads from the entry to the record and pointer from the record to the value; together they
// find the place. Only pointer is spelled out in the message, as context is there to describe the
// rest: "slot 4, a[2]: ...".
JsonInputError RecordJsonError::placed(const JsonEntry &entry, const nlohmann::json::json_pointer &base,
                                       const std::string &context) const
{
    const Pointer at = base / pointer;
    // An error made without a number has nothing to look up. Otherwise the entry gives the number
    // as written: 99999999999999999999999 is held as a double and dumps as 1e+23, but the message
    // can show its own digits, cut short. Where the entry gives none, the words of what() stand.
    const std::string written = number_.empty() ? std::string() : entry.number_text(at);
    const std::string message = written.empty() ? std::string(what()) : message_(cut_number(written));
    std::string where = context;
    if (const std::string name = member_name(pointer); !name.empty())
        where += (where.empty() ? "" : ", ") + name;
    return JsonInputError(entry.position(at), where.empty() ? message : where + ": " + message);
}

std::int64_t json_integer(const nlohmann::json &value, std::int64_t min, std::int64_t max)
{
    return integer_within(value, min, max);
}

std::uint64_t json_uint64(const nlohmann::json &value)
{
    return uint64_of(value);
}

std::int32_t json_seconds(const nlohmann::json &value)
{
    return seconds_of(value);
}

std::int64_t member_integer(const MemberValue &value, std::int64_t min, std::int64_t max)
{
    return integer_within(value, min, max);
}

std::int32_t member_seconds(const MemberValue &value)
{
    return seconds_of(value);
}

namespace {

LogRecordFields log_record_of(const json &record, OtherMembers *others)
{
    return read_record(record, log_record_readers, log_record_index, blank_log_record(), others);
}

} // namespace

LogRecordFields blank_log_record()
{
    LogRecordFields fields;
    // A record that does not mention in_use therefore counts as in use; one that gives the member
    // overrides this.
    fields.in_use = log_record::in_use_mark;
    return fields;
}

// Gives NameIndex::none for an unknown name, which the caller must test before passing the index
// to read_log_record_field.
std::size_t log_record_field(std::string_view name)
{
    return log_record_index.find(name);
}

void read_log_record_field(LogRecordFields &fields, std::size_t field, const nlohmann::json &value)
{
    // at() throws std::out_of_range for an index outside the table, NameIndex::none among them.
    log_record_readers.at(field).read(fields, value);
}

std::size_t report_field(std::string_view name)
{
    return report_index.find(name);
}

void read_report_field(ReportFields &fields, std::size_t field, const nlohmann::json &value)
{
    report_readers.at(field).read(fields, value);
}

void read_log_record_field(LogRecordFields &fields, std::size_t field, const MemberValue &value)
{
    // The index is used unchecked here, so it must be one that log_record_field found, not
    // NameIndex::none.
    log_record_readers[field].read_member_value(fields, value);
}

void read_report_field(ReportFields &fields, std::size_t field, const MemberValue &value)
{
    // As for log records, the index must be one that report_field found.
    report_readers[field].read_member_value(fields, value);
}

LogRecordFields log_record_from_json(const nlohmann::json &record)
{
    // With no others given, any member outside the table is a fault.
    return log_record_of(record, nullptr);
}

LogRecordFields log_record_from_json(const nlohmann::json &record, OtherMembers &others)
{
    return log_record_of(record, &others);
}

ReportFields report_from_json(const nlohmann::json &record)
{
    // Starts from value-initialised fields; a report has no counterpart to the in_use mark.
    return read_record(record, report_readers, report_index, ReportFields{}, nullptr);
}

ReportFields report_from_json(const nlohmann::json &record, OtherMembers &others)
{
    return read_record(record, report_readers, report_index, ReportFields{}, &others);
}

// Hands over each slot as soon as it is read, without holding the whole array. Slots before a
// faulty one have therefore already reached the callback when the error is thrown.
void read_log_slots(ByteSource &source, const std::function<void(const LogRecordFields &)> &slot)
{
    JsonStream stream(source);
    JsonEntry entry;
    for (std::size_t index = 0; stream.next(entry); ++index) {
        // The form is asked only once next() has delivered an entry.
        if (stream.form() != JsonStream::Form::array) {
            const json &value = entry.value();
            // Thrown and caught on the spot so that placed() can add the position and show a
            // number as the input writes it.
            try {
                fail_about(value, [](const json &v, std::string_view number) {
                    return "expected an array of log slots, got " + kind_shown(v, number);
                });
            } catch (const RecordJsonError &e) {
                throw e.placed(entry, Pointer{}, "");
            }
        }
        try {
            // The callback runs inside the try, so a RecordJsonError that it throws is also placed
            // at this slot.
            slot(log_record_from_json(entry.value()));
        } catch (const RecordJsonError &e) {
            // Slots are counted from 0 in messages, as in a JSON pointer.
            throw e.placed(entry, Pointer{}, "slot " + std::to_string(index));
        }
    }
}

std::string kind_of_value(const nlohmann::json &value)
{
    return kind_of(value);
}

} // namespace exlog::codec
