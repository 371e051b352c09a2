// The two port lists: the exported 64-port range list ("1, 3-4") and the
// 512-port list of the exception report ("1-3,5", "none").
#include <array>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exception_report_layout.h"
#include "exceptionlog.h"
#include "port_lists.h"
#include "record/record_encoder.h"

namespace {

// A character that occurs in none of the lists, which are made of digits, commas, hyphens, blanks
// and the word "none". Any byte written past the terminator therefore shows.
constexpr char canary = '#';

// Checks that buf holds `text` of `length` characters and that every byte
// after its terminator still holds the canary.
void expect_list(const char *buf, std::size_t buf_size, std::size_t length, const std::string &text)
{
    // The terminator needs a place of its own, so the length has to be below the size. A failed
    // assertion leaves this helper alone, not the test that called it.
    ASSERT_LT(length, buf_size);
    EXPECT_EQ(std::string(buf), text);
    EXPECT_EQ(length, text.size());
    EXPECT_EQ(std::strlen(buf), length);
    for (std::size_t i = length + 1; i < buf_size; ++i)
        ASSERT_EQ(buf[i], canary) << "byte " << i << " after the terminator at " << length << " was written";
}

// ---------------------------------------------------------------------------
// get_port_num_string_from_bit_map

struct RangeListRow {
    const char *name;
    std::uint64_t map;
    const char *text;
    // The returned number of characters, without the terminator.
    std::int32_t result;
};

// Port p is bit p - 1 in this map. The 64-bit one matters: shifting a plain int by 32 or more is
// undefined.
constexpr std::uint64_t bit(unsigned n)
{
    return std::uint64_t{1} << n;
}

// Ports 32 and 33 lie on either side of the map's 32-bit halves and have to join into one run. The
// longest text has one single port and 21 pairs: 1 + 2 * 3 + 4 + 18 * 5 = 101 characters, and 21
// separators of two characters bring it to 143.
const RangeListRow range_list_rows[] = {
    {"none", 0, "", 0},
    {"port_1", bit(0), "1", 1},
    {"ports_1_to_3", 0x7, "1-3", 3},
    {"ports_1_3_4", bit(0) | bit(2) | bit(3), "1, 3-4", 6},
    {"port_32", bit(31), "32", 2},
    {"port_33", bit(32), "33", 2},
    {"ports_32_33_across_the_words", bit(31) | bit(32), "32-33", 5},
    {"ports_31_to_34_across_the_words", bit(30) | bit(31) | bit(32) | bit(33), "31-34", 5},
    {"port_64", bit(63), "64", 2},
    {"ports_1_and_64", bit(0) | bit(63), "1, 64", 5},
    {"ports_1_to_63", ~std::uint64_t{0} >> 1, "1-63", 4},
    {"all_64", ~std::uint64_t{0}, "1-64", 4},
    {"ports_1_3_63_64", bit(0) | bit(2) | bit(62) | bit(63), "1, 3, 63-64", 11},
    {"ports_5_7_one_gap", bit(4) | bit(6), "5, 7", 4},
    {"ports_5_6_neighbours", bit(4) | bit(5), "5-6", 3},
    {"every_odd_port", 0x5555555555555555,
     "1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31, 33, 35, 37, 39, 41, 43, 45, 47, 49, "
     "51, 53, 55, 57, 59, 61, 63",
     121},
    {"every_even_port", 0xAAAAAAAAAAAAAAAA,
     "2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 34, 36, 38, 40, 42, 44, 46, 48, 50, "
     "52, 54, 56, 58, 60, 62, 64",
     122},
    {"longest_text", 0xDB6DB6DB6DB6DB6D,
     "1, 3-4, 6-7, 9-10, 12-13, 15-16, 18-19, 21-22, 24-25, 27-28, 30-31, 33-34, 36-37, 39-40, 42-43, "
     "45-46, 48-49, 51-52, 54-55, 57-58, 60-61, 63-64",
     143},
};

void PrintTo(const RangeListRow &row, std::ostream *os)
{
    *os << row.name;
}

class RangeList : public testing::TestWithParam<RangeListRow> {};

// The buffer is filled with the canary first, so that expect_list can tell written bytes from
// untouched ones.
TEST_P(RangeList, WritesTheListAndNothingBeyondItsTerminator)
{
    const RangeListRow &row = GetParam();
    char buf[256];
    std::memset(buf, canary, sizeof buf);
    const std::int32_t result = get_port_num_string_from_bit_map(row.map, buf);
    EXPECT_EQ(result, row.result);
    // A negative result would turn into a huge length in the cast below.
    ASSERT_GE(result, 0);
    expect_list(buf, sizeof buf, static_cast<std::size_t>(result), row.text);
}

INSTANTIATE_TEST_SUITE_P(Rows, RangeList, testing::ValuesIn(range_list_rows),
                         [](const testing::TestParamInfo<RangeListRow> &info) { return info.param.name; });

// The 143 characters and their terminator take 144 bytes, which range_list_capacity has to
// provide.
TEST(RangeListBuffer, LongestTextFitsTheSmallestBufferACallerMayHandIn)
{
    char buf[exlog::range_list_capacity];
    EXPECT_EQ(get_port_num_string_from_bit_map(0xDB6DB6DB6DB6DB6D, buf), 143);
    EXPECT_EQ(std::strlen(buf), 143U);
}

// The buffer isn't cleared between calls. The short text must end in its own terminator, and an
// empty map must still write one at the first byte, or the long list would show through.
TEST(RangeListBuffer, TextOfAnEarlierCallIsGone)
{
    char buf[256];
    ASSERT_EQ(get_port_num_string_from_bit_map(0xDB6DB6DB6DB6DB6D, buf), 143);

    EXPECT_EQ(get_port_num_string_from_bit_map(bit(40), buf), 2);
    EXPECT_STREQ(buf, "41");

    ASSERT_EQ(get_port_num_string_from_bit_map(0xDB6DB6DB6DB6DB6D, buf), 143);
    EXPECT_EQ(get_port_num_string_from_bit_map(0, buf), 0);
    EXPECT_STREQ(buf, "");
}

// The list written out plainly: ports in increasing order, maximal runs,
// ", " between the items.
std::string model_range_list(std::uint64_t map)
{
    std::string text;
    unsigned port = 1;
    while (port <= 64) {
        if ((map & bit(port - 1)) == 0) {
            ++port;
            continue;
        }
        unsigned last = port;
        // bit(last) is the port after `last`. Stopping at 64 keeps the shift below 64. For ports
        // 1, 3 and 4 the first run ends at 1 and the next goes from 3 to 4, giving "1, 3-4".
        while (last < 64 && (map & bit(last)) != 0)
            ++last;
        if (!text.empty())
            text += ", ";
        text += std::to_string(port);
        if (last != port)
            text += "-" + std::to_string(last);
        port = last + 1;
    }
    return text;
}

TEST(RangeListModel, AgreesWithAPlainModelOnPseudoRandomMaps)
{
    // The fixed seed gives the same maps in each run, so a failure can be repeated.
    std::mt19937_64 random(20240611);
    for (int i = 0; i < 20000; ++i) {
        // Sparse, dense and even maps, so that runs of every length occur.
        std::uint64_t map = random();
        if (i % 3 == 0)
            map &= random();
        else if (i % 3 == 1)
            map |= random();
        if (i % 5 == 0)
            map &= random() & random();

        char buf[256];
        std::memset(buf, canary, sizeof buf);
        const std::int32_t result = get_port_num_string_from_bit_map(map, buf);
        // Adds the map to failure messages, since the loop index alone would not identify it.
        SCOPED_TRACE(testing::Message() << "map 0x" << std::hex << map);
        ASSERT_GE(result, 0);
        ASSERT_LE(result, 143);
        expect_list(buf, sizeof buf, static_cast<std::size_t>(result), model_range_list(map));
        // An assertion in expect_list returns from the helper only. Without this check the loop
        // would go on and could report thousands of maps.
        if (testing::Test::HasFailure())
            return;
    }
}

// ---------------------------------------------------------------------------
// The 512-port list of an exception report

std::vector<unsigned> ports_where(bool (*keep)(unsigned))
{
    std::vector<unsigned> ports;
    for (unsigned p = 1; p <= 512; ++p)
        if (keep(p))
            ports.push_back(p);
    return ports;
}

std::string every_odd_port_list()
{
    std::string text = "1";
    for (unsigned p = 3; p <= 511; p += 2)
        text += "," + std::to_string(p);
    return text;
}

// Pairs with one port left out between them: 1-2, 4-5, up to 511-512. A gap after two ports keeps
// runs from merging and makes 171 items.
std::string every_port_but_each_third_list()
{
    std::string text;
    for (unsigned first = 1; first + 1 <= 512; first += 3)
        text += (text.empty() ? "" : ",") + std::to_string(first) + "-" + std::to_string(first + 1);
    return text;
}

struct PortList512Row {
    std::string name;
    std::vector<unsigned> ports;
    std::string text;
};

// Runs that cross a byte (8-9) or a 64-bit word (64-65, 448-449) must not be split. Two neighbours
// already form a range, and an empty map gives "none", unlike the empty text of the 64-port list.
const std::vector<PortList512Row> &port_list_512_rows()
{
    static const std::vector<PortList512Row> rows = {
        {"none", {}, "none"},
        {"port_1", {1}, "1"},
        {"ports_1_3", {1, 3}, "1,3"},
        {"ports_1_2_3_5", {1, 2, 3, 5}, "1-3,5"},
        {"ports_1_2_4_6", {1, 2, 4, 6}, "1-2,4,6"},
        {"ports_1_3_5_7_9", {1, 3, 5, 7, 9}, "1,3,5,7,9"},
        {"ports_8_9_across_a_byte", {8, 9}, "8-9"},
        {"ports_64_65_across_a_word", {64, 65}, "64-65"},
        {"ports_448_449_into_the_last_word", {448, 449}, "448-449"},
        {"port_512", {512}, "512"},
        {"ports_510_to_512", {510, 511, 512}, "510-512"},
        {"all_512", ports_where([](unsigned) { return true; }), "1-512"},
        {"every_odd_port", ports_where([](unsigned p) { return p % 2 == 1; }), every_odd_port_list()},
        {"every_port_but_each_third", ports_where([](unsigned p) { return p % 3 != 0; }),
         every_port_but_each_third_list()},
    };
    return rows;
}

void PrintTo(const PortList512Row &row, std::ostream *os)
{
    *os << row.name;
}

class PortList512 : public testing::TestWithParam<PortList512Row> {};

// Goes through an encoded report, so the list is read from the map's place in the report's bytes
// and not from a bare array.
TEST_P(PortList512, WritesTheWholeListFromTheReportsMap)
{
    const PortList512Row &row = GetParam();
    exlog::codec::ReportFields fields;
    for (unsigned port : row.ports)
        exlog::codec::add_report_port(fields.port_bit_map, port);
    const exlog::codec::ReportBytes report = exlog::codec::encode(fields);

    // The extra 64 bytes hold canaries beyond the list's capacity. They also leave room to see an
    // overrun when the longest list fills that capacity exactly.
    char buf[exlog::compact_list_capacity + 64];
    std::memset(buf, canary, sizeof buf);
    const std::size_t length = exlog::write_512_port_list(report.data(), exlog::report::port_bit_map, buf);
    expect_list(buf, sizeof buf, length, row.text);
}

INSTANTIATE_TEST_SUITE_P(Rows, PortList512, testing::ValuesIn(port_list_512_rows()),
                         [](const testing::TestParamInfo<PortList512Row> &info) { return info.param.name; });

// The expected texts of the two long rows: every item, well past 255
// characters, the longest filling the list's buffer exactly.
TEST(PortList512Long, RowsExpectTheWholeLists)
{
    const std::string odd = every_odd_port_list();
    EXPECT_EQ(odd.size(), 968U);
    EXPECT_EQ(odd.substr(odd.size() - 12), ",507,509,511");

    const std::string third = every_port_but_each_third_list();
    EXPECT_EQ(third.size(), 1295U);
    EXPECT_EQ(third.size() + 1, exlog::compact_list_capacity);
    EXPECT_EQ(third.substr(0, 12), "1-2,4-5,7-8,");
    EXPECT_EQ(third.substr(third.size() - 16), ",508-509,511-512");
}

} // namespace
