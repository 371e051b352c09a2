// The zones that --tz takes: rules whose offsets the C library applies as
// written, and no others; and a TZ from the environment that names no such
// zone, shown as UTC with TZ then set to UTC0, so that the C library opens
// nothing that it names. UTC without zone files, and the machine's zone as
// /etc/localtime gives it, or UTC where it gives none.
#include "common/time_zone_option.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using exlog::host::TimeZoneError;
using exlog::host::use_time_zone;

struct ZoneRow {
    const char *name;
    std::string zone;
    std::string outcome; // how the listing names the zone, or a part of the message
};

void PrintTo(const ZoneRow &row, std::ostream *os)
{
    *os << row.name;
}

class TakenZones : public testing::TestWithParam<ZoneRow> {};

TEST_P(TakenZones, AreNamedAsGiven)
{
    EXPECT_EQ(use_time_zone(GetParam().zone), GetParam().outcome);
    EXPECT_STREQ(std::getenv("TZ"), GetParam().zone.c_str());
}

// The C library applies hours up to 24, minutes and seconds up to 59; a
// summer-time offset left out is an hour ahead, whatever the standard one.
INSTANTIATE_TEST_SUITE_P(
    Rows, TakenZones,
    testing::Values(ZoneRow{"utc", "UTC0", "UTC"}, ZoneRow{"minutes", "IST-5:30", "IST-5:30"},
                    ZoneRow{"quoted_name", "<+0530>-5:30", "<+0530>-5:30"},
                    ZoneRow{"hours_24_west", "UTC+24", "UTC+24"}, ZoneRow{"hours_24_east", "UTC-24", "UTC-24"},
                    ZoneRow{"all_at_most", "UTC+24:59:59", "UTC+24:59:59"},
                    ZoneRow{"leading_zeros", "UTC+0001:05", "UTC+0001:05"},
                    ZoneRow{"summer_time", "CET-1CEST,M3.5.0,M10.5.0/3", "CET-1CEST,M3.5.0,M10.5.0/3"},
                    ZoneRow{"summer_time_24", "AAA-1BBB-24,M3.5.0,M10.5.0/3", "AAA-1BBB-24,M3.5.0,M10.5.0/3"},
                    ZoneRow{"summer_time_an_hour_beyond_24", "AAA-24BBB", "AAA-24BBB"}),
    [](const testing::TestParamInfo<ZoneRow> &info) { return std::string(info.param.name); });

class RefusedZones : public testing::TestWithParam<ZoneRow> {};

TEST_P(RefusedZones, AreUsageErrors)
{
    try {
        use_time_zone(GetParam().zone);
        FAIL() << "taken";
    } catch (const TimeZoneError &e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("--tz"), std::string::npos) << what;
        EXPECT_NE(what.find(GetParam().outcome), std::string::npos) << what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RefusedZones,
    testing::Values(
        ZoneRow{"empty", "", "option '--tz' needs the name of a time zone"},
        ZoneRow{"hours_25", "UTC+25", "applies its offset '+25' as +24:00:00, not as written"},
        ZoneRow{"many_hours", "ABC99999", "applies its offset '99999' as +24:00:00"},
        ZoneRow{"many_hours_east", "AAA-167", "applies its offset '-167' as -24:00:00"},
        ZoneRow{"quoted_name_hours_25", "<+05>-25", "applies its offset '-25' as -24:00:00"},
        ZoneRow{"minutes_60", "UTC+1:60", "applies its offset '+1:60' as +1:59:00"},
        ZoneRow{"seconds_60", "UTC-0:0:60", "applies its offset '-0:0:60' as -0:00:59"},
        ZoneRow{"digits_without_end", "UTC-" + std::string(30, '9'),
                "applies its offset '-" + std::string(30, '9') + "' as -24:00:00"},
        ZoneRow{"summer_time_hours_25", "CET-1CEST-25,M3.5.0,M10.5.0/3",
                "applies its summer-time offset '-25' as -24:00:00"},
        ZoneRow{"summer_time_seconds_60", "CET-1CEST-2:00:60,M3.5.0,M10.5.0/3",
                "applies its summer-time offset '-2:00:60' as -2:00:59"},
        ZoneRow{"offset_without_minutes", "UTC1:", "and not a rule"},
        ZoneRow{"summer_time_name_of_one_letter", "ABC1X", "and not a rule"},
        ZoneRow{"signed_minutes", "UTC+1:-5", "and not a rule"},
        ZoneRow{"trailing_blank", "UTC0 ", "and not a rule"},
        ZoneRow{"name_of_two_letters", "<AB>1", "and not a rule"},
        ZoneRow{"file_form_of_a_rule", ":UTC0", "no zone file"}),
    [](const testing::TestParamInfo<ZoneRow> &info) { return std::string(info.param.name); });

