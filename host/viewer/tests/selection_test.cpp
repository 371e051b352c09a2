// --since, --until, --dev-id and --tail: inclusive bounds, any of the
// devices, the last N of the whole listing in a ring of N, and skipped
// entries passed on whatever the options.
#include "viewer/selection.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "viewer/tests/sample_entries.h"

namespace {

using exlog::view::entry_keys;
using exlog::view::EntryFilter;
using exlog::view::EntryKeys;
using exlog::view::EntrySelection;
using exlog::view::ViewOptions;
namespace test = exlog::view::test;

TEST(EntryKeys, OfEveryKindOfEntry)
{
    const EntryKeys log = entry_keys(test::log_entry(test::log_fields(32), {1751327999, 5}));
    EXPECT_FALSE(log.skipped);
    // This is the stamp; the record's own time_sec is 1751327998, so taking the wrong one fails.
    EXPECT_EQ(log.time, 1751327999);
    EXPECT_EQ(log.dev_id, 32);

    exlog::codec::ReportFields report;
    report.dev_id = 65535;
    const EntryKeys of_report = entry_keys(test::report_entry(report, {-5, 0}));
    EXPECT_FALSE(of_report.skipped);
    EXPECT_EQ(of_report.time, -5);
    EXPECT_EQ(of_report.dev_id, 65535);

    const EntryKeys unknown = entry_keys(test::unknown_type_entry({7, 0}));
    EXPECT_FALSE(unknown.skipped);
    EXPECT_EQ(unknown.time, 7);
    // Tests that there is no device at all, which is not the same as device 0.
    EXPECT_FALSE(unknown.dev_id);

    EXPECT_TRUE(entry_keys(test::unreadable_entry()).skipped);
    const EntryKeys cut = entry_keys(test::short_entry({9, 0}));
    // The bytes were cut from a record of device 32, yet no device is reported for an entry that
    // is not decoded.
    EXPECT_TRUE(cut.skipped);
    EXPECT_FALSE(cut.dev_id);
}

// A console capture's record has a stamp only under a viewer's entry header,
// and a part of it may be missing: its record's own time stands in.
TEST(EntryKeys, OfACaptureGoByTheRecordsTimeWhereTheStampHasNoSeconds)
{
    const auto captured = [](const char *text) { return entry_keys(nlohmann::ordered_json::parse(text)); };
    // With no stamp, or a stamp of microseconds alone, the record's 100 is the time; a stamp with
    // seconds 7 wins over it.
    EXPECT_EQ(captured(R"({"line": 3, "record": {"dev_id": 32, "time_sec": 100}})").time, 100);
    EXPECT_EQ(captured(R"({"line": 3, "stamp": {"usec": 5}, "record": {"time_sec": 100}})").time, 100);
    EXPECT_EQ(captured(R"({"line": 3, "stamp": {"sec": 7}, "record": {"time_sec": 100}})").time, 7);
    EXPECT_FALSE(captured(R"({"line": 3, "record": {"dev_id": 32}})").time) << "a time the zone showed twice";
}

// An empty since or until sets no bound, and an empty dev_ids admits any device.
struct FilterRow {
    const char *name;
    std::optional<std::int32_t> since;
    std::optional<std::int32_t> until;
    std::vector<std::uint16_t> dev_ids;
    EntryKeys keys;
    bool passes;
};

void PrintTo(const FilterRow &row, std::ostream *os)
{
    *os << row.name;
}

// The parameterised tests run under the suite name Rows/Filter, so the plain TEST(Filter, ...)
// further down does not clash with this fixture.
class Filter : public testing::TestWithParam<FilterRow> {};

TEST_P(Filter, ChoosesByStampAndDevice)
{
    ViewOptions options;
    options.since = GetParam().since;
    options.until = GetParam().until;
    options.dev_ids = GetParam().dev_ids;
    const EntryFilter filter(options);
    // Holds because each row sets at least one option; a row without any would fail here.
    EXPECT_TRUE(filter.chooses());
    EXPECT_EQ(filter.passes(GetParam().keys), GetParam().passes);
}

constexpr std::int32_t now = 1751327999;
const EntryKeys at_now{false, now, 32};
// Time 0 lies outside the bounds 5 to 6 used below, so its passing shows that skipped entries
// escape the time check.
const EntryKeys skipped{true, 0, std::nullopt};
const EntryKeys without_device{false, now, std::nullopt};

// Time and device must both match, while one match among the devices is enough. An entry lacking a
// time fails either bound but passes a filter by device alone; one lacking a device passes by time
// alone. Device 0 is a real device, not a sign for none. The row with the smallest 32-bit time
// checks that the inclusive bound holds at the edge of the type.
INSTANTIATE_TEST_SUITE_P(
    Rows, Filter,
    testing::Values(FilterRow{"since_the_same_second", now, {}, {}, at_now, true},
                    FilterRow{"since_a_second_later", now + 1, {}, {}, at_now, false},
                    FilterRow{"until_the_same_second", {}, now, {}, at_now, true},
                    FilterRow{"until_a_second_earlier", {}, now - 1, {}, at_now, false},
                    FilterRow{"within_both", now - 1, now + 1, {}, at_now, true},
                    FilterRow{"one_second_wide", now, now, {}, at_now, true},
                    FilterRow{"before_1970", -10, -1, {}, EntryKeys{false, -5, 1}, true},
                    FilterRow{"the_earliest_stamp", {}, std::numeric_limits<std::int32_t>::min(), {},
                              EntryKeys{false, std::numeric_limits<std::int32_t>::min(), 1}, true},
                    FilterRow{"the_device", {}, {}, {32}, at_now, true},
                    FilterRow{"another_device", {}, {}, {33}, at_now, false},
                    FilterRow{"any_of_the_devices", {}, {}, {65535, 0, 32}, at_now, true},
                    FilterRow{"a_device_given_twice", {}, {}, {32, 32}, at_now, true},
                    FilterRow{"device_0", {}, {}, {0}, EntryKeys{false, 0, 0}, true},
                    FilterRow{"device_but_time_outside", now + 1, {}, {32}, at_now, false},
                    FilterRow{"no_device_of_its_own", {}, {}, {0}, without_device, false},
                    FilterRow{"no_device_but_time", now, {}, {}, without_device, true},
                    FilterRow{"no_time_since", now, {}, {}, EntryKeys{false, std::nullopt, 32}, false},
                    FilterRow{"no_time_until", {}, now, {}, EntryKeys{false, std::nullopt, 32}, false},
                    FilterRow{"no_time_device_only", {}, {}, {32}, EntryKeys{false, std::nullopt, 32}, true},
                    FilterRow{"skipped_outside_the_times", 5, 6, {}, skipped, true},
                    FilterRow{"skipped_of_no_device", {}, {}, {32}, skipped, true}));

TEST(Filter, ChoosesNothingWithoutOptions)
{
    EXPECT_FALSE(EntryFilter(ViewOptions{}).chooses());
    EXPECT_TRUE(EntryFilter(ViewOptions{}).passes(without_device));
}

// Items that count how many of them are alive.
struct Counted {
    static inline int alive = 0;
    static inline int most_alive = 0;
    int value = 0;
    // Copies and moves count as births too, because a moved-from object still lives until its
    // destructor runs. Assignment reuses a living object and so leaves the count alone.
    explicit Counted(int v) : value(v) { born(); }
    Counted(const Counted &other) : value(other.value) { born(); }
    Counted(Counted &&other) noexcept : value(other.value) { born(); }
    Counted &operator=(const Counted &) = default;
    Counted &operator=(Counted &&) = default;
    ~Counted() { --alive; }
    static void born()
    {
        ++alive;
        most_alive = std::max(most_alive, alive);
    }
};

// Items are numbered from 1 in the order offered, so the result shows both which entries came out
// and when.
std::vector<int> selected(const ViewOptions &options, const std::vector<EntryKeys> &entries)
{
    EntrySelection<int> selection(options);
    std::vector<int> shown;
    const auto emit = [&](int item) { shown.push_back(item); };
    for (std::size_t i = 0; i < entries.size(); ++i)
        selection.offer(entries[i], static_cast<int>(i + 1), emit);
    // Entries held back for the tail come out here; without this call they would be missing.
    selection.finish(emit);
    return shown;
}

ViewOptions with_tail(std::size_t n)
{
    ViewOptions options;
    // A tail of 0 shows no entries, unlike an unset tail, which shows them all.
    options.tail = n;
    return options;
}

const EntryKeys plain{false, 0, 1};

TEST(Selection, PassesEverythingInOrderWithoutOptions)
{
    EXPECT_EQ(selected(ViewOptions{}, {plain, skipped, plain}), (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(EntrySelection<int>(ViewOptions{}).needs_keys());
}

TEST(Selection, KeepsTheLastEntriesInOrder)
{
    EXPECT_EQ(selected(with_tail(2), {plain, plain, plain, plain}), (std::vector<int>{3, 4}));
    EXPECT_EQ(selected(with_tail(5), {plain, plain}), (std::vector<int>{1, 2}));
    EXPECT_EQ(selected(with_tail(0), {plain, plain}), std::vector<int>{});
    EXPECT_EQ(selected(with_tail(1), {}), std::vector<int>{});
    // A tail alone does not ask for keys; a filter by device, as in the next test, does.
    EXPECT_FALSE(EntrySelection<int>(with_tail(2)).needs_keys());
}

TEST(Selection, TakesTheLastOfThoseThatTheFilterChooses)
{
    ViewOptions options = with_tail(2);
    options.dev_ids = {7};
    const EntryKeys of_7{false, 0, 7};
    const EntryKeys of_8{false, 0, 8};
    // Items 1, 2 and 4 pass the filter and the ring of two keeps 2 and 4. Taking the tail first
    // would leave 5 and 6, both of device 8, and so nothing.
    EXPECT_EQ(selected(options, {of_7, of_7, of_8, of_7, of_8, of_8}), (std::vector<int>{2, 4}));
    EXPECT_TRUE(EntrySelection<int>(options).needs_keys());
}

TEST(Selection, PassesSkippedEntriesOnWhereTheyAreMet)
{
    // Items 2 and 4 are emitted at once and take no place in the ring, where 3 replaces 1 and 5
    // replaces 3; finish then emits 5.
    EXPECT_EQ(selected(with_tail(1), {plain, skipped, plain, skipped, plain}), (std::vector<int>{2, 4, 5}));
    EXPECT_EQ(selected(with_tail(0), {skipped}), std::vector<int>{1});
    ViewOptions options;
    options.since = 100;
    EXPECT_EQ(selected(options, {plain, skipped, plain}), std::vector<int>{2});
}

TEST(Selection, HoldsNoMoreThanTheTail)
{
    // The counters are static and outlast a test, so they start afresh here.
    Counted::alive = Counted::most_alive = 0;
    {
        EntrySelection<Counted> selection(with_tail(3));
        std::vector<int> shown;
        const auto emit = [&](Counted item) { shown.push_back(item.value); };
        for (int i = 1; i <= 100000; ++i)
            selection.offer(plain, Counted(i), emit);
        // Checked before finish, since emit takes its item by value and would add to the peak.
        EXPECT_LE(Counted::most_alive, 3 + 3); // the ring, and the item on its way in
        selection.finish(emit);
        EXPECT_EQ(shown, (std::vector<int>{99998, 99999, 100000}));
    }
    // The selection has gone out of scope, so a count other than 0 would mean an item was not
    // destroyed exactly once.
    EXPECT_EQ(Counted::alive, 0);
}

} // namespace
