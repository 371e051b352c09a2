// An entry through its spilled form and back is the same entry, member for
// member, for every kind of entry; a form cut short or with bytes after it
// is refused.
#include "viewer/entry_spill.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture/capture_json.h"
#include "record/record_encoder.h"
#include "viewer/tests/sample_entries.h"

namespace {

using exlog::view::Entry;

// Holds each member of two entries against the other, so that a failure names the one that was
// lost on the way. A member added to Entry has to be added here as well.
void expect_same(const Entry &a, const Entry &b)
{
    EXPECT_EQ(a.source, b.source);
    EXPECT_EQ(a.number, b.number);
    EXPECT_EQ(a.place, b.place);
    EXPECT_EQ(a.device, b.device);
    EXPECT_EQ(a.data_type, b.data_type);
    EXPECT_EQ(a.stamp.sec, b.stamp.sec);
    EXPECT_EQ(a.stamp.usec, b.stamp.usec);
    EXPECT_EQ(a.bytes, b.bytes);
    EXPECT_EQ(a.size, b.size);
    EXPECT_EQ(a.slot, b.slot);
    EXPECT_EQ(a.log_number, b.log_number);
    EXPECT_EQ(a.unreadable, b.unreadable);
    // Ends the function when just one side has captured fields, before either is dereferenced.
    ASSERT_EQ(a.captured.has_value(), b.captured.has_value());
    if (a.captured) { // the members in their order, each of its type
        std::string a_text, b_text;
        exlog::view::append_captured_json(a_text, *a.captured);
        exlog::view::append_captured_json(b_text, *b.captured);
        EXPECT_EQ(a_text, b_text);
        // Compares the dumped text and not the JSON values, because nlohmann's == takes 1 and 1.0
        // as equal, while dump() writes them differently.
        EXPECT_EQ(exlog::view::captured_json(*a.captured).dump(), exlog::view::captured_json(*b.captured).dump());
    }
}

// Gives the same entries in the same order at each call. The first test relies on that: it spills
// the list of one call and compares with that of another.
std::vector<Entry> every_kind()
{
    std::vector<Entry> entries;
    Entry slot;
    slot.source = "ring.bin";
    slot.number = 1;
    slot.place = "ring.bin";
    slot.data_type = 1027;
    // The lowest 32-bit value, written as a difference because 2147483648 on its own does not fit
    // a 32-bit int.
    slot.stamp = {-2147483647 - 1, 999999};
    const auto bytes = exlog::codec::encode(exlog::view::test::log_fields(32, "line one\nline two"));
    slot.bytes.assign(bytes.begin(), bytes.end());
    slot.size = bytes.size();
    slot.slot = 39;
    slot.log_number = -1;
    entries.push_back(slot);

    Entry beyond; // more bytes given than held, of a type without a layout
    beyond.source = "dump.hex";
    beyond.number = 7;
    beyond.place = "dump.hex, entry 7";
    beyond.data_type = -5;
    // Bytes that a form made for text would lose or change: a zero, two with the top bit set, and
    // a newline.
    beyond.bytes = {0, 0xff, 0x80, '\n'};
    // 2^40 needs more than 32 bits, and it differs from the four bytes held, so the size has to be
    // stored for itself and not taken from the length of `bytes`.
    beyond.size = std::uint64_t{1} << 40;
    entries.push_back(beyond);

    Entry unreadable;
    unreadable.source = "a, b.json"; // anything in a name
    unreadable.number = 2;
    unreadable.place = "a, b.json, entry 2";
    unreadable.unreadable = "4:35: entry 2, record.dev_id: 65536 is outside 0 to 65535";
    entries.push_back(unreadable);

    Entry captured;
    captured.source = "capture.txt";
    captured.number = 3;
    captured.place = "capture.txt, entry 3";
    captured.device = "édge-1";
    captured.data_type = 1028;
    exlog::view::CapturedEntry report;
    report.source = "capture.txt";
    report.number = 3;
    report.has_device = true;
    report.device = "édge-1";
    report.data_type = 1028;
    report.partial = true;
    report.line = std::uint64_t{1} << 40;
    report.record = exlog::codec::captured_record_from_json(
        exlog::codec::CaptureLayout::report,
        nlohmann::json::parse(R"({"uuid":-1,"dev_id":65535,"description":"a\u0000b ü","port_bit_map":[1,512],)"
                              R"("time_sec":-1,"inband_port_bit_map":[]})"));
    captured.captured = report;
    // Stores a copy, so that the same variable can be changed below for the next entry.
    entries.push_back(captured);

    // A log record read back from JSON that gave error_type_index as 1.0,
    // under a stamp without its seconds, with a catalogue's name.
    captured.data_type = 1027;
    // The entry around this log keeps number 3 and the device of the report before it, while the
    // log has number 4 and is given no device. The form has to keep the two levels apart and not
    // fill one from the other.
    exlog::view::CapturedEntry log;
    log.source = "capture.txt";
    log.number = 4;
    log.data_type = 1027;
    log.has_stamp = true;
    log.stamp_usec = 7;
    log.log = 12;
    log.line = 9;
    log.has_catalogue = true;
    log.catalogue = "sample";
    log.record = exlog::codec::captured_record_from_json(
        exlog::codec::CaptureLayout::log_record,
        nlohmann::json::parse(R"({"dev_err_code":65827,"error_type_index":1.0,"ports_affected":[64],)"
                              R"("errtype_text":"WARNING","jiffies":4294967295})"));
    captured.captured = log;
    entries.push_back(captured);

    entries.emplace_back(); // all members empty
    return entries;
}

TEST(EntrySpill, EveryKindOfEntryReadsBackTheSame)
{
    std::string forms;
    std::vector<std::size_t> ends;
    for (const Entry &entry : every_kind()) {
        // Adds to the end of the string. The forms thus lie one behind the other with nothing
        // between them, and `ends` alone tells where each stops.
        exlog::view::append_spilled(entry, forms);
        ends.push_back(forms.size());
    }
    std::size_t start = 0;
    for (std::size_t i = 0; i < ends.size(); ++i) {
        SCOPED_TRACE(i);
        // Form i runs from the end of form i - 1, or from 0 for the first, up to ends[i].
        // read_spilled has to get exactly these bytes, since it refuses a form with more behind
        // it.
        expect_same(every_kind()[i],
                    exlog::view::read_spilled(std::string_view(forms).substr(start, ends[i] - start)));
        start = ends[i];
    }
}

TEST(EntrySpill, AFormCutShortOrTooLongIsRefused)
{
    for (const Entry &entry : every_kind()) {
        std::string form;
        exlog::view::append_spilled(entry, form);
        // Nothing at all, one byte, half, and all but the last byte. These are true cuts as long
        // as each form is longer than one byte, the form of the empty entry included: with a form
        // of one byte, the second cut would be the whole.
        for (std::size_t cut : {std::size_t{0}, std::size_t{1}, form.size() / 2, form.size() - 1})
            EXPECT_THROW(exlog::view::read_spilled(std::string_view(form).substr(0, cut)), exlog::view::SpillError)
                << cut << " of " << form.size();
        // One more byte is refused even when it is zero, so it cannot pass for padding.
        EXPECT_THROW(exlog::view::read_spilled(form + '\0'), exlog::view::SpillError);
    }
}

} // namespace
