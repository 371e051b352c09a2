#include "viewer/entry_shortcut.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <limits>
#include <utility>

#include "viewer/data_types.h"
#include "json/member_name.h"
#include "json/record_from_json.h"

namespace exlog::view {

using nlohmann::json;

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

    // A member's name, without escapes, and the colon after it.
    bool name(std::string_view &name)
    {
        if (!take('"'))
            return false;
        const char *start = at_;
        while (at_ != end_ && plain[static_cast<unsigned char>(*at_)])
            ++at_;
        if (at_ == end_ || *at_ != '"')
            return false;
        name = std::string_view(start, static_cast<std::size_t>(at_ - start));
        ++at_;
        return take(':');
    }

    // A string into `into`, its escapes decoded; \u is left to the
    // general reader, which has the rules of surrogates.
    bool string(std::string &into)
    {
        if (!take('"'))
            return false;
        into.clear();
        for (;;) {
            const char *run = at_;
            while (at_ != end_ && plain[static_cast<unsigned char>(*at_)])
                ++at_;
            into.append(run, static_cast<std::size_t>(at_ - run));
            if (at_ == end_)
                return false;
            if (*at_ == '"') {
                ++at_;
                return true;
            }
            if (*at_ != '\\' || end_ - at_ < 2)
                return false; // a control byte, or one beyond ASCII
            const char c = escaped[static_cast<unsigned char>(at_[1])];
            if (c == '\0')
                return false;
            into += c;
            at_ += 2;
        }
    }

    // An integer's magnitude and sign; a fraction, an exponent or one
    // beyond 64 bits is left.
    bool integer(std::uint64_t &magnitude, bool &negative)
    {
        negative = peek() == '-';
        if (negative)
            ++at_;
        if (at_ == end_ || *at_ < '0' || *at_ > '9')
            return false;
        magnitude = 0;
        if (*at_ == '0') {
            ++at_;
        } else {
            constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
            for (; at_ != end_ && *at_ >= '0' && *at_ <= '9'; ++at_) {
                const auto digit = static_cast<std::uint64_t>(*at_ - '0');
                if (magnitude > (most - digit) / 10)
                    return false;
                magnitude = magnitude * 10 + digit;
            }
        }
        return at_ == end_ || (*at_ != '.' && *at_ != 'e' && *at_ != 'E' && (*at_ < '0' || *at_ > '9'));
    }

    bool word(std::string_view word)
    {
        if (static_cast<std::size_t>(end_ - at_) < word.size() || std::string_view(at_, word.size()) != word)
            return false;
        at_ += word.size();
        return true;
    }

private:
    // Bytes taken as they are inside a string: printable ASCII.
    static constexpr std::array<bool, 256> plain = [] {
        std::array<bool, 256> is{};
        for (int c = 0x20; c < 0x80; ++c)
            is[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
        return is;
    }();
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

// The readers of a record's members, by layout.
template <class Fields> struct FieldReaders;
template <> struct FieldReaders<codec::LogRecordFields> {
    static std::size_t find(std::string_view name) { return codec::log_record_field(name); }
    static void read(codec::LogRecordFields &f, std::size_t i, const json &v) { codec::read_log_record_field(f, i, v); }
};
template <> struct FieldReaders<codec::ReportFields> {
    static std::size_t find(std::string_view name) { return codec::report_field(name); }
    static void read(codec::ReportFields &f, std::size_t i, const json &v) { codec::read_report_field(f, i, v); }
};

} // namespace

EntryShortcut::EntryShortcut(std::string name)
    : name_(std::move(name)), unsigned_(0U), signed_(-1), boolean_(false), text_(std::string()), ports_(json::array()),
      blank_log_record_(codec::blank_log_record())
{
}

// An integer as the JSON parser holds it: unsigned where it is not
// negative, each kind in its own value; null for any other text.
const json *EntryShortcut::read_integer(Text &in)
{
    std::uint64_t magnitude = 0;
    bool negative = false;
    if (!in.integer(magnitude, negative))
        return nullptr;
    if (!negative) {
        unsigned_.get_ref<json::number_unsigned_t &>() = magnitude;
        return &unsigned_;
    }
    constexpr auto least = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1;
    if (magnitude > least)
        return nullptr;
    signed_.get_ref<json::number_integer_t &>() =
        magnitude == least ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
    return &signed_;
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
bool EntryShortcut::read_value(Text &in, const json *&value)
{
    switch (in.peek()) {
    case '"':
        value = &text_;
        return in.string(text_.get_ref<std::string &>());
    case 't':
    case 'f':
        boolean_ = in.peek() == 't';
        value = &boolean_;
        return in.word(boolean_.get<bool>() ? "true" : "false");
    case '[': {
        in.take('[');
        json::array_t &items = ports_.get_ref<json::array_t &>();
        items.clear();
        value = &ports_;
        if (in.take(']'))
            return true;
        do {
            const json *port = read_integer(in);
            if (port == nullptr)
                return false;
            items.push_back(*port);
        } while (in.take(','));
        return in.take(']');
    }
    default:
        value = read_integer(in);
        return value != nullptr;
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
        const json *value = nullptr;
        if (!in.name(name) || !read_value(in, value) || value == &ports_)
            return false;
        if (codec::same_name(name, "sec") && !sec) {
            stamp.sec = codec::json_seconds(*value);
            sec = true;
        } else if (codec::same_name(name, "usec") && !usec) {
            stamp.usec = codec::json_integer<std::int32_t>(*value);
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
    std::uint64_t met = 0; // the fields met, each once
    do {
        std::string_view name;
        if (!in.name(name))
            return false;
        const std::size_t field = FieldReaders<Fields>::find(name);
        if (field >= 64 || (met >> field & 1U) != 0)
            return false;
        met |= std::uint64_t{1} << field;
        const json *value = nullptr;
        if (!read_value(in, value))
            return false;
        FieldReaders<Fields>::read(fields, field, *value);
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
            const json *value = nullptr;
            if (!read_value(in, value) || value == &ports_)
                return 0;
            data_type = data_type_from_json(*value);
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
                const codec::LogRecordBytes encoded = codec::encode(log_record_);
                bytes_.assign(encoded.begin(), encoded.end());
            } else if (data_type == EXCEPTIONLOG_DATA_TYPE_REPORT) {
                report_ = blank_report_;
                if (!read_record(in, report_))
                    return 0;
                const codec::ReportBytes encoded = codec::encode(report_);
                bytes_.assign(encoded.begin(), encoded.end());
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
    entry.source.assign(name_);
    entry.number = number;
    entry.place.assign(name_).append(", entry ").append(std::to_string(number));
    entry.device.clear();
    entry.data_type = data_type;
    entry.stamp = has_stamp ? stamp : record_time(data_type, bytes_);
    entry.bytes.assign(bytes_.begin(),
                       bytes_.begin() + static_cast<std::ptrdiff_t>(std::min(bytes_.size(), held_bytes(data_type))));
    entry.size = bytes_.size();
    entry.slot.reset();
    entry.log_number.reset();
    entry.unreadable.clear();
    entry.captured.reset();
    taken_ = true;
    return in.taken();
}

} // namespace exlog::view
