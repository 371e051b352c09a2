/*
 * Reads the lines of a console capture into record fields, driven by tables that are built at
 * compile time from the member lists of the two record layouts. tag_of looks at a line once and
 * finds its label, or the punctuation that opens an unlabeled one; read_line and check_line then
 * parse the line against the shape that the caller expects, using that tag. Both run the same
 * parser, and a check passes null for the fields and the clock. A value that does not parse comes
 * back as a result with a byte column and a message, not as an exception. The banner and the entry
 * header are not in the tables and have their own functions.
 */
#include "capture/capture_lines.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <vector>

#include "text/ctime_text.h"
#include "exception_log_record_layout.h"
#include "exception_report_layout.h"
#include "text/quoted_text.h"
#include "text/utc_text.h"

namespace exlog::codec::capture {

namespace {

constexpr std::int64_t int32_min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t int32_max = std::numeric_limits<std::int32_t>::max();

// The lines of a layout, in the order of their places in the listing.
// The head runs up to the description's line, the tail after it.
template <const auto &Members> constexpr bool in_part(const RecordMember &member, bool head)
{
    // A member of place 0 belongs to neither part. The description's own line counts as head: were
    // it at place 9, places 1 to 9 would be head and 10 onwards tail.
    std::uint8_t description_place = 0;
    for (const RecordMember &m : Members)
        if (m.shown.line == Kind::description)
            description_place = m.shown.place;
    return member.shown.place != 0 && (member.shown.place <= description_place) == head;
}

template <const auto &Members> constexpr std::size_t line_count(bool head)
{
    return static_cast<std::size_t>(std::count_if(Members.begin(), Members.end(),
                                                  [&](const RecordMember &m) { return in_part<Members>(m, head); }));
}

// The second member that a line gives, or none.
constexpr std::string_view second_member(Kind kind)
{
    // The names must match the member tables exactly, as slot_of looks them up there. An empty
    // name is found nowhere and gets the slot past the last member.
    switch (kind) {
    case Kind::hex_code:
        return "error_type_index";
    case Kind::calendar:
        return "time_utc";
    case Kind::jiffies_line:
        return "jiffies";
    default:
        return {};
    }
}

// The place of a member among those that a capture gives (keys_of); past
// them for a name that is none of them.
template <const auto &Members> constexpr std::size_t slot_of(std::string_view name)
{
    // Counts only members that a capture gives, so the result is also the index in keys_of. A name
    // whose member is of Kind::none must not be asked for: it would get the slot of the next
    // member that has a line.
    std::size_t slot = 0;
    for (const RecordMember &m : Members) {
        if (m.name == name)
            return slot;
        if (m.shown.line != Kind::none)
            ++slot;
    }
    return slot;
}

// Whether two texts of `size` bytes, at most label_width, are the same:
// eight bytes at a time, the last eight overlapping those before.
bool same_short(const char *a, const char *b, std::size_t size)
{
    // `memcpy` reads eight bytes from any address, where a cast pointer would need alignment and
    // break the aliasing rules.
    const auto word = [](const char *p) {
        std::uint64_t w;
        std::memcpy(&w, p, sizeof w);
        return w;
    };
    if (size < 8) {
        for (std::size_t i = 0; i < size; ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }
    // For 11 bytes the loop compares bytes 0 to 7 and the return compares 3 to 10. For exactly 8
    // the loop does not run and the return compares them all. Shorter texts must have left above,
    // or `size - 8` would wrap.
    for (std::size_t at = 0; at + 8 < size; at += 8)
        if (word(a + at) != word(b + at))
            return false;
    return word(a + size - 8) == word(b + size - 8);
}

// The labels of both layouts, each once: a line's tag names its label by
// its place here, from 1.
struct LabelTable {
    // The 32 places match the 32 bits of each mask in `of_length`. A further label, or one longer
    // than `label_width`, stops the build, because the table is filled in a constant expression,
    // where an index or shift out of range is an error.
    std::array<std::string_view, 32> names{};
    std::size_t count = 0;
    // Bit i for names[i], by the label's length: a text is compared with
    // the labels of its length alone.
    std::array<std::uint32_t, label_width + 1> of_length{};

    constexpr std::uint8_t number_of(std::string_view label) const
    {
        // Returns the place plus one, so 0 is free to mean that the text is no label. The length
        // test also keeps the index into `of_length` within range, since lines from a capture can
        // hold a text of any length before their colon.
        if (label.empty() || label.size() >= of_length.size())
            return 0;
        // Visits the set bits from the lowest: with bits 2 and 4 set, `countr_zero` gives 2, `bits
        // & (bits - 1)` clears it, and the next round gives 4.
        for (std::uint32_t bits = of_length[label.size()]; bits != 0; bits &= bits - 1) {
            const auto i = static_cast<std::size_t>(std::countr_zero(bits));
            if (names[i][0] != label[0])
                continue;
            // same_short copies bytes into an integer with `memcpy`, which a constant expression
            // cannot do, so the building of the tables takes the plain comparison.
            if (std::is_constant_evaluated() ? names[i] == label
                                             : same_short(names[i].data(), label.data(), label.size()))
                return static_cast<std::uint8_t>(i + 1);
        }
        return 0;
    }
};

// A label that both layouts use is added once and so has one number. A tag therefore tells which
// label a line has, but not which layout the line belongs to.
constexpr LabelTable labels = [] {
    LabelTable table;
    const auto add = [&table](const auto &members) {
        for (const RecordMember &m : members)
            if (!m.shown.label.empty() && table.number_of(m.shown.label) == 0) {
                table.of_length[m.shown.label.size()] |= std::uint32_t{1} << table.count;
                table.names[table.count++] = m.shown.label;
            }
    };
    add(log_record_members);
    add(report_members);
    return table;
}();
// tag_of cuts a line at its first colon and strips blanks on both sides of the label. A label with
// a colon inside or a blank at either end could never match; \xC2 is the first byte of a no-break
// space.
constexpr bool labels_end_at_their_colon()
{
    for (std::size_t i = 0; i < labels.count; ++i) {
        const std::string_view label = labels.names[i];
        if (label.find(':') != std::string_view::npos || label.find('\xC2') != std::string_view::npos ||
            label.starts_with(' ') || label.ends_with(' '))
            return false;
    }
    return true;
}
static_assert(labels_end_at_their_colon(), "a line's label ends at its first colon, and after no blank");

template <const auto &Members, bool Head> constexpr auto lines_of()
{
    std::array<LineShape, line_count<Members>(Head)> lines{};
    std::size_t n = 0;
    // Places may have gaps, as each number is simply searched for. `place` is 8 bits wide and
    // wraps from 255 to 0, which ends the loop even if the array has not been filled.
    for (std::uint8_t place = 1; place != 0 && n < lines.size(); ++place)
        for (const RecordMember &m : Members)
            if (m.shown.place == place && in_part<Members>(m, Head))
                lines[n++] = LineShape{m.shown.label,
                                       m.shown.line,
                                       m.name,
                                       m.min,
                                       m.max,
                                       slot_of<Members>(m.name),
                                       slot_of<Members>(second_member(m.shown.line)),
                                       labels.number_of(m.shown.label)};
    return lines;
}

// The members that a capture gives, in the order of --json.
template <const auto &Members> constexpr auto keys_of()
{
    constexpr std::size_t count = static_cast<std::size_t>(std::count_if(
        Members.begin(), Members.end(), [](const RecordMember &m) { return m.shown.line != Kind::none; }));
    std::array<const char *, count> keys{};
    std::size_t n = 0;
    // The keys are later read as C strings, so each member name must be followed by a null byte,
    // as a string literal is; a view into the middle of a longer text would not do.
    for (const RecordMember &m : Members)
        if (m.shown.line != Kind::none)
            keys[n++] = m.name.data();
    return keys;
}

constexpr auto log_record_head = lines_of<log_record_members, true>();
constexpr auto log_record_tail = lines_of<log_record_members, false>();
constexpr auto log_record_keys = keys_of<log_record_members>();
constexpr auto report_head = lines_of<report_members, true>();
constexpr auto report_tail = lines_of<report_members, false>();
constexpr auto report_keys = keys_of<report_members>();
// The reader sets each member at its place among the flat record's members.
template <std::size_t N, std::size_t M>
constexpr bool same_places(const std::array<const char *, N> &keys, const std::array<CapturedSlot, M> &slots)
{
    if (N != M)
        return false;
    for (std::size_t i = 0; i < N; ++i)
        if (std::string_view(keys[i]) != slots[i].name)
            return false;
    return true;
}
// A member added, dropped or moved in one table but not in the other would send values to the
// wrong slot; this stops the build instead.
static_assert(same_places(log_record_keys, log_record_slots) && same_places(report_keys, report_slots));

// layout_of picks an entry by its position, so the log record must stay first and the report
// second.
constexpr Layout layouts[] = {
    {CaptureLayout::log_record, "log record", log_record_head, log_record_tail, log_record::description.size,
     log_record_keys},
    {CaptureLayout::report, "report", report_head, report_tail, report::description.size, report_keys},
};

constexpr std::string_view no_break_space = "\xC2\xA0";

// Whether a no-break space is at `at` of `text`: its two bytes compared
// alone, without a call.
bool no_break_space_at(std::string_view text, std::size_t at)
{
    // The length test comes first, so a lone \xC2 at the end of the text is no blank and nothing
    // past the end is read.
    return at + 1 < text.size() && text[at] == no_break_space[0] && text[at + 1] == no_break_space[1];
}

// The bytes of one blank, tab or no-break space at the start, or 0.
std::size_t blank_at(std::string_view text)
{
    if (!text.empty() && (text[0] == ' ' || text[0] == '\t'))
        return 1;
    return no_break_space_at(text, 0) ? no_break_space.size() : 0;
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// A "%d" as printf writes it: no sign but '-', no leading zero, no "-0".
std::optional<std::int64_t> decimal_of(std::string_view text, std::int64_t min, std::int64_t max)
{
    const bool negative = !text.empty() && text[0] == '-';
    const std::string_view digits = text.substr(negative ? 1 : 0);
    // Ten digits are enough for any 32-bit number, and they keep the sum below within 64 bits: the
    // largest is 9999999999. The range is checked only afterwards, on the signed value.
    if (digits.empty() || digits.size() > 10 || (digits[0] == '0' && (digits.size() > 1 || negative)))
        return std::nullopt;
    std::int64_t value = 0;
    for (const char c : digits) {
        if (!is_digit(c))
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (negative)
        value = -value;
    if (value < min || value > max)
        return std::nullopt;
    return value;
}

int hex_digit_value(char c, bool upper)
{
    // Only one case of letters is accepted, because printf writes all of a number in the same
    // case: with `upper` set, 'A' gives 10 and 'a' gives -1.
    if (is_digit(c))
        return c - '0';
    const char a = upper ? 'A' : 'a';
    if (c >= a && c <= a + 5)
        return c - a + 10;
    return -1;
}

// A "%x" or "%X" of 32 bits as printf writes it: no leading zero.
std::optional<std::uint32_t> hex_of(std::string_view text, bool upper)
{
    if (text.empty() || text.size() > 8 || (text[0] == '0' && text.size() > 1))
        return std::nullopt;
    // Each digit moves the value up by four bits, so "1f" gives 1, then 16 + 15 = 31. The limit of
    // eight digits means that no bit is shifted out.
    std::uint32_t value = 0;
    for (const char c : text) {
        const int digit = hex_digit_value(c, upper);
        if (digit < 0)
            return std::nullopt;
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return value;
}

template <std::size_t N, std::size_t M> bool is_one_of(std::string_view text, const char (&names)[N][M])
{
    return std::ranges::any_of(names, [text](const char *name) { return text == name; });
}

// The two listings differ in how they join runs, in what they print for no ports and in their
// highest port. An empty text is thus a valid range list, but a fault in a compact one, which must
// say "none".
struct PortListStyle {
    std::string_view separator;
    std::string_view empty_text;
    unsigned last_port;
};
constexpr PortListStyle range_list{", ", "", 64};
constexpr PortListStyle compact_list{",", "none", 512};

// Reads a port list of maximal runs in increasing order, "1-3, 5"; on a
// fault, says where and why.
bool read_ports(std::string_view text, const PortListStyle &style, std::vector<unsigned> &ports,
                std::size_t &fault_at, std::string &fault)
{
    if (text == style.empty_text)
        return true;
    std::size_t at = 0;
    // Starting at -1 lets the first run begin at port 1; from 0 the test for a gap, `first <=
    // previous_end + 1`, would refuse it.
    std::int64_t previous_end = -1;
    while (true) {
        // After a separator at the very end of the text, `at` equals its size and the item is
        // empty. It is then refused as no port, so a list cut off there does not pass as complete.
        std::size_t end = text.find(style.separator, at);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view item = text.substr(at, end - at);
        const std::size_t dash = item.find('-');
        const auto first = decimal_of(item.substr(0, dash), 1, style.last_port);
        const auto last =
            dash == std::string_view::npos ? first : decimal_of(item.substr(dash + 1), 1, style.last_port);
        fault_at = at;
        if (!first || !last || (dash != std::string_view::npos && *last <= *first)) {
            fault = quote(item) + " is not a port or a run of ports (ports 1 to " + std::to_string(style.last_port) +
                    ")";
            return false;
        }
        // Runs must leave a gap, since adjoining ones would have been printed as one. In "1-3, 5"
        // the second run passes because 5 > 3 + 1, and the list gives 1, 2, 3 and 5; "1-3, 4" is
        // refused.
        if (*first <= previous_end + 1) {
            fault = quote(item) + " does not follow the run before it (runs of a port list are apart and increase)";
            return false;
        }
        for (std::int64_t port = *first; port <= *last; ++port)
            ports.push_back(static_cast<unsigned>(port));
        previous_end = *last;
        if (end == text.size())
            return true;
        at = end + style.separator.size();
    }
}

LineRead bad(std::size_t column_byte, std::string message)
{
    return LineRead{LineRead::bad_value, column_byte, std::move(message)};
}

// The seconds of a calendar text (`text`, which parse_ctime_text read as
// `time`), or why the time zone gives none.
std::optional<std::int32_t> seconds_of(std::string_view text, const CalendarTime &time, std::string &why_not,
                                       LocalClock &clock)
{
    const LocalSeconds local = clock.seconds_of(time);
    // Seconds are given only when the clock reports that the time fits once. For any other fit
    // there is no single answer, and `why_not` takes the reason.
    if (local.fit == LocalFit::once)
        return local.seconds;
    why_not = quote(text) + " " + local_fit_text(local.fit);
    return std::nullopt;
}

constexpr std::string_view calendar_form = " is not a calendar time as ctime writes it (Www Mmm dd hh:mm:ss yyyy)";

// Sets a member where there are fields to set (a check of a line has none).
void set(FieldsRead *fields, std::size_t slot, std::int64_t value)
{
    if (fields != nullptr)
        fields->set_number(slot, value);
}

// A text member, written into the room that a text there has already.
void set_text(FieldsRead *fields, std::size_t slot, std::string_view value)
{
    if (fields != nullptr)
        fields->set_text(slot, value);
}

LineRead read_labeled(const LineShape &shape, std::string_view value, std::size_t value_at, FieldsRead *fields,
                      LocalClock *clock)
{
    // Callers count `at` from the start of the value; adding `value_at` makes it a column of the
    // whole line, which is what LineRead reports.
    const auto fault = [&](std::size_t at, const std::string &what) {
        return bad(value_at + at, std::string(shape.label) + ": " + what);
    };
    switch (shape.kind) {
    case Kind::decimal: {
        const auto number = decimal_of(value, shape.min, shape.max);
        if (!number)
            return fault(0, quote(value) + " is not a whole number from " + std::to_string(shape.min) + " to " +
                                std::to_string(shape.max));
        set(fields, shape.slot, *number);
        break;
    }
    case Kind::hex_code: {
        // The last three bytes, "(H)", are cut off before the digits are read: "1f(H)" gives code
        // 31. The error type index is derived from the code at the same time, so the two members
        // agree.
        const std::optional<std::uint32_t> code =
            value.ends_with("(H)") ? hex_of(value.substr(0, value.size() - 3), false) : std::nullopt;
        if (!code)
            return fault(0, quote(value) + " is not a code of 32 bits in hex digits followed by (H)");
        set(fields, shape.slot, *code);
        set(fields, shape.second_slot, log_record::error_type_index(*code));
        break;
    }
    case Kind::syserr_code: {
        // "%#x" writes 0 alone and every other value after 0x.
        const std::optional<std::uint32_t> code =
            value == "0" ? std::optional<std::uint32_t>(0)
            : value.starts_with("0x") && value != "0x0" ? hex_of(value.substr(2), false)
                                                        : std::nullopt;
        if (!code)
            return fault(0, quote(value) + " is not 0 or a code of 32 bits in hex digits after 0x");
        set(fields, shape.slot, *code);
        break;
    }
    case Kind::text:
        set_text(fields, shape.slot, value);
        break;
    case Kind::errtype:
        if (!is_one_of(value, log_record::errtype_names))
            return fault(0, quote(value) + " is not an errtype (CATASTROPHIC, NON-CATASTROPHIC, WARNING, "
                                           "INFORMATIONAL or UNKNOWN)");
        set_text(fields, shape.slot, value);
        break;
    case Kind::exception_type:
        if (!is_one_of(value, report::exception_type_names))
            return fault(0, quote(value) + " is not an exception type (CATASTROPHIC, HARD_ERROR, TRANSIENT, "
                                           "RESETTABLE, RESET_REPLAY_ALL_CFG, DIAG_FAILURE, WARNING or UNKNOWN)");
        set_text(fields, shape.slot, value);
        break;
    case Kind::error_type:
        // The two accepted texts are asked of error_type_text itself, so the check follows any
        // change to what that function gives.
        if (value != report::error_type_text(report::software_error) && value != report::error_type_text(0))
            return fault(0, quote(value) + " is not an error type (SW or HW)");
        set_text(fields, shape.slot, value);
        break;
    case Kind::range_ports:
    case Kind::compact_ports: {
        // Read into the member's room, where there are fields to set; a
        // list that does not read leaves the record unread.
        std::vector<unsigned> checked;
        std::vector<unsigned> &ports = fields != nullptr ? fields->set_ports(shape.slot) : checked;
        std::size_t at = 0;
        std::string why;
        if (!read_ports(value, shape.kind == Kind::range_ports ? range_list : compact_list, ports, at, why))
            return fault(at, why);
        break;
    }
    case Kind::calendar: {
        // The text for a time that could not be shown is a valid line, but neither the seconds nor
        // the UTC text is set from it.
        if (value == unknown_ctime_text)
            break;
        const std::optional<CalendarTime> time = parse_ctime_text(value);
        if (!time)
            return fault(0, quote(value) + std::string(calendar_form));
        if (fields == nullptr)
            break; // a check: the zone's answer does not change whether the line reads
        std::string why_not;
        const std::optional<std::int32_t> seconds = seconds_of(value, *time, why_not, *clock);
        // The line still counts as read, because its text was well formed. The message tells the
        // caller why both time members are missing.
        if (!seconds)
            return LineRead{LineRead::read, value_at, why_not + "; time_sec and time_utc left out"};
        set(fields, shape.slot, *seconds);
        char utc[utc_text_size];
        set_text(fields, shape.second_slot, write_utc_text(*seconds, utc));
        break;
    }
    case Kind::description:
        set_text(fields, shape.slot, value);
        break;
    case Kind::jiffies_line:
    case Kind::usec_line:
    case Kind::none:
    case Kind::along:
        break; // not labeled, or no line of its own
    }
    return LineRead{LineRead::read, 0, {}};
}

// "(%ld usecs %X(H) jiffies)" after the indent (its parenthesis under the
// values as printed; a capture may have changed or dropped the blanks).
LineRead read_jiffies_line(const LineShape &shape, std::string_view line, std::size_t open, FieldsRead *fields)
{
    const std::string_view rest = line.substr(open + 1);
    const std::size_t usecs_end = rest.find(" usecs ");
    const std::size_t jiffies_end = rest.rfind("(H) jiffies)");
    const auto usec = decimal_of(rest.substr(0, usecs_end), int32_min, int32_max);
    // The 7 is the length of " usecs " and the 12 that of "(H) jiffies)". In "1500 usecs 1A2B(H)
    // jiffies)" they are found at 4 and 15, so the digits are the 4 bytes from 11, and 15 + 12 is
    // the whole size of 27. The test against `usecs_end + 7` keeps the length from wrapping below
    // zero.
    const std::optional<std::uint32_t> jiffies =
        usecs_end == std::string_view::npos || jiffies_end == std::string_view::npos || jiffies_end < usecs_end + 7 ||
                jiffies_end + 12 != rest.size()
            ? std::nullopt
            : hex_of(rest.substr(usecs_end + 7, jiffies_end - usecs_end - 7), true);
    // Both numbers must have been read before either is set, so a faulty line changes no field.
    if (usecs_end == std::string_view::npos || !usec || !jiffies)
        return bad(open,
                   quote(line.substr(open)) +
                       " is not the time's microseconds and jiffies: (N usecs HEX(H) jiffies)");
    set(fields, shape.slot, *usec);
    set(fields, shape.second_slot, *jiffies);
    return LineRead{LineRead::read, 0, {}};
}

// ", %ld usec", after what blanks a capture put before it.
LineRead read_usec_line(const LineShape &shape, std::string_view line, std::size_t at, FieldsRead *fields)
{
    const std::string_view rest = line.substr(at);
    // Two bytes of comma and blank and five of " usec" surround the number: ", 250 usec" has 10
    // bytes and leaves 3. The least size of 7 refuses ", usec", where one blank would serve both
    // ends and the length would wrap.
    const auto usec = rest.size() >= 7 && rest.ends_with(" usec")
                          ? decimal_of(rest.substr(2, rest.size() - 7), int32_min, int32_max)
                          : std::nullopt;
    if (!usec)
        return bad(at, quote(rest) + " is not the time's microseconds: , N usec");
    set(fields, shape.slot, *usec);
    return LineRead{LineRead::read, 0, {}};
}

constexpr std::string_view header_label = "Exception Log Record :";

} // namespace

std::size_t leading_blanks(std::string_view text)
{
    // The result counts bytes, not characters, so that it can be used as an index into the line; a
    // no-break space adds two.
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == ' ' || text[at] == '\t')
            ++at;
        else if (no_break_space_at(text, at))
            at += no_break_space.size();
        else
            break;
    }
    return at;
}

LineTag tag_of(std::string_view line)
{
    // A tag returned early keeps its default form, which means that the line has no known label or
    // opening mark. `at` is the position of the mark for a parenthesis or comma, but that of the
    // value for a labeled line.
    LineTag tag;
    // Most lines start at their label.
    const std::size_t at =
        line.empty() || (line[0] != ' ' && line[0] != '\t' && line[0] != no_break_space[0]) ? 0 : leading_blanks(line);
    if (at == line.size())
        return tag;
    if (line[at] == '(' || (line[at] == ',' && at + 1 < line.size() && line[at + 1] == ' ')) {
        tag.form = line[at] == '(' ? LineTag::paren : LineTag::comma;
        tag.at = at;
        return tag;
    }
    // The first colon ends the label; later ones, such as those in a time of day, belong to the
    // value.
    const std::size_t colon = line.find(':', at);
    if (colon == std::string_view::npos)
        return tag;
    // The padding before the colon, from its end: blanks, tabs and
    // no-break spaces, at least one.
    std::size_t end = colon;
    // Going back from the colon strips the padding only, so blanks between the words of a label
    // stay. A no-break space needs two bytes after `at`, or the test could reach before the label.
    while (end > at) {
        if (line[end - 1] == ' ' || line[end - 1] == '\t')
            --end;
        else if (end - at >= 2 && no_break_space_at(line, end - 2))
            end -= 2;
        else
            break;
    }
    // The listing pads its labels, so a word directly followed by a colon, as in "Note: x", is
    // ordinary text and is not looked up.
    if (end == colon)
        return tag;
    const std::uint8_t number = labels.number_of(line.substr(at, end - at));
    if (number == 0)
        return tag;
    tag.form = LineTag::labeled;
    tag.label = number;
    // Skips one blank at most, as further ones are part of the value. In a line "Label : x" the
    // colon is at 6 and the value at 8.
    tag.at = colon + 1 + blank_at(line.substr(colon + 1));
    return tag;
}

void forget_line(FieldsRead &fields, const LineShape &shape)
{
    // For a line that gives a single member, `second_slot` is the slot past the last member, so
    // `forget` is called with that number as well.
    fields.forget(shape.slot);
    fields.forget(shape.second_slot);
}

const Layout &layout_of(CaptureLayout layout) noexcept
{
    return layouts[layout == CaptureLayout::log_record ? 0 : 1];
}

std::string due_line_name(const LineShape &shape)
{
    // The two lines of the time that have no label are named by their form, so that a message can
    // still say which line was due.
    switch (shape.kind) {
    case Kind::jiffies_line:
        return "'(N usecs HEX(H) jiffies)' line";
    case Kind::usec_line:
        return "', N usec' line";
    default:
        return "'" + std::string(shape.label) + "' line";
    }
}

namespace {

LineRead read_line_into(const LineShape &shape, std::string_view line, const LineTag &tag, FieldsRead *fields,
                        LocalClock *clock)
{
    // A tag that does not fit the shape gives a default LineRead before any parsing, and the
    // fields stay as they were.
    if (!carries(shape, tag))
        return {};
    switch (shape.kind) {
    case Kind::jiffies_line:
        return read_jiffies_line(shape, line, tag.at, fields);
    case Kind::usec_line:
        return read_usec_line(shape, line, tag.at, fields);
    default:
        return read_labeled(shape, line.substr(tag.at), tag.at, fields, clock);
    }
}

} // namespace

LineRead read_line(const LineShape &shape, std::string_view line, const LineTag &tag, FieldsRead &fields,
                   LocalClock &clock)
{
    return read_line_into(shape, line, tag, &fields, &clock);
}

// Gives the result that read_line would give for the same line, but sets nothing and never asks
// for the time zone, so it can be used to try a line against several shapes.
LineRead::Result check_line(const LineShape &shape, std::string_view line, const LineTag &tag)
{
    return read_line_into(shape, line, tag, nullptr, nullptr).result;
}

std::optional<std::int32_t> banner_number(std::string_view line)
{
    constexpr std::string_view open = "*** Log# ";
    constexpr std::string_view close = " ***";
    // The size test stops the two marks from sharing a blank: "*** Log# ***" starts and ends
    // rightly but has 12 bytes, fewer than 9 + 4. In "*** Log# 12 ***" the 15 bytes leave 2 for
    // the number.
    if (line.empty() || line[0] != '*' || !line.starts_with(open) || !line.ends_with(close) ||
        line.size() < open.size() + close.size())
        return std::nullopt;
    const auto number = decimal_of(line.substr(open.size(), line.size() - open.size() - close.size()), 0, int32_max);
    if (!number)
        return std::nullopt;
    return static_cast<std::int32_t>(*number);
}

bool is_header(std::string_view line)
{
    return !line.empty() && line[0] == header_label[0] && line.starts_with(header_label);
}

// Reads as much of the stamp as it can: seconds and microseconds are judged apart, so a bad
// calendar text does not lose good microseconds. Each part left out for a fault adds a note with
// its column in the line.
HeaderRead read_header(std::string_view line, LocalClock &clock)
{
    HeaderRead header;
    if (!is_header(line))
        return header;
    header.is_header = true;
    const std::string_view stamp = line.substr(header_label.size());
    if (stamp.empty())
        return header; // a null stamp: the viewer's message follows
    header.stamped = true;
    const auto note = [&](std::size_t at, const std::string &what) {
        header.notes.push_back(HeaderNote{header_label.size() + at, "entry header: " + what});
    };
    // Two blanks and the 24 characters of ctime's text without its newline make 26. The fixed
    // positions below, 2, 24 and 26, rely on this test.
    if (!stamp.starts_with("  ") || stamp.size() < 26) {
        note(0, quote(stamp) + " is not a stamp: two blanks and ctime's text; the stamp left out");
        return header;
    }
    const std::string_view when = stamp.substr(2, 24);
    if (when == unknown_ctime_text) {
        // the plug-in could not show it: no seconds, nothing wrong
    } else if (const std::optional<CalendarTime> time = parse_ctime_text(when); !time) {
        note(2, quote(when) + std::string(calendar_form) + "; the stamp's seconds left out");
    } else {
        std::string why_not;
        header.sec = seconds_of(when, *time, why_not, clock);
        if (!header.sec)
            note(2, why_not + "; the stamp's seconds left out");
    }
    // " (%6d us)", never for 0, which the header leaves out.
    const std::string_view usec_part = stamp.substr(26);
    if (usec_part.empty()) {
        header.usec = 0;
        return header;
    }
    if (usec_part.starts_with(" (") && usec_part.ends_with(" us)")) {
        // The 6 is " (" and " us)" together. From " (   250 us)" this leaves "   250": six
        // characters, three of them blanks, which gives 250. In " (250 us)" the number has only
        // three characters where "%6d" would have written six, so it is refused.
        const std::string_view number = usec_part.substr(2, usec_part.size() - 6);
        const std::size_t blanks = number.find_first_not_of(' ');
        const auto usec =
            blanks == std::string_view::npos ? std::nullopt : decimal_of(number.substr(blanks), int32_min, int32_max);
        // decimal_of reads only the digits that %d writes: "%6d" wrote them
        // after blanks up to 6 characters, and no blank beyond.
        if (usec && *usec != 0 && number.size() == std::max<std::size_t>(6, number.size() - blanks))
            header.usec = static_cast<std::int32_t>(*usec);
    }
    // Also reached for a written 0, which reads as a number but is not kept, since the header
    // would have had no such part.
    if (!header.usec)
        note(26, quote(usec_part) + " is not the stamp's microseconds, (N us); they are left out");
    return header;
}

bool is_record_line(std::string_view line, const LineTag &tag)
{
    // A known label is enough, whatever its value, while a line without one counts only if it
    // reads fully as the last line of a layout.
    return tag.form == LineTag::labeled || is_last_record_line(line, tag);
}

bool is_last_record_line(std::string_view line, const LineTag &tag)
{
    // Tries the last line of both layouts, and its value has to parse too: the right label with a
    // damaged value does not count as the end of a record.
    return std::ranges::any_of(layouts, [line, &tag](const Layout &layout) {
        return check_line(layout.tail.back(), line, tag) == LineRead::read;
    });
}

} // namespace exlog::codec::capture