class InheritedZones : public testing::TestWithParam<ZoneRow> {};

TEST_P(InheritedZones, ShowAsUtcWithTzUtc0)
{
    setenv("TZ", GetParam().zone.c_str(), 1);
    EXPECT_EQ(use_time_zone(std::nullopt), GetParam().outcome);
    EXPECT_STREQ(std::getenv("TZ"), "UTC0");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, InheritedZones,
    testing::Values(ZoneRow{"empty", "", "UTC (TZ is empty)"},
                    ZoneRow{"unknown", "Nowhere/Atlantis", "UTC (TZ 'Nowhere/Atlantis' names no time zone)"},
                    ZoneRow{"directory", "/", "UTC (TZ '/' names no time zone)"},
                    ZoneRow{"device", "/dev/zero", "UTC (TZ '/dev/zero' names no time zone)"},
                    ZoneRow{"control_bytes", "Nowhere\x1b[2J",
                            "UTC (TZ 'Nowhere\\x1B[2J' names no time zone)"},
                    ZoneRow{"hours_25", "UTC+25",
                            "UTC (TZ 'UTC+25' has an offset that the C library does not apply as written)"}),
    [](const testing::TestParamInfo<ZoneRow> &info) { return std::string(info.param.name); });

// Without zone files (no tzdata; TZDIR names an empty directory), UTC is
// still UTC, as --tz and as TZ, and is set as the rule UTC0; other names are
// not zones then.
class WithoutZoneFiles : public testing::Test {
protected:
    void SetUp() override
    {
        const char *old = std::getenv("TZDIR");
        had_tzdir_ = old != nullptr;
        old_tzdir_ = had_tzdir_ ? old : "";
        empty_ = std::filesystem::temp_directory_path() / ("no-zones-" + std::to_string(getpid()));
        std::filesystem::create_directories(empty_);
        setenv("TZDIR", empty_.c_str(), 1);
    }
    void TearDown() override
    {
        if (had_tzdir_)
            setenv("TZDIR", old_tzdir_.c_str(), 1);
        else
            unsetenv("TZDIR");
        std::filesystem::remove_all(empty_);
    }

private:
    bool had_tzdir_ = false;
    std::string old_tzdir_;
    std::filesystem::path empty_;
};

TEST_F(WithoutZoneFiles, UtcIsTheRuleUtc0)
{
    for (const char *zone : {"UTC", ":UTC"}) {
        EXPECT_EQ(use_time_zone(std::string(zone)), zone) << zone;
        EXPECT_STREQ(std::getenv("TZ"), "UTC0") << zone;
        setenv("TZ", zone, 1);
        EXPECT_EQ(use_time_zone(std::nullopt), std::string(zone) + " (from TZ)") << zone;
        EXPECT_STREQ(std::getenv("TZ"), "UTC0") << zone;
    }
    EXPECT_THROW(use_time_zone(std::string("Europe/Paris")), TimeZoneError);
    EXPECT_THROW(use_time_zone(std::string("Etc/UTC")), TimeZoneError);
}

TEST(InheritedZone, ThatTheCLibraryAppliesIsKept)
{
    setenv("TZ", "IST-5:30", 1);
    EXPECT_EQ(use_time_zone(std::nullopt), "IST-5:30 (from TZ)");
    EXPECT_STREQ(std::getenv("TZ"), "IST-5:30");
}

