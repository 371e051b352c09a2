// The index of the member names that the JSON readers know: every name
// found at its place, and a name that only looks like one found nowhere.
#include <gtest/gtest.h>

#include <string>

#include "json/member_name.h"

namespace exlog::codec {
namespace {

// The empty name at place 14 is itself a known name, so the loop over this list also covers a
// lookup of length zero.
constexpr std::string_view names[] = {"syserr_code", "dev_id",    "errtype",  "dev_err_code", "phy_port_layer",
                                      "port_bit_map", "dsap",     "uuid",     "description",  "jiffies",
                                      "in_use",       "time_sec", "time_usec", "dev_inst",    ""};
constexpr NameIndex index{names};

static_assert(index.find("dev_inst") == 13, "found at compile time too");

TEST(NameIndex, FindsEachNameAtItsPlace)
{
    for (std::size_t i = 0; i < std::size(names); ++i)
        EXPECT_EQ(index.find(std::string(names[i])), i) << names[i];
}

TEST(NameIndex, FindsNoNameThatOnlySharesItsLengthAndEnds)
{
    // "dev_xd" has the length and both end bytes of "dev_id" and differs only in between, so a
    // find that compared less than the whole name would wrongly match it.
    for (const char *name : {"dev_xd", "dev_i", "dev_idd", "Dev_id", "time_Sec", "uuiD", "d", "x"})
        EXPECT_EQ(index.find(name), NameIndex::none) << name;
    // The explicit length keeps the NUL in the string: seven bytes, which a comparison ending at a
    // NUL would take for "dev_id".
    EXPECT_EQ(index.find(std::string("dev_id\0", 7)), NameIndex::none);
    EXPECT_EQ(index.find("d\xC3\xA9v_id"), NameIndex::none);
    constexpr std::string_view others[] = {"a", "b"};
    EXPECT_EQ(NameIndex(others).find(""), NameIndex::none) << "an empty name where none is known";
}

TEST(NameIndex, TakesTheNamesOfItems)
{
    struct Item {
        std::string_view name;
        int value;
    };
    static constexpr Item items[] = {{"sec", 1}, {"usec", 2}, {"utc", 3}};
    constexpr NameIndex by_name{items, &Item::name};
    EXPECT_EQ(by_name.find("usec"), 1U);
    EXPECT_EQ(by_name.find("utc"), 2U);
    // "uec" has the length and both ends of "utc".
    EXPECT_EQ(by_name.find("uec"), NameIndex::none);
}

} // namespace
} // namespace exlog::codec
