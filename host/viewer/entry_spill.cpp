#include "viewer/entry_spill.h"

#include <cstdint>
#include <vector>

namespace exlog::view {

namespace {

// Integers least significant byte first, strings and byte strings after
// their length, an optional member after a byte that says whether it is
// there.
class Writer {
public:
    explicit Writer(std::string &out) : out_(out) {}

    void u64(std::uint64_t v)
    {
        for (int i = 0; i < 8; ++i)
            out_.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    }
    void i32(std::int32_t v) { u64(static_cast<std::uint32_t>(v)); }
    void flag(bool v) { out_.push_back(v ? '\1' : '\0'); }
    void text(std::string_view v)
    {
        u64(v.size());
        out_.append(v);
    }
    template <class Byte> void bytes(const std::vector<Byte> &v)
    {
        u64(v.size());
        out_.append(reinterpret_cast<const char *>(v.data()), v.size());
    }

private:
    std::string &out_;
};

class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}

    std::uint64_t u64()
    {
        const std::string_view b = take(8);
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v |= std::uint64_t{static_cast<unsigned char>(b[i])} << (8 * i);
        return v;
    }
    std::int32_t i32() { return static_cast<std::int32_t>(static_cast<std::uint32_t>(u64())); }
    bool flag() { return take(1)[0] != '\0'; }
    std::string_view text() { return take(size()); }
    template <class Byte> std::vector<Byte> bytes()
    {
        const std::string_view b = take(size());
        return std::vector<Byte>(b.begin(), b.end());
    }
    void finish() const
    {
        if (!in_.empty())
            throw SpillError("an entry's form has bytes after its end");
    }

private:
    std::size_t size()
    {
        const std::uint64_t n = u64();
        if (n > in_.size())
            throw SpillError("an entry's form is cut short");
        return static_cast<std::size_t>(n);
    }
    std::string_view take(std::size_t n)
    {
        if (n > in_.size())
            throw SpillError("an entry's form is cut short");
        const std::string_view b = in_.substr(0, n);
        in_.remove_prefix(n);
        return b;
    }

    std::string_view in_;
};

} // namespace

void append_spilled(const Entry &entry, std::string &out)
{
    Writer w(out);
    w.text(entry.source);
    w.u64(entry.number);
    w.text(entry.place);
    w.text(entry.device);
    w.i32(entry.data_type);
    w.i32(entry.stamp.sec);
    w.i32(entry.stamp.usec);
    w.bytes(entry.bytes);
    w.u64(entry.size);
    w.flag(entry.slot.has_value());
    if (entry.slot)
        w.u64(*entry.slot);
    w.flag(entry.log_number.has_value());
    if (entry.log_number)
        w.i32(*entry.log_number);
    w.text(entry.unreadable);
    w.flag(entry.captured.has_value());
    // CBOR keeps the members in their order, and texts as they are.
    if (entry.captured)
        w.bytes(nlohmann::ordered_json::to_cbor(*entry.captured));
}

Entry read_spilled(std::string_view form)
{
    Reader r(form);
    Entry entry;
    entry.source = r.text();
    entry.number = static_cast<std::size_t>(r.u64());
    entry.place = r.text();
    entry.device = r.text();
    entry.data_type = r.i32();
    entry.stamp.sec = r.i32();
    entry.stamp.usec = r.i32();
    entry.bytes = r.bytes<unsigned char>();
    entry.size = r.u64();
    if (r.flag())
        entry.slot = r.u64();
    if (r.flag())
        entry.log_number = r.i32();
    entry.unreadable = r.text();
    if (r.flag()) {
        const std::vector<std::uint8_t> cbor = r.bytes<std::uint8_t>();
        try {
            entry.captured = nlohmann::ordered_json::from_cbor(cbor);
        } catch (const nlohmann::json::exception &e) {
            throw SpillError(std::string("an entry's captured record does not read: ") + e.what());
        }
    }
    r.finish();
    return entry;
}

} // namespace exlog::view
