// UTC text of 32-bit seconds: the whole range, on both sides of 1970, the
// same on every host.
#include <cstdint>
#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "text/utc_text.h"

namespace {

using exlog::codec::utc_text;

struct TimeRow {
    std::int32_t seconds;
    const char *text;
};

void PrintTo(const TimeRow &row, std::ostream *os)
{
    *os << row.seconds;
}

class UtcText : public testing::TestWithParam<TimeRow> {};

TEST_P(UtcText, IsTheCalendarTimeInUtc)
{
    EXPECT_EQ(utc_text(GetParam().seconds), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Rows, UtcText,
                         testing::Values(TimeRow{0, "1970-01-01T00:00:00Z"}, TimeRow{-1, "1969-12-31T23:59:59Z"},
                                         TimeRow{INT32_MIN, "1901-12-13T20:45:52Z"},
                                         TimeRow{INT32_MAX, "2038-01-19T03:14:07Z"},
                                         TimeRow{951782400, "2000-02-29T00:00:00Z"},
                                         TimeRow{951868800, "2000-03-01T00:00:00Z"},
                                         TimeRow{951782399, "2000-02-28T23:59:59Z"},
                                         TimeRow{1700000000, "2023-11-14T22:13:20Z"},
                                         TimeRow{-86401, "1969-12-30T23:59:59Z"}));

// Every day of the range against the C library's own calendar, where time_t
// is wide enough for it to be taken as the reference, and read back.
TEST(UtcTextDays, AgreeWithGmtime)
{
    for (std::int64_t s = INT32_MIN; s <= INT32_MAX; s += 86400 - 37) {
        const std::time_t t = static_cast<std::time_t>(s);
        std::tm tm{};
        ASSERT_NE(gmtime_r(&t, &tm), nullptr);
        char expected[32];
        std::strftime(expected, sizeof expected, "%Y-%m-%dT%H:%M:%SZ", &tm);
        ASSERT_EQ(utc_text(static_cast<std::int32_t>(s)), expected) << s;
        ASSERT_EQ(exlog::codec::seconds_from_utc_text(expected), s) << expected;
    }
}

} // namespace
