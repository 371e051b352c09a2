#include "viewer/entry_shortcut.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <utility>

#include "viewer/data_types.h"
#include "json/member_name.h"
#include "json/plain_run.h"
#include "json/record_from_json.h"
#include "record/record_fields.h"

namespace exlog::view {

// The entry's text, read a token at a time: each reading is false at
// anything that the shortcut leaves to the general reader.
class EntryShortcut::Text {
public:
    explicit Text(std::string_view text) : begin_(text.data()), at_(text.data()), end_(text.data() + text.size()) {}

    std::size_t taken() const { return static_cast<std::size_t>(at_ - begin_); }

    // The byte after blanks; NUL at the end of the text.
    char peek()
    {
        while (at_ != end_ && (*at_ == ' ' || *at_ == '\t' || *at_ == '\r'))
            ++at_;
        return at_ == end_ ? '\0' : *at_;
    }

    bool take(char c)
    {
        if (peek() != c)
            return false;
        ++at_;
        return true;
    }

    // The member name `known` and the colon after it, if the text has it
    // here as it is; false and nothing taken where it has anything else.
    bool known_name(std::string_view known)
    {
        if (peek() != '"' || static_cast<std::size_t>(end_ - at_) < known.size() + 2 ||
            !same_bytes(at_ + 1, known.data(), known.size()) || at_[known.size() + 1] != '"')
            return false;
        const char *start = at_;
        at_ += known.size() + 2;
        if (take(':'))
            return true;
        at_ = start;
        return false;
    }

    // A member's name, without escapes, and the colon after it.
    bool name(std::string_view &name)
    {
        if (!take('"'))
            return false;
        const char *start = at_;
        at_ = codec::end_of_plain_run(at_, end_);
        if (at_ == end_ || *at_ != '"')
            return false;
        name = std::string_view(start, static_cast<std::size_t>(at_ - start));
        ++at_;
        return take(':');
    }

    // A string, its escapes decoded: the text itself where it has none,
    // else decoded into `decoded`; \u is left to the general reader,
    // which has the rules of surrogates.
    bool string(std::string_view &text, std::string &decoded)
    {
        if (!take('"'))
            return false;
        const char *start = at_;
        at_ = codec::end_of_plain_run(at_, end_);
        if (at_ != end_ && *at_ == '"') {
            text = std::string_view(start, static_cast<std::size_t>(at_ - start));
            ++at_;
            return true;
        }
        decoded.assign(start, static_cast<std::size_t>(at_ - start));
        for (;;) {
            if (at_ == end_)
                return false;
            if (*at_ == '"') {
                ++at_;
                text = decoded;
                return true;
            }
            if (*at_ != '\\' || end_ - at_ < 2)
                return false; // a control byte, or one beyond ASCII
            const char c = escaped[static_cast<unsigned char>(at_[1])];
            if (c == '\0')
                return false;
            decoded += c;
            at_ += 2;
            const char *run = at_;
            at_ = codec::end_of_plain_run(at_, end_);
            decoded.append(run, static_cast<std::size_t>(at_ - run));
        }
    }

    // An integer's magnitude and sign; a fraction, an exponent or one
    // beyond 64 bits is left.
    bool integer(std::uint64_t &magnitude, bool &negative)
    {
        // In locals, which the compiler keeps in registers.
        negative = peek() == '-';
        const char *at = at_ + (negative ? 1 : 0);
        const char *const end = end_;
        if (at == end || !is_digit(*at))
            return false;
        std::uint64_t n = 0;
        if (*at == '0') {
            ++at;
        } else {
            // 19 digits never pass 64 bits; a 20th is checked.
            const char *const nineteen = end - at > 19 ? at + 19 : end;
            for (; at != nineteen && is_digit(*at); ++at)
                n = n * 10 + static_cast<std::uint64_t>(*at - '0');
            if (at != end && is_digit(*at)) {
                constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
                const auto digit = static_cast<std::uint64_t>(*at - '0');
                if (n > (most - digit) / 10)
                    return false;
                n = n * 10 + digit;
                ++at;
            }
        }
        at_ = at;
        magnitude = n;
        return at == end || (*at != '.' && *at != 'e' && *at != 'E' && !is_digit(*at));
    }

    bool word(std::string_view expected)
    {
        if (static_cast<std::size_t>(end_ - at_) < expected.size() ||
            std::string_view(at_, expected.size()) != expected)
            return false;
        at_ += expected.size();
        return true;
    }

private:
    static bool is_digit(char c) { return c >= '0' && c <= '9'; }

