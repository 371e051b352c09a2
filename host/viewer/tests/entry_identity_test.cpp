// What --new-since takes for the same record: the bytes that hold a
// record's fields but its in_use, of the same device; a capture's record
// by its members in any order; nothing for a skipped entry. And the hash
// that holds it: every byte and every boundary between the strings counts.
#include "viewer/entry_identity.h"

#include <string>

#include <gtest/gtest.h>

#include "capture/capture_json.h"
#include "exception_log_record_layout.h"
#include "record/record_encoder.h"
#include "viewer/carried_fields.h"
#include "viewer/tests/sample_entries.h"

namespace {

using exlog::view::Entry;
using exlog::view::identity_of;
using exlog::view::IdentityHash;

Entry log_entry(std::uint16_t dev_id, const std::string &description = "link down")
{
    Entry entry;
    entry.source = "log.bin";
    entry.place = "log.bin";
    entry.data_type = 1027;
    // Encoded from sample fields, so that another dev_id or description reaches the bytes, which
    // are what identity_of() goes by for such an entry.
    const auto bytes = exlog::codec::encode(exlog::view::test::log_fields(dev_id, description));
    entry.bytes.assign(bytes.begin(), bytes.end());
    entry.size = bytes.size();
    return entry;
}

Entry captured_entry(const char *record, const std::string &device = "edge-1")
{
    Entry entry;
    entry.device = device;
    entry.data_type = 1027;
    // A capture's entry gets no bytes here: its record is in captured alone. The device is set in
    // the entry as well as in the JSON.
    entry.captured = exlog::view::test::captured_of(
        nlohmann::ordered_json{{"device", device}, {"record", nlohmann::ordered_json::parse(record)}});
    return entry;
}

TEST(EntryIdentity, TheSameRecordWhereverItIsRead)
{
    const Entry base = log_entry(32);
    Entry elsewhere = base; // another file, place, stamp and slot
    elsewhere.source = elsewhere.place = "later.bin";
    elsewhere.stamp = {5, 6};
    elsewhere.slot = 3;
    elsewhere.log_number = 3;
    EXPECT_EQ(identity_of(base), identity_of(elsewhere));

    Entry freed = base; // a slot's in_use is no part of its record
    freed.bytes[exlog::log_record::in_use.offset] = 0;
    EXPECT_EQ(identity_of(base), identity_of(freed));

    Entry padded = base; // nor the bytes after its fields
    // Flipping a bit changes the byte whatever it holds, which setting a fixed value might not.
    padded.bytes.back() ^= 1;
    EXPECT_EQ(identity_of(base), identity_of(padded));

    EXPECT_EQ(identity_of(captured_entry(R"({"dev_id":32,"uuid":7})")),
              identity_of(captured_entry(R"({"uuid":7,"dev_id":32})")));
}

TEST(EntryIdentity, AnotherRecordOrDevice)
{
    const Entry base = log_entry(32);
    EXPECT_NE(identity_of(base), identity_of(log_entry(33)));
    EXPECT_NE(identity_of(base), identity_of(log_entry(32, "link up")));
    Entry named = base;
    named.device = "edge-1";
    EXPECT_NE(identity_of(base), identity_of(named));
    // The bytes stay those of base, and only the type they are read as differs.
    Entry as_other_type = base;
    as_other_type.data_type = 5;
    EXPECT_NE(identity_of(base), identity_of(as_other_type));

    const auto captured = identity_of(captured_entry(R"({"dev_id":32,"uuid":7})"));
    EXPECT_NE(captured, identity_of(captured_entry(R"({"dev_id":32,"uuid":8})")));
    EXPECT_NE(captured, identity_of(captured_entry(R"({"dev_id":32,"uuid":7})", "core-2")));
    // A member left out counts too: without its uuid it is another record.
    EXPECT_NE(captured, identity_of(captured_entry(R"({"dev_id":32})")));
}

TEST(EntryIdentity, ARecordWithBytesAsACaptureCarriesIt)
{
    const Entry logged = log_entry(32);
    // No device, as log_entry() sets none: with the default "edge-1" the identities below would
    // differ for that reason alone. The "{}" gives way to the logged record's own members.
    Entry captured = captured_entry("{}", "");
    captured.captured->record = exlog::codec::captured_record_from_json(
        exlog::codec::CaptureLayout::log_record, nlohmann::json(exlog::view::carried_log_record(logged.bytes.data())));
    EXPECT_EQ(exlog::view::carried_identity_of(logged), identity_of(captured));
    EXPECT_EQ(exlog::view::carried_identity_of(captured), identity_of(captured));
    // For a record with bytes, a result of identity_of() must therefore not be set against a
    // capture's: the same record would count as two. carried_identity_of() is the one to compare.
    EXPECT_NE(identity_of(logged), identity_of(captured)); // bytes are compared as bytes
    EXPECT_NE(exlog::view::carried_identity_of(log_entry(32, "link up")), identity_of(captured));

    Entry unknown = logged;
    unknown.data_type = 5;
    EXPECT_FALSE(exlog::view::carried_identity_of(unknown));
}

TEST(EntryIdentity, NoneForASkippedEntry)
{
    Entry unreadable;
    unreadable.unreadable = "3:5: entry 1, record.dev_id: 65536 is outside 0 to 65535";
    EXPECT_FALSE(identity_of(unreadable));
    Entry cut = log_entry(32);
    // Only the bytes are cut, while size keeps the whole length. Too few bytes for the fields give
    // no identity, rather than one made from the part that is there.
    cut.bytes.resize(100);
    EXPECT_FALSE(identity_of(cut));
}

TEST(IdentityHash, EveryByteAndBoundaryCounts)
{
    const auto of = [](std::initializer_list<std::string_view> parts) {
        IdentityHash hash;
        for (std::string_view part : parts)
            hash.add(part);
        return hash.result();
    };
    EXPECT_EQ(of({"ab", "c"}), of({"ab", "c"}));
    // Both sides hold the characters abc, so a hash of the joined text could not tell them apart.
    // In the same way an empty part counts by itself, below.
    EXPECT_NE(of({"ab", "c"}), of({"a", "bc"}));
    EXPECT_NE(of({"abc"}), of({"abc", ""}));
    // The length is given because a view made from the literal "\0" alone would stop at the zero
    // byte and be empty, the same as the other side.
    EXPECT_NE(of({std::string_view("\0", 1)}), of({""}));
    std::string long_text(100, 'x');
    const auto whole = of({long_text});
    for (std::size_t i = 0; i < long_text.size(); ++i) {
        std::string changed = long_text;
        changed[i] = 'y';
        EXPECT_NE(of({changed}), whole) << i;
    }
    // The same on every machine, whatever its byte order and word size.
    const exlog::view::EntryIdentity fixed = of({"exception log"});
    // The comparisons above only set results of the same build against each other. Fixed numbers
    // for both halves also catch a change to the hash that keeps all of those true.
    EXPECT_EQ(fixed.high, 701702049179050726u);
    EXPECT_EQ(fixed.low, 5066422712647644772u);
}

} // namespace
