#include "viewer/captured_entry.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <concepts>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "json/plain_run.h"
#include "text/utc_text.h"
#include "viewer/json_builder.h"
#include "viewer/json_text_writer.h"

namespace exlog::view {

namespace {

// A member's name, and what --json writes for it after a member before it
// in its object: ,"name": (plain ASCII, as the member lists give them).
class MemberKey {
public:
    constexpr MemberKey() = default;
    constexpr explicit MemberKey(std::string_view name) : size_(name.size() + 4)
    {
        if (size_ > copied)
            throw std::length_error("a member name too long for a MemberKey");
        text_[0] = ',';
        text_[1] = '"';
        name.copy(text_.data() + 2, name.size());
        text_[name.size() + 2] = '"';
        text_[name.size() + 3] = ':';
    }
    constexpr std::string_view name() const { return {text_.data() + 2, size_ - 4}; }
    constexpr std::string_view after_one() const { return {text_.data(), size_}; }
    constexpr std::string_view first() const { return {text_.data() + 1, size_ - 1}; }

    // Every key's text fits in this many bytes, which may be copied from
    // either start at once: a copy of a fixed size is a few moves.
    static constexpr std::size_t copied = 31;

private:
    std::array<char, copied + 1> text_{};
    std::size_t size_ = 0;
};

template <std::size_t N> constexpr auto keys_of(const std::array<codec::CapturedSlot, N> &slots)
{
    std::array<MemberKey, N> keys{};
    for (std::size_t i = 0; i < N; ++i)
        keys[i] = MemberKey(slots[i].name);
    return keys;
}
constexpr auto log_record_keys = keys_of(codec::log_record_slots);
constexpr auto report_keys = keys_of(codec::report_slots);

std::span<const MemberKey> keys_of(codec::CaptureLayout layout)
{
    return layout == codec::CaptureLayout::log_record ? std::span<const MemberKey>(log_record_keys)
                                                      : std::span<const MemberKey>(report_keys);
}

constexpr MemberKey source_key("source"), entry_key("entry"), device_key("device"), data_type_key("data_type"),
    stamp_key("stamp"), sec_key("sec"), usec_key("usec"), utc_key("utc"), log_key("log"), line_key("line"),
    partial_key("partial"), catalogue_key("catalogue"), record_key("record");

// The members in their order, to a sink below.
template <class Sink> void captured_members(Sink &r, const CapturedEntry &entry)
{
    r.open();
    r.member(source_key, std::string_view(entry.source));
    r.member(entry_key, entry.number);
    if (entry.has_device)
        r.member(device_key, std::string_view(entry.device));
    r.member(data_type_key, entry.data_type);
    if (entry.has_stamp) {
        r.open(stamp_key);
        if (entry.stamp_sec)
            r.member(sec_key, *entry.stamp_sec);
        if (entry.stamp_usec)
            r.member(usec_key, *entry.stamp_usec);
        if (entry.stamp_sec) {
            char utc[codec::utc_text_size];
            r.member(utc_key, codec::write_utc_text(*entry.stamp_sec, utc));
        }
        r.close();
    }
    if (entry.log)
        r.member(log_key, *entry.log);
    r.member(line_key, entry.line);
    if (entry.partial)
        r.member(partial_key, true);
    if (entry.has_catalogue)
        r.member(catalogue_key, std::string_view(entry.catalogue));
    r.record(record_key, entry.record);
    r.close();
}

// The members as --json text: names as constants, numbers by to_chars,
// texts by append_json_string (a plain text, which it writes as it is,
// straight). The text is written into room made at the buffer's end ahead
// of it, and the buffer cut to what was written at the end.
class TextSink {
public:
    explicit TextSink(std::string &out) : out_(out), end_(out.size()) {}

    void open()
    {
        put('{');
        first_ = true;
    }
    void open(const MemberKey &key)
    {
        name(key);
        open();
    }
    void close()
    {
        put('}');
        first_ = false;
    }
    void member(const MemberKey &key, std::string_view text)
    {
        name(key);
        string(text);
    }
    template <std::integral Number> void member(const MemberKey &key, Number value)
    {
        name(key);
        number(value);
    }
    void member(const MemberKey &key, bool value)
    {
        name(key);
        put(value ? std::string_view("true") : std::string_view("false"));
    }
    // A number with a fraction part, as dump writes it.
    void member(const MemberKey &key, double value)
    {
        name(key);
        put(nlohmann::ordered_json(value).dump());
    }
    void member(const MemberKey &key, const std::vector<unsigned> &ports)
    {
        name(key);
        put('[');
        for (std::size_t i = 0; i < ports.size(); ++i) {
            if (i != 0)
                put(',');
            number(ports[i]);
        }
        put(']');
    }
    void record(const MemberKey &key, const codec::CapturedFields &fields)
    {
        open(key);
        const std::span<const MemberKey> keys = keys_of(fields.layout());
        codec::for_each_given(fields, [&](std::size_t slot, const auto &value) { member(keys[slot], value); });
        close();
    }

    // The buffer cut to what was written.
    void finish() { out_.resize(end_); }

private:
    // `bytes` of room from the end of what was written.
    char *room(std::size_t bytes)
    {
        if (out_.size() - end_ < bytes)
            out_.resize(std::max(2 * out_.size(), end_ + bytes + 1024));
        return out_.data() + end_;
    }
    void put(char c)
    {
        *room(1) = c;
        ++end_;
    }
    void put(std::string_view text)
    {
        std::memcpy(room(text.size()), text.data(), text.size());
        end_ += text.size();
    }
    void name(const MemberKey &key)
    {
        const std::string_view text = first_ ? key.first() : key.after_one();
        std::memcpy(room(MemberKey::copied), text.data(), MemberKey::copied);
        end_ += text.size();
        first_ = false;
    }
    template <std::integral Number> void number(Number value)
    {
        constexpr std::size_t most = 24;
        char *at = room(most);
        end_ = static_cast<std::size_t>(std::to_chars(at, at + most, value).ptr - out_.data());
    }
    void string(std::string_view text)
    {
        if (codec::end_of_plain_run(text.data(), text.data() + text.size()) != text.data() + text.size()) {
            out_.resize(end_);
            append_json_string(out_, text);
            end_ = out_.size();
            return;
        }
        char *at = room(text.size() + 2);
        *at = '"';
        std::memcpy(at + 1, text.data(), text.size());
        at[text.size() + 1] = '"';
        end_ += text.size() + 2;
    }

    std::string &out_;
    std::size_t end_; // the end of what was written
    bool first_ = true;
};

// The members as a JSON value, through JsonBuilder.
// NOLINTNEXTLINE(bugprone-exception-escape): an empty json member is made without allocating
class ValueSink {
public:
    void open() { builder_.open(); }
    void open(const MemberKey &key) { builder_.open(key.name()); }
    void close() { builder_.close(); }
    template <class Value> void member(const MemberKey &key, const Value &value) { builder_.member(key.name(), value); }
    void record(const MemberKey &key, const codec::CapturedFields &fields)
    {
        builder_.member(key.name(), codec::captured_fields_json(fields));
    }
    nlohmann::ordered_json take() { return builder_.take(); }

private:
    JsonBuilder builder_;
};

} // namespace

void append_captured_json(std::string &out, const CapturedEntry &entry)
{
    TextSink text(out);
    captured_members(text, entry);
    text.finish();
}

nlohmann::ordered_json captured_json(const CapturedEntry &entry)
{
    ValueSink value;
    captured_members(value, entry);
    return value.take();
}

} // namespace exlog::view