    // Whether n bytes at a and at b are the same, compared a word at a
    // time: names are too short for a call of memcmp to pay.
    template <class Word> static Word word_at(const char *at)
    {
        Word bytes;
        std::memcpy(&bytes, at, sizeof bytes);
        return bytes;
    }
    static bool same_bytes(const char *a, const char *b, std::size_t n)
    {
        using W8 = std::uint64_t;
        using W4 = std::uint32_t;
        if (n >= 8) {
            for (std::size_t i = 0; i + 8 <= n; i += 8)
                if (word_at<W8>(a + i) != word_at<W8>(b + i))
                    return false;
            return word_at<W8>(a + n - 8) == word_at<W8>(b + n - 8);
        }
        if (n >= 4)
            return word_at<W4>(a) == word_at<W4>(b) && word_at<W4>(a + n - 4) == word_at<W4>(b + n - 4);
        for (std::size_t i = 0; i < n; ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }

    // What the byte after a backslash stands for; NUL for \u and faults.
    static constexpr std::array<char, 256> escaped = [] {
        std::array<char, 256> is{};
        is['"'] = '"';
        is['\\'] = '\\';
        is['/'] = '/';
        is['b'] = '\b';
        is['f'] = '\f';
        is['n'] = '\n';
        is['r'] = '\r';
        is['t'] = '\t';
        return is;
    }();

    const char *begin_;
    const char *at_;
    const char *end_;
};

namespace {

// The names of a table's fields, in its order, which is the index that the
// readers find for each.
template <const auto &Table> constexpr auto field_names()
{
    std::array<std::string_view, codec::field_count<Table>> names{};
    std::size_t i = 0;
    codec::for_each_field<Table>([&](const auto &row) { names[i++] = row.name; });
    return names;
}

// The readers of a record's members, by layout.
template <class Fields> struct FieldReaders;
template <> struct FieldReaders<codec::LogRecordFields> {
    static constexpr auto names = field_names<codec::log_record_table>();
    static std::size_t find(std::string_view name) { return codec::log_record_field(name); }
    static void read(codec::LogRecordFields &f, std::size_t i, const codec::MemberValue &v)
    {
        codec::read_log_record_field(f, i, v);
    }
};
template <> struct FieldReaders<codec::ReportFields> {
    static constexpr auto names = field_names<codec::report_table>();
    static std::size_t find(std::string_view name) { return codec::report_field(name); }
    static void read(codec::ReportFields &f, std::size_t i, const codec::MemberValue &v)
    {
        codec::read_report_field(f, i, v);
    }
};

// The bytes of the record encoded, as many as the entry holds.
template <class Bytes> void hold(Entry &entry, std::int32_t data_type, const Bytes &encoded)
{
    entry.bytes.assign(encoded.begin(),
                       encoded.begin() + static_cast<std::ptrdiff_t>(std::min(encoded.size(), held_bytes(data_type))));
    entry.size = encoded.size();
}

} // namespace

EntryShortcut::EntryShortcut(std::string name) : name_(std::move(name)), blank_log_record_(codec::blank_log_record()) {}

// An integer as the JSON parser holds it: unsigned where it is not
// negative; false for any other text. Inlined, as read_value is, so that
// the reading's place stays in a register across the record's members.
[[gnu::always_inline]] inline bool EntryShortcut::read_integer(Text &in, codec::MemberValue &value)
{
    std::uint64_t magnitude = 0;
    bool negative = false;
    if (!in.integer(magnitude, negative))
        return false;
    if (!negative) {
        value.kind = codec::MemberValue::Kind::unsigned_integer;
        value.unsigned_integer = magnitude;
        return true;
    }
    constexpr auto least = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1;
    if (magnitude > least)
        return false;
    value.kind = codec::MemberValue::Kind::signed_integer;
    value.signed_integer =
        magnitude == least ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
    return true;
}

std::size_t EntryShortcut::take(std::string_view line, std::size_t number)
{
    try {
        return read(line, number);
    } catch (const std::exception &) {
        return 0; // a value that the readers refuse: the general reader says why
    }
}

// A scalar of a record or a stamp, or an array of integers (ports).
[[gnu::always_inline]] inline bool EntryShortcut::read_value(Text &in, codec::MemberValue &value)
{
    using Kind = codec::MemberValue::Kind;
    switch (in.peek()) {
    case '"':
        value.kind = Kind::text;
        return in.string(value.text, decoded_);
    case 't':
    case 'f':
        value.kind = Kind::boolean;
        value.boolean = in.peek() == 't';
        return in.word(value.boolean ? "true" : "false");
    case '[': {
        in.take('[');
        ports_.clear();
        value.kind = Kind::integers;
        value.items = {};
        if (in.take(']'))
            return true;
        do {
            if (!read_integer(in, ports_.emplace_back()))
                return false;
        } while (in.take(','));
        value.items = ports_;
        return in.take(']');
    }
    default:
        return read_integer(in, value);
    }
}

bool EntryShortcut::read_stamp(Text &in, entry_stamp_t &stamp)
{
    if (!in.take('{'))
        return false;
    bool sec = false;
    bool usec = false;
    do {
        std::string_view name;
        if (!in.name(name) || !read_value(in, value_) || value_.is_array())
            return false;
        if (codec::same_name(name, "sec") && !sec) {
            stamp.sec = codec::member_seconds(value_);
            sec = true;
        } else if (codec::same_name(name, "usec") && !usec) {
            stamp.usec = codec::member_integer<std::int32_t>(value_);
            usec = true;
        } else {
            return false;
        }
    } while (in.take(','));
    return sec && in.take('}');
}

template <class Fields> bool EntryShortcut::read_record(Text &in, Fields &fields)
{
    if (!in.take('{'))
        return false;
    if (in.take('}'))
        return true;
    using Readers = FieldReaders<Fields>;
    std::uint64_t met = 0; // the fields met, each once
    std::size_t next = 0;  // where members come in the table's order, the field of the next
    do {
        std::size_t field = next;
        if (next >= Readers::names.size() || !in.known_name(Readers::names[next])) {
            std::string_view name;
            if (!in.name(name))
                return false;
            field = Readers::find(name);
        }
        next = field + 1;
        if (field >= 64 || (met >> field & 1U) != 0)
            return false;
        met |= std::uint64_t{1} << field;
        if (!read_value(in, value_))
            return false;
        FieldReaders<Fields>::read(fields, field, value_);
    } while (in.take(','));
    return in.take('}');
}

std::size_t EntryShortcut::read(std::string_view line, std::size_t number)
{
    Text in(line);
    if (!in.take('{'))
        return 0;
    bool has_type = false;
    bool has_stamp = false;
    bool has_record = false;
    std::int32_t data_type = 0;
    entry_stamp_t stamp{0, 0};
    do {
        std::string_view name;
        if (!in.name(name))
            return 0;
        if (codec::same_name(name, "data_type") && !has_type) {
            if (!read_value(in, value_) || value_.is_array())
                return 0;
            data_type = data_type_from_member(value_);
            has_type = true;
        } else if (codec::same_name(name, "stamp") && !has_stamp) {
            if (!read_stamp(in, stamp))
                return 0;
            has_stamp = true;
        } else if (codec::same_name(name, "record") && has_type && !has_record) {
            if (data_type == EXCEPTIONLOG_DATA_TYPE_LOG_RECORD) {
                log_record_ = blank_log_record_;
                if (!read_record(in, log_record_))
                    return 0;
            } else if (data_type == EXCEPTIONLOG_DATA_TYPE_REPORT) {
                report_ = blank_report_;
                if (!read_record(in, report_))
                    return 0;
            } else {
                return 0;
            }
            has_record = true;
        } else {
            return 0;
        }
    } while (in.take(','));
    if (!in.take('}') || !has_record)
        return 0;

    // Every member of the entry is written, over the storage of the one
    // before where it is the same entry object.
    Entry &entry = *entry_;
    if (data_type == EXCEPTIONLOG_DATA_TYPE_LOG_RECORD)
        hold(entry, data_type, codec::encode(log_record_));
    else
        hold(entry, data_type, codec::encode(report_));
    entry.source.assign(name_);
    entry.number = number;
    std::array<char, 24> digits{};
    char *digits_end = std::to_chars(digits.data(), digits.data() + digits.size(), number).ptr;
    entry.place.assign(name_).append(", entry ").append(digits.data(), static_cast<std::size_t>(digits_end - digits.data()));
    entry.device.clear();
    entry.data_type = data_type;
    entry.stamp = has_stamp ? stamp : record_time(data_type, entry.bytes);
    entry.slot.reset();
    entry.log_number.reset();
    entry.unreadable.clear();
    entry.captured.reset();
    taken_ = true;
    return in.taken();
}

} // namespace exlog::view
