// --sort time: entries come out by time, those without one first, equal
// times in the order added, whether they stay in memory or go through runs
// in temporary files merged in one pass or several; a directory in which
// no run can be made is named.
#include "viewer/time_sort.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using exlog::view::Entry;
using exlog::view::TimeSort;

struct Added {
    std::optional<std::int32_t> time;
    std::size_t number;
};

// Entries with few distinct times, so that many are equal, and some
// without: a fixed sequence of pseudo-random numbers.
std::vector<Added> entries_to_add(std::size_t count)
{
    std::vector<Added> added;
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < count; ++i) {
        state = state * 1103515245u + 12345u;
        const std::uint32_t r = (state >> 16) % 23;
        added.push_back({r == 0 ? std::nullopt : std::optional<std::int32_t>(static_cast<std::int32_t>(r) - 11), i});
    }
    return added;
}

// What the sort must give: without a time first, then by time, each group
// in the order added.
std::vector<std::size_t> in_order(std::vector<Added> added)
{
    std::stable_sort(added.begin(), added.end(), [](const Added &a, const Added &b) {
        if (a.time.has_value() != b.time.has_value())
            return !a.time.has_value();
        return a.time && *a.time < *b.time;
    });
    std::vector<std::size_t> numbers;
    for (const Added &a : added)
        numbers.push_back(a.number);
    return numbers;
}

std::string temporary_directory()
{
    std::string dir = ::testing::TempDir();
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
}

struct Case {
    const char *name;
    std::size_t count;
    std::size_t memory_bound; // 1: every entry a run of its own
    std::size_t runs;         // written to files, over all passes; many: more than are merged at once
};

constexpr std::size_t many = static_cast<std::size_t>(-1);

// 47 runs: two merges of 16 as they come, then 17 left, which take one more
// pass before the last; 500: merges of merges.
const Case cases[] = {
    {"in memory", 500, std::size_t{1} << 20, 0},
    {"one run merged alone", 3, 1, 3},
    {"runs merged once", 10, 1, 10},
    {"merged as they come, one more pass at the end", 47, 1, 47 + 2 + 1},
    {"merges of merges", 500, 1, 500 + 31 + 1 + 1},
    {"several entries a run", 500, 4000, many},
};

TEST(TimeSort, OrderOfEveryWayThrough)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TimeSort sort(c.memory_bound, temporary_directory());
        const std::vector<Added> added = entries_to_add(c.count);
        for (const Added &a : added) {
            Entry entry;
            entry.source = "in.json";
            entry.number = a.number;
            entry.bytes.assign(a.number % 300, static_cast<unsigned char>(a.number));
            sort.add(a.time, entry);
        }
        std::vector<std::size_t> given;
        sort.finish([&](Entry &&entry) {
            EXPECT_EQ(entry.bytes.size(), entry.number % 300);
            given.push_back(entry.number);
        });
        EXPECT_EQ(given, in_order(added));
        if (c.runs == many)
            EXPECT_GT(sort.runs_written(), exlog::view::sort_fan_in);
        else
            EXPECT_EQ(sort.runs_written(), c.runs);
    }
}

TEST(TimeSort, NothingAddedGivesNothing)
{
    TimeSort sort(1, temporary_directory());
    sort.finish([](Entry &&) { ADD_FAILURE(); });
    EXPECT_EQ(sort.runs_written(), 0u);
}

TEST(TimeSort, ADirectoryWithoutRoomForARunIsNamed)
{
    TimeSort sort(1, "/nonexistent-directory/below");
    sort.add(1, Entry{});
    try {
        sort.add(2, Entry{});
        FAIL() << "no run was needed";
    } catch (const exlog::view::SortError &e) {
        EXPECT_STREQ(e.what(), "/nonexistent-directory/below: cannot make a temporary file for --sort: No such file "
                               "or directory");
    }
}

} // namespace