// Without TZ the machine's zone is named in TZ, so that the C library reads
// it once instead of looking at /etc/localtime for every time it shows; the
// times are those that it shows with TZ unset.
TEST(MachineZone, IsNamedInTzWithTheSameTimes)
{
    const auto shown = [] {
        std::string text;
        for (const std::time_t t : {std::time_t{0}, std::time_t{1751284801}, std::time_t{1735689600}}) {
            std::tm parts{};
            localtime_r(&t, &parts);
            text += std::to_string(parts.tm_hour) + ":" + std::to_string(parts.tm_gmtoff) + " ";
        }
        return text;
    };
    unsetenv("TZ");
    tzset();
    const std::string unset = shown();
    const exlog::host::MachineZone machine = exlog::host::machine_zone("/etc/localtime");
    EXPECT_EQ(use_time_zone(std::nullopt), machine.name);
    EXPECT_STREQ(std::getenv("TZ"), machine.found ? ":/etc/localtime" : "UTC0");
    EXPECT_EQ(shown(), unset);
    setenv("TZ", "UTC", 1);
}

// The machine's zone, from a stand-in of /etc/localtime in a directory of
// the test's own: a link into a zoneinfo directory names its zone, a file
// that is no link names itself, and where there is no zone file the C
// library shows UTC, which the name says.
struct MachineRow {
    const char *name;
    void (*make)(const std::filesystem::path &dir, const std::filesystem::path &localtime);
    std::string outcome; // with <dir> for the directory
    bool found;
};

void PrintTo(const MachineRow &row, std::ostream *os)
{
    *os << row.name;
}

void write_file(const std::filesystem::path &path, const std::string &text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class MachineZones : public testing::TestWithParam<MachineRow> {};

TEST_P(MachineZones, AreNamedAsTheCLibraryReadsThem)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("machine-zone-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::filesystem::path localtime = dir / "localtime";
    GetParam().make(dir, localtime);
    const exlog::host::MachineZone zone = exlog::host::machine_zone(localtime.string());
    std::string expected = GetParam().outcome;
    if (const std::size_t at = expected.find("<dir>"); at != std::string::npos)
        expected.replace(at, 5, dir.string());
    EXPECT_EQ(zone.name, expected);
    EXPECT_EQ(zone.found, GetParam().found);
    std::filesystem::remove_all(dir);
}

constexpr const char *zone_file_text = "TZif2 and the rest of a zone file";

INSTANTIATE_TEST_SUITE_P(
    Rows, MachineZones,
    testing::Values(
        MachineRow{"missing", [](const std::filesystem::path &, const std::filesystem::path &) {},
                   "UTC (no <dir>/localtime)", false},
        MachineRow{"link_to_a_zone",
                   [](const std::filesystem::path &dir, const std::filesystem::path &localtime) {
                       write_file(dir / "zoneinfo/Europe/Paris", zone_file_text);
                       std::filesystem::create_symlink("zoneinfo/Europe/Paris", localtime);
                   },
                   "Europe/Paris (the machine's)", true},
        MachineRow{"link_elsewhere",
                   [](const std::filesystem::path &dir, const std::filesystem::path &localtime) {
                       write_file(dir / "zones/Paris", zone_file_text);
                       std::filesystem::create_symlink(dir / "zones/Paris", localtime);
                   },
                   "<dir>/zones/Paris (the machine's)", true},
        MachineRow{"copy_of_a_zone",
                   [](const std::filesystem::path &, const std::filesystem::path &localtime) {
                       write_file(localtime, zone_file_text);
                   },
                   "<dir>/localtime (the machine's)", true},
        MachineRow{"link_to_a_missing_zone",
                   [](const std::filesystem::path &, const std::filesystem::path &localtime) {
                       std::filesystem::create_symlink("zoneinfo/Europe/Paris", localtime);
                   },
                   "UTC (<dir>/localtime names no time zone)", false},
        MachineRow{"not_a_zone_file",
                   [](const std::filesystem::path &, const std::filesystem::path &localtime) {
                       write_file(localtime, "Europe/Paris\n");
                   },
                   "UTC (<dir>/localtime names no time zone)", false},
        MachineRow{"directory",
                   [](const std::filesystem::path &, const std::filesystem::path &localtime) {
                       std::filesystem::create_directories(localtime);
                   },
                   "UTC (<dir>/localtime names no time zone)", false}),
    [](const testing::TestParamInfo<MachineRow> &info) { return std::string(info.param.name); });

} // namespace
