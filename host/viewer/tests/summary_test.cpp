// --summary: counts by data type, device, device error code, errtype and
// port, each with its first and last stamp; skipped entries counted apart;
// the same counts as JSON and as text.
#include "viewer/summary.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "viewer/checked_output.h"
#include "viewer/tests/sample_entries.h"

namespace {

using exlog::view::Summary;
using nlohmann::ordered_json;
namespace test = exlog::view::test;

ordered_json stamp(std::int32_t sec, std::int32_t usec, const char *utc)
{
    return {{"sec", sec}, {"usec", usec}, {"utc", utc}};
}

// Two log records of device 32 in one second, one of device 48 with
// another errtype, a report of device 48 with ports 1 and 512, an entry of
// a data type without fields, and two skipped entries.
Summary mixed()
{
    Summary summary;
    summary.add(test::log_entry(test::log_fields(32), {100, 5}));
    summary.add(test::unreadable_entry(2));
    summary.add(test::log_entry(test::log_fields(32), {100, 1}, 3));
    exlog::codec::LogRecordFields catastrophic = test::log_fields(48);
    catastrophic.errtype = 1;
    summary.add(test::log_entry(catastrophic, {50, 0}, 4));
    exlog::codec::ReportFields report;
    report.dev_id = 48;
    report.dev_err_code = 201;
    report.phy_port_layer = 3;
    exlog::codec::add_report_port(report.port_bit_map, 1);
    exlog::codec::add_report_port(report.port_bit_map, 512);
    summary.add(test::report_entry(report, {200, 0}, 5));
    summary.add(test::unknown_type_entry({-1, 0}, 6));
    summary.add(test::short_entry({9999, 0}, 7));
    return summary;
}

TEST(Summary, CountsByEveryKey)
{
    const ordered_json j = mixed().json();
    const ordered_json t50 = stamp(50, 0, "1970-01-01T00:00:50Z");
    const ordered_json t100_1 = stamp(100, 1, "1970-01-01T00:01:40Z");
    const ordered_json t100_5 = stamp(100, 5, "1970-01-01T00:01:40Z");
    const ordered_json t200 = stamp(200, 0, "1970-01-01T00:03:20Z");
    const ordered_json before = stamp(-1, 0, "1969-12-31T23:59:59Z");
    const ordered_json expected = {
        {"entries", 7},
        {"skipped", 2},
        {"first", before},
        {"last", t200},
        {"data_types",
         {{{"data_type", 1027}, {"name", "log"}, {"entries", 3}, {"first", t50}, {"last", t100_5}},
          {{"data_type", 1028}, {"name", "report"}, {"entries", 1}, {"first", t200}, {"last", t200}},
          {{"data_type", 1029}, {"name", nullptr}, {"entries", 1}, {"first", before}, {"last", before}}}},
        {"devices",
         {{{"dev_id", 32}, {"dev_name", "Front-panel PHY"}, {"entries", 2}, {"first", t100_1}, {"last", t100_5}},
          {{"dev_id", 48}, {"dev_name", "Packet buffer memory"}, {"entries", 2}, {"first", t50}, {"last", t200}}}},
        {"dev_err_codes",
         {{{"data_type", 1027},
           {"dev_err_code", 132098},
           {"dev_err_name", "Front-panel link flapping"},
           {"entries", 3},
           {"first", t50},
           {"last", t100_5}},
          {{"data_type", 1028},
           {"dev_err_code", 201},
           {"dev_err_name", nullptr},
           {"entries", 1},
           {"first", t200},
           {"last", t200}}}},
        {"errtypes",
         {{{"errtype", 1}, {"errtype_text", "CATASTROPHIC"}, {"entries", 1}, {"first", t50}, {"last", t50}},
          {{"errtype", 3}, {"errtype_text", "WARNING"}, {"entries", 2}, {"first", t100_1}, {"last", t100_5}}}},
        {"ports",
         {{{"phy_port_layer", 3}, {"phy_port_layer_name", "Front-panel Ethernet"}, {"port", 1}, {"entries", 1},
           {"first", t200}, {"last", t200}},
          {{"phy_port_layer", 3}, {"phy_port_layer_name", "Front-panel Ethernet"}, {"port", 8}, {"entries", 3},
           {"first", t50}, {"last", t100_5}},
          {{"phy_port_layer", 3}, {"phy_port_layer_name", "Front-panel Ethernet"}, {"port", 9}, {"entries", 3},
           {"first", t50}, {"last", t100_5}},
          {{"phy_port_layer", 3}, {"phy_port_layer_name", "Front-panel Ethernet"}, {"port", 10}, {"entries", 3},
           {"first", t50}, {"last", t100_5}},
          {{"phy_port_layer", 3}, {"phy_port_layer_name", "Front-panel Ethernet"}, {"port", 512}, {"entries", 1},
           {"first", t200}, {"last", t200}}}},
    };
    EXPECT_EQ(j, expected) << j.dump(2);
}

TEST(Summary, AsText)
{
    EXPECT_EQ(mixed().text(),
              "Entries: 7 (2 skipped: not read, or too short for their layout)\n"
              "First:   1969-12-31T23:59:59Z\n"
              "Last:    1970-01-01T00:03:20Z\n"
              "\n"
              "By data type:\n"
              "  data_type  name        entries  first                 last\n"
              "       1027  log record        3  1970-01-01T00:00:50Z  1970-01-01T00:01:40Z\n"
              "       1028  report            1  1970-01-01T00:03:20Z  1970-01-01T00:03:20Z\n"
              "       1029                    1  1969-12-31T23:59:59Z  1969-12-31T23:59:59Z\n"
              "\n"
              "By device:\n"
              "  dev_id  dev_name              entries  first                 last\n"
              "      32  Front-panel PHY             2  1970-01-01T00:01:40Z  1970-01-01T00:01:40Z\n"
              "      48  Packet buffer memory        2  1970-01-01T00:00:50Z  1970-01-01T00:03:20Z\n"
              "\n"
              "By device error code:\n"
              "  data_type  dev_err_code  dev_err_name               entries  first                 last\n"
              "       1027      20402(H)  Front-panel link flapping        3  1970-01-01T00:00:50Z  "
              "1970-01-01T00:01:40Z\n"
              "       1028           201                                   1  1970-01-01T00:03:20Z  "
              "1970-01-01T00:03:20Z\n"
              "\n"
              "By errtype (log records):\n"
              "  errtype  errtype_text  entries  first                 last\n"
              "        1  CATASTROPHIC        1  1970-01-01T00:00:50Z  1970-01-01T00:00:50Z\n"
              "        3  WARNING             2  1970-01-01T00:01:40Z  1970-01-01T00:01:40Z\n"
              "\n"
              "By port:\n"
              "  phy_port_layer  phy_port_layer_name   port  entries  first                 last\n"
              "               3  Front-panel Ethernet     1        1  1970-01-01T00:03:20Z  1970-01-01T00:03:20Z\n"
              "               3  Front-panel Ethernet     8        3  1970-01-01T00:00:50Z  1970-01-01T00:01:40Z\n"
              "               3  Front-panel Ethernet     9        3  1970-01-01T00:00:50Z  1970-01-01T00:01:40Z\n"
              "               3  Front-panel Ethernet    10        3  1970-01-01T00:00:50Z  1970-01-01T00:01:40Z\n"
              "               3  Front-panel Ethernet   512        1  1970-01-01T00:03:20Z  1970-01-01T00:03:20Z\n");
}

TEST(Summary, OfNoEntries)
{
    const Summary none;
    EXPECT_EQ(none.json().dump(), "{\"entries\":0,\"skipped\":0,\"first\":null,\"last\":null,\"data_types\":[],"
                                  "\"devices\":[],\"dev_err_codes\":[],\"errtypes\":[],\"ports\":[]}");
    EXPECT_EQ(none.text(), "Entries: 0\n\nBy data type: none\n\nBy device: none\n\nBy device error code: none\n\n"
                           "By errtype (log records): none\n\nBy port: none\n");
}

TEST(Summary, OfSkippedEntriesOnly)
{
    Summary summary;
    summary.add(test::unreadable_entry());
    summary.add(test::short_entry({5, 0}));
    const ordered_json j = summary.json();
    EXPECT_EQ(j["entries"], 2);
    EXPECT_EQ(j["skipped"], 2);
    EXPECT_TRUE(j["first"].is_null());
    EXPECT_TRUE(j["data_types"].empty());
}

// Ports count where the plug-in shows them: a log record of a layer other
// than 3 has a port map but no ports affected.
TEST(Summary, CountsTheLogRecordsPortsAffected)
{
    exlog::codec::LogRecordFields f = test::log_fields(32);
    f.phy_port_layer = 2;
    Summary summary;
    summary.add(test::log_entry(f, {0, 0}));
    EXPECT_TRUE(summary.json()["ports"].empty());
}

// Names beyond ASCII line up by characters, not bytes.
TEST(Summary, LinesUpColumnsByCharacters)
{
    ordered_json wide = test::log_entry(test::log_fields(7), {0, 0});
    wide["record"]["dev_name"] = "Carte r\xC3\xA9seau \xE2\x82\xAC"; // 14 characters, 17 bytes
    Summary summary;
    summary.add(wide);
    summary.add(test::log_entry(test::log_fields(32), {0, 0}));
    const std::string text = summary.text();
    EXPECT_NE(text.find("  dev_id  dev_name         entries  first"), std::string::npos) << text;
    EXPECT_NE(text.find("       7  Carte r\xC3\xA9seau \xE2\x82\xAC         1  1970"), std::string::npos) << text;
    EXPECT_NE(text.find("      32  Front-panel PHY        1  1970"), std::string::npos) << text;
}

TEST(Summary, WritesAsJsonOnOneLineOrAsText)
{
    const Summary summary = mixed();
    std::FILE *file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    summary.write(file, true);
    summary.write(file, false);
    std::fflush(file);
    std::rewind(file);
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;)
        text += static_cast<char>(c);
    EXPECT_EQ(text, summary.json().dump() + "\n" + summary.text());
    std::fclose(file);

    std::FILE *full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    std::setvbuf(full, nullptr, _IONBF, 0);
    EXPECT_THROW(summary.write(full, false), exlog::view::WriteError);
    std::fclose(full);
}

} // namespace
