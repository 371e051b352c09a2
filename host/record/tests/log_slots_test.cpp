// The reader of a whole log's slots that both host programs use: whole
// slots, the bytes after the last of them, whatever the pieces the bytes
// come in.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "record/log_slots.h"

namespace {

using exlog::codec::max_log_bytes;
using exlog::codec::slot_size;
using exlog::codec::SlotReader;

struct SlotRow {
    const char *name;
    std::size_t bytes; // of the log
    std::size_t piece; // the most bytes given to the reader at once
    std::uint64_t slots;
    std::size_t after; // bytes after the last whole slot
};

// Bytes that differ from slot to slot and within one, so that a slot put
// together from the wrong bytes shows.
std::vector<unsigned char> log_bytes(std::size_t n)
{
    std::vector<unsigned char> bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<unsigned char>(i * 7 + i / slot_size);
    return bytes;
}

class SlotReading : public testing::TestWithParam<SlotRow> {};

TEST_P(SlotReading, GivesEachWholeSlotAndCountsTheBytesAfterThem)
{
    const SlotRow &row = GetParam();
    const std::vector<unsigned char> bytes = log_bytes(row.bytes);
    SlotReader reader;
    std::vector<std::vector<unsigned char>> slots;
    for (std::size_t at = 0; at < bytes.size(); at += row.piece) {
        const std::size_t n = std::min(row.piece, bytes.size() - at);
        reader.read(bytes.data() + at, n, [&](const unsigned char *slot) {
            EXPECT_EQ(reader.slots(), slots.size()) << "a slot is counted after it is given";
            slots.emplace_back(slot, slot + slot_size);
        });
    }
    EXPECT_EQ(reader.slots(), row.slots);
    EXPECT_EQ(reader.partial_bytes(), row.after);
    EXPECT_EQ(reader.bytes(), row.bytes);
    EXPECT_EQ(reader.room(), max_log_bytes - row.bytes);
    EXPECT_FALSE(reader.whole());
    ASSERT_EQ(slots.size(), row.slots);
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const auto start = bytes.begin() + static_cast<std::ptrdiff_t>(i * slot_size);
        EXPECT_EQ(slots[i], std::vector<unsigned char>(start, start + static_cast<std::ptrdiff_t>(slot_size)))
            << "slot " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, SlotReading,
                         testing::Values(SlotRow{"empty", 0, 64, 0, 0}, SlotRow{"one_slot", 330, 330, 1, 0},
                                         SlotRow{"one_slot_a_byte_at_a_time", 330, 1, 1, 0},
                                         SlotRow{"whole_slots_in_pieces_of_7", 990, 7, 3, 0},
                                         SlotRow{"whole_slots_in_pieces_of_331", 990, 331, 3, 0},
                                         SlotRow{"whole_slots_at_once", 3300, 65536, 10, 0},
                                         SlotRow{"a_byte_after_a_slot", 331, 330, 1, 1},
                                         SlotRow{"fewer_bytes_than_a_slot", 329, 13, 0, 329},
                                         SlotRow{"a_part_slot_in_pieces_of_97", 3 * 330 + 17, 97, 3, 17},
                                         SlotRow{"a_part_slot_at_once", 1000, 65536, 3, 10},
                                         SlotRow{"a_part_slot_a_byte_at_a_time", 661, 1, 2, 1}),
                         [](const testing::TestParamInfo<SlotRow> &info) { return std::string(info.param.name); });

// take() gathers one slot, which stays until next_slot(); drop_partial()
// and restart() are how a reader passes over a log's rest and begins the next.
TEST(SlotReader, HoldsAWholeSlotUntilItIsCountedAndBeginsAgain)
{
    const std::vector<unsigned char> bytes = log_bytes(2 * slot_size);
    SlotReader reader;
    EXPECT_EQ(reader.take(bytes.data(), 100), 100U);
    EXPECT_EQ(reader.take(bytes.data() + 100, bytes.size() - 100), slot_size - 100) << "no more than a slot";
    EXPECT_TRUE(reader.whole());
    EXPECT_EQ(reader.take(bytes.data() + slot_size, 10), 0U) << "nothing while it is whole";
    EXPECT_EQ(reader.slot()[329], bytes[329]);
    reader.next_slot();
    EXPECT_EQ(reader.take(bytes.data() + slot_size, 10), 10U);
    EXPECT_EQ(reader.slot()[0], bytes[slot_size]);
    reader.drop_partial();
    EXPECT_EQ(reader.slots(), 1U);
    EXPECT_EQ(reader.partial_bytes(), 0U);
    EXPECT_EQ(reader.take(bytes.data(), 5), 5U);
    reader.restart();
    EXPECT_EQ(reader.slots(), 0U);
    EXPECT_EQ(reader.bytes(), 0U);
    EXPECT_EQ(reader.room(), max_log_bytes);
}

} // namespace
