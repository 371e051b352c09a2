// The shell stand-in's log files: a raw file's size in whole slots, said
// in words that fit its numbers, and the bound of the logger's answer.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/log_files.h"

namespace exlog::shell {
namespace {

struct RawSize {
    std::uintmax_t bytes;
    const char *message; // after the file's name; nullptr: read
};

void PrintTo(const RawSize &row, std::ostream *os)
{
    *os << row.bytes << " bytes";
}

class RawLogSize : public testing::TestWithParam<RawSize> {};

TEST_P(RawLogSize, IsWholeSlotsWithinTheBound)
{
    const std::string path = testing::TempDir() + "raw_log_" + std::to_string(GetParam().bytes) + ".raw";
    std::ofstream(path, std::ios::binary).close();
    std::filesystem::resize_file(path, GetParam().bytes); // sparse: no time spent writing it
    try {
        const std::vector<unsigned char> slots = slots_from_raw_file(path);
        EXPECT_EQ(GetParam().message, nullptr) << "read";
        EXPECT_EQ(slots.size(), GetParam().bytes);
    } catch (const InputError &e) {
        ASSERT_NE(GetParam().message, nullptr) << e.what();
        EXPECT_EQ(e.what(), path + ": " + GetParam().message);
    }
    std::filesystem::remove(path);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, RawLogSize,
    testing::Values(RawSize{0, nullptr}, RawSize{330, nullptr}, RawSize{3300, nullptr},
                    RawSize{1, "1 byte is not a whole number of 330-byte slots (0 slots and 1 byte more)"},
                    RawSize{331, "331 bytes are not a whole number of 330-byte slots (1 slot and 1 byte more)"},
                    RawSize{662, "662 bytes are not a whole number of 330-byte slots (2 slots and 2 bytes more)"},
                    // Beyond the 16 MiB that bounded a log before it was read as it comes.
                    RawSize{(std::uintmax_t{16} << 20) / 330 * 330 + 330, nullptr},
                    RawSize{std::uintmax_t{16} << 20, "16777216 bytes are not a whole number of 330-byte slots "
                                                      "(50840 slots and 16 bytes more)"},
                    // The most slots that the logger's answer carries, and past them: refused unread.
                    RawSize{max_log_bytes + 1, "4294967161 bytes is more than a log can be (at most 4294967160)"},
                    RawSize{max_log_bytes + 330, "4294967490 bytes is more than a log can be (at most 4294967160)"}));

// A JSON log is bound by its slots, not by its text: text larger than the
// 16 MiB that bounded a log before is read.
TEST(JsonLogFile, IsBoundByItsSlotsNotItsText)
{
    const std::string path = testing::TempDir() + "large_log.json";
    std::ofstream(path, std::ios::binary) << "[" << std::string((std::size_t{16} << 20) + 1, ' ') << "{}, {\"in_use\": 0}]";
    const std::vector<unsigned char> slots = slots_from_json_file(path);
    ASSERT_EQ(slots.size(), 660U);
    EXPECT_EQ(slots[160], 1);
    EXPECT_EQ(slots[330 + 160], 0);
    std::filesystem::remove(path);
}

// The show command shows a slot only when its in_use is 1: every other
// value but 0 (free) is named, with the slot counted from 0 as in the
// JSON reader's messages.
TEST(SlotsNotShown, AreThoseWhoseInUseIsNeitherZeroNorOne)
{
    const unsigned char in_use[] = {0, 1, 2, 255, 1, 128, 0};
    std::vector<unsigned char> slots(std::size(in_use) * 330, 0xFF);
    for (std::size_t i = 0; i < std::size(in_use); ++i)
        slots[i * 330 + 160] = in_use[i];
    const std::string rest = "; the show command shows a slot only when its in_use is 1, so it is not shown";
    EXPECT_EQ(slots_not_shown("log.json", slots),
              (std::vector<std::string>{"log.json: slot 2: in_use is 2" + rest, "log.json: slot 3: in_use is 255" + rest,
                                        "log.json: slot 5: in_use is 128" + rest}));
    EXPECT_TRUE(slots_not_shown("log.json", {}).empty());
}

} // namespace
} // namespace exlog::shell
