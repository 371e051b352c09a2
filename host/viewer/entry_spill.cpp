/*
 * Turns an Entry into a flat run of bytes and back again. append_spilled drives a Writer over the
 * output string and read_spilled a Reader over the form; each hands a console capture's entry to a
 * helper of its own. The bytes carry no names or tags, so the reads must follow the writes in the
 * same order and widths: a member added on one side alone shifts all that comes after it. The
 * Reader checks lengths against what is left before it takes bytes.
 */
#include "viewer/entry_spill.h"

#include <bit>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace exlog::view {

namespace {

// Integers least significant byte first, strings and byte strings after
// their length, an optional member after a byte that says whether it is
// there.
class Writer {
public:
    explicit Writer(std::string &out) : out_(out) {}

    // Shifts instead of copying memory, so the order does not depend on the machine: 0x0102
    // becomes 02 01 and six zero bytes.
    void u64(std::uint64_t v)
    {
        for (int i = 0; i < 8; ++i)
            out_.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    }
    // The step through uint32_t keeps the sign from spreading: -1 is stored as four ff bytes and
    // four zero bytes, and Reader::i32 narrows it back to -1.
    void i32(std::int32_t v) { u64(static_cast<std::uint32_t>(v)); }
    void flag(bool v) { out_.push_back(v ? '\1' : '\0'); }
    void text(std::string_view v)
    {
        u64(v.size());
        out_.append(v);
    }
    // Byte must be one byte wide, since the item count also serves as the length in bytes.
    template <class Byte> void bytes(const std::vector<Byte> &v)
    {
        u64(v.size());
        out_.append(reinterpret_cast<const char *>(v.data()), v.size());
    }

private:
    std::string &out_;
};

// Consumes in_ from the front. What text() returns still points into the form, so it has to be
// copied before the form goes away.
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
    // The argument is evaluated first, so the length is consumed before the bytes that it counts.
    std::string_view text() { return take(size()); }
    template <class Byte> std::vector<Byte> bytes()
    {
        const std::string_view b = take(size());
        return std::vector<Byte>(b.begin(), b.end());
    }
    // A count of items of at least `bytes` bytes each, no more than are left.
    std::uint64_t count(std::size_t bytes)
    {
        const std::uint64_t n = u64();
        // Divides because n * bytes could wrap round. With 20 bytes left and items of 8, a count
        // of 2 passes and 3 throws, before the caller has stored an item.
        if (n > in_.size() / bytes)
            throw SpillError("an entry's form is cut short");
        return n;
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
        // Compared at 64 bits before the cast, so that a huge length cannot be cut down to one
        // that fits.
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

// A capture's entry member by member; its record's members given, each
// by its kind.
void append_captured(Writer &w, const CapturedEntry &c)
{
    w.text(c.source);
    w.u64(c.number);
    w.flag(c.has_device);
    w.text(c.device);
    w.i32(c.data_type);
    w.flag(c.has_stamp);
    // read_captured lists these three in the same order; an absent one costs its flag byte alone.
    for (const std::optional<std::int32_t> &part : {c.stamp_sec, c.stamp_usec, c.log}) {
        w.flag(part.has_value());
        if (part)
            w.i32(*part);
    }
    w.u64(c.line);
    w.flag(c.partial);
    w.flag(c.has_catalogue);
    w.text(c.catalogue);
    const codec::CapturedFields &fields = c.record;
    // The layout goes first because the reader needs it to know which slots there are and of what
    // kind.
    w.flag(fields.layout() == codec::CaptureLayout::report);
    // One bit for each slot, the lowest for slot 0: slots 0 and 2 given make 5. The values follow
    // in slot order without their numbers, so these bits alone tell the reader whose value comes
    // next.
    w.u64(fields.given());
    const std::span<const codec::CapturedSlot> slots = fields.slots();
    for (std::size_t slot = 0; slot < slots.size(); ++slot) {
        if (!fields.has(slot))
            continue;
        switch (slots[slot].kind) {
        case codec::CapturedKind::integer:
        case codec::CapturedKind::code:
            // The flag says how to read the next 64 bits. A float goes as its bit pattern, which
            // brings back the same double without rounding.
            w.flag(fields.is_float(slot));
            w.u64(fields.is_float(slot) ? std::bit_cast<std::uint64_t>(fields.float_number(slot))
                                        : static_cast<std::uint64_t>(fields.number(slot)));
            break;
        case codec::CapturedKind::text:
            w.text(fields.text(slot));
            break;
        case codec::CapturedKind::ports:
            w.u64(fields.ports(slot).size());
            for (const unsigned port : fields.ports(slot))
                w.u64(port);
            break;
        }
    }
}

CapturedEntry read_captured(Reader &r)
{
    CapturedEntry c;
    c.source = r.text();
    c.number = static_cast<std::size_t>(r.u64());
    c.has_device = r.flag();
    c.device = r.text();
    c.data_type = r.i32();
    c.has_stamp = r.flag();
    for (std::optional<std::int32_t> *part : {&c.stamp_sec, &c.stamp_usec, &c.log})
        if (r.flag())
            *part = r.i32();
    c.line = r.u64();
    c.partial = r.flag();
    c.has_catalogue = r.flag();
    c.catalogue = r.text();
    codec::CapturedFields &fields = c.record;
    // The reset must come before slots() is asked for, as the layout decides what slots() gives.
    fields.reset(r.flag() ? codec::CaptureLayout::report : codec::CaptureLayout::log_record);
    const std::uint64_t given = r.u64();
    const std::span<const codec::CapturedSlot> slots = fields.slots();
    // A shift by 64 would be undefined, hence the size test before it; with 64 slots each bit has
    // its slot anyway. With 10 slots, 1023 is the largest mask accepted and 1024 throws.
    if (slots.size() < 64 && given >> slots.size() != 0)
        throw SpillError("an entry's captured record has members beyond its layout's");
    for (std::size_t slot = 0; slot < slots.size(); ++slot) {
        if ((given >> slot & 1) == 0)
            continue;
        switch (slots[slot].kind) {
        case codec::CapturedKind::integer:
        case codec::CapturedKind::code:
            if (r.flag())
                fields.set_float(slot, std::bit_cast<double>(r.u64()));
            else
                fields.set_number(slot, static_cast<std::int64_t>(r.u64()));
            break;
        case codec::CapturedKind::text:
            fields.set_text(slot, r.text());
            break;
        case codec::CapturedKind::ports: {
            std::vector<unsigned> &ports = fields.set_ports(slot);
            // Each port was written as a u64, so 8 bytes is the item size to check the count
            // against.
            for (std::uint64_t n = r.count(8); n != 0; --n)
                ports.push_back(static_cast<unsigned>(r.u64()));
            break;
        }
        }
    }
    return c;
}

} // namespace

// Adds to what `out` already holds and writes no total length, so a caller that puts several forms
// into one string must keep where each ends: read_spilled wants exactly one.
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
    if (entry.captured)
        append_captured(w, *entry.captured);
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
    if (r.flag())
        entry.captured = read_captured(r);
    // Bytes left over mean that the reads and writes went out of step, or that the form was cut at
    // the wrong place.
    r.finish();
    return entry;
}

} // namespace exlog::view
