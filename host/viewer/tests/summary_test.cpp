// --summary: counts by data type, device name, device, device error code,
// errtype and port, each with its first and last time; skipped entries
// counted apart; the same counts as JSON and as text, from an entry as it
// was read and from its --json form; a console capture's records counted
// by the codes that they carry and by the texts of those that they lack.
#include "viewer/summary.h"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "viewer/checked_output.h"
#include "viewer/tests/sample_entries.h"

namespace {

using exlog::view::Summary;
using nlohmann::ordered_json;
namespace test = exlog::view::test;

// The caller gives utc in words rather than having it worked out from sec, so the two must be kept
// in step by hand: 100 seconds is 00:01:40, and -1 is the last second of 1969. The members stand
// in the order sec, usec, utc because ordered_json compares objects member by member in order.
ordered_json stamp(std::int32_t sec, std::int32_t usec, const char *utc)
{
    return {{"sec", sec}, {"usec", usec}, {"utc", utc}};
}

// Two log records of device 32 in one second, of the device named edge-1,
// one of device 48 with another errtype, a report of device 48 with ports 1
// and 512, an entry of a data type without fields, and two skipped entries.
std::vector<test::ReadEntry> mixed_entries()
{
    // The order of adding differs from the order of time on purpose, so a summary that took the
    // first and last entries added as its first and last times would not match the expected
    // values.
    std::vector<test::ReadEntry> entries;
    entries.push_back(test::read_log_entry(test::log_fields(32), {100, 5}));
    // The name is set on the entry after reading; the entries left without one are counted in the
    // row whose device is null.
    entries.back().entry.device = "edge-1";
    entries.push_back(test::read_unreadable_entry(2));
    // Earlier than the first entry by 4 microseconds though added after it, so edge-1's first time
    // is {100, 1} and its last {100, 5}: times must compare by usec when their seconds are equal.
    entries.push_back(test::read_log_entry(test::log_fields(32), {100, 1}, 3));
    entries.back().entry.device = "edge-1";
    // Keeps the device error code of the other log records and changes errtype, so that the three
    // share one row by error code but fall into two rows by errtype.
    exlog::codec::LogRecordFields catastrophic = test::log_fields(48);
    catastrophic.errtype = 1;
    entries.push_back(test::read_log_entry(catastrophic, {50, 0}, 4));
    exlog::codec::ReportFields report;
    // The same device as the log record before it, so the row of device 48 spans two data types,
    // from second 50 to second 200.
    report.dev_id = 48;
    report.dev_err_code = 201;
    report.phy_port_layer = 3;
    // Ports are set one by one in the bit map. Port 1 and port 512 are counted in two separate
    // rows, though they come from one entry.
    exlog::codec::add_report_port(report.port_bit_map, 1);
    exlog::codec::add_report_port(report.port_bit_map, 512);
    entries.push_back(test::read_report_entry(report, {200, 0}, 5));
    // A time before 1970 must sort below the others as a signed number; it becomes the first time
    // of the whole summary.
    entries.push_back(test::read_unknown_type_entry({-1, 0}, 6));
    // The latest time of all, but on a skipped entry: the expected last time stays at second 200,
    // which shows that skipped entries leave the times alone.
    entries.push_back(test::read_short_entry({9999, 0}, 7));
    return entries;
}

Summary mixed()
{
    // The flag goes in beside the entry here, while the JSON form below is added without one and
    // has to tell by itself that it was skipped.
    Summary summary;
    for (const test::ReadEntry &read : mixed_entries())
        summary.add(read.entry, read.skipped);
    return summary;
}

// The --json forms of the same entries, with the device's name where a
// capture's --json gives it.
Summary mixed_from_json()
{
    Summary summary;
    for (const test::ReadEntry &read : mixed_entries()) {
        // A fresh object for each entry, so the name added to one cannot reach the next.
        ordered_json entry = test::json_of(read);
        // An empty name is left out rather than written as an empty string, so that the JSON form
        // takes the path of a missing member and still has to land in the same null row.
        if (!read.entry.device.empty())
            entry["device"] = read.entry.device;
        summary.add(entry);
    }
    return summary;
}

TEST(Summary, CountsTheSameFromAnEntryAsFromItsJsonForm)
{
    // Both forms of output are compared, since the text leaves out what the JSON holds, such as
    // microseconds, and has wording of its own. What the values should be is settled by the two
    // tests that follow; this one would also pass if both ways of adding were wrong alike.
    EXPECT_EQ(mixed().json(), mixed_from_json().json());
    EXPECT_EQ(mixed().text(), mixed_from_json().text());
}

TEST(Summary, CountsByEveryKey)
{
    // The numbers check each other: 7 entries less 2 skipped leaves 5, which is the sum of the
    // data types (3 + 1 + 1) and of the device names (2 + 3). The devices add up to 4, because the
    // entry of data type 1029 has no device to count.
    const ordered_json j = mixed().json();
    const ordered_json t50 = stamp(50, 0, "1970-01-01T00:00:50Z");
    const ordered_json t100_1 = stamp(100, 1, "1970-01-01T00:01:40Z");
    const ordered_json t100_5 = stamp(100, 5, "1970-01-01T00:01:40Z");
    const ordered_json t200 = stamp(200, 0, "1970-01-01T00:03:20Z");
    const ordered_json before = stamp(-1, 0, "1969-12-31T23:59:59Z");
    // Rows come in ascending order of their keys, with the null device after the named one. Error
    // codes are keyed by data type and code together. An entry counts once for each of its ports,
    // so the three log records give 3 to each of ports 8, 9 and 10 and the port rows add up to
    // more than the entries.
    const ordered_json expected = {
        {"entries", 7},
        {"skipped", 2},
        {"captured", 0},
        {"first", before},
        {"last", t200},
        {"data_types",
         {{{"data_type", 1027}, {"name", "log"}, {"entries", 3}, {"first", t50}, {"last", t100_5}},
          {{"data_type", 1028}, {"name", "report"}, {"entries", 1}, {"first", t200}, {"last", t200}},
          {{"data_type", 1029}, {"name", nullptr}, {"entries", 1}, {"first", before}, {"last", before}}}},
        {"device_names",
         {{{"device", "edge-1"}, {"entries", 2}, {"first", t100_1}, {"last", t100_5}},
          {{"device", nullptr}, {"entries", 3}, {"first", before}, {"last", t200}}}},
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
    // The order of members and rows is part of the comparison. The whole JSON is printed on
    // failure, as the macro alone does not show where two large values part.
    EXPECT_EQ(j, expected) << j.dump(2);
}

TEST(Summary, AsText)
{
    // Compared to the last space, so a change to a heading or a column's width shows here. Codes
    // are aligned right and names left, each column as wide as its widest cell or heading. Times
    // drop the microseconds, so {100, 1} and {100, 5} look equal. The error code of a log record
    // is in hexadecimal, 132098 as 20402(H), and that of a report in decimal.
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
              "By device name:\n"
              "  device        entries  first                 last\n"
              "  edge-1              2  1970-01-01T00:01:40Z  1970-01-01T00:01:40Z\n"
              "  (none given)        3  1969-12-31T23:59:59Z  1970-01-01T00:03:20Z\n"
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
    // With nothing added the members are all still there, null for the times and empty arrays for
    // the groups, so a reader of the JSON need not test whether a member exists. The dump is
    // compared as a string, which also fixes the order of the members.
    EXPECT_EQ(none.json().dump(), "{\"entries\":0,\"skipped\":0,\"captured\":0,\"first\":null,\"last\":null,"
                                  "\"data_types\":[],\"device_names\":[],\"devices\":[],\"dev_err_codes\":[],"
                                  "\"errtypes\":[],\"ports\":[]}");
    // The text leaves out the First and Last lines and the note on skipped entries, and each group
    // shrinks to one line that says none.
    EXPECT_EQ(none.text(), "Entries: 0\n\nBy data type: none\n\nBy device name: none\n\nBy device: none\n\n"
                           "By device error code: none\n\nBy errtype (log records): none\n\nBy port: none\n");
}

TEST(Summary, OfSkippedEntriesOnly)
{
    Summary summary;
    summary.add(test::unreadable_entry());
    // This one has a time, second 5, yet the first time below must be null: a skipped entry adds
    // to the two counts and to nothing else.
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
    // The ports 8, 9 and 10 of these fields are counted in the mixed entries, where the layer is
    // 3, so the layer changed on the next line is what empties the list.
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
    // Set in the JSON form, since the summary takes the name from the entry itself. The literal is
    // UTF-8 in bytes: two for the accented letter and three for the euro sign.
    wide["record"]["dev_name"] = "Carte r\xC3\xA9seau \xE2\x82\xAC"; // 14 characters, 17 bytes
    Summary summary;
    summary.add(wide);
    summary.add(test::log_entry(test::log_fields(32), {0, 0}));
    const std::string text = summary.text();
    // The column is 15 wide, the length of "Front-panel PHY". The wide name has 14 characters and
    // so gets one space of padding; counted in bytes it would be 17 and would widen the column for
    // both rows.
    EXPECT_NE(text.find("  dev_id  dev_name         entries  first"), std::string::npos) << text;
    EXPECT_NE(text.find("       7  Carte r\xC3\xA9seau \xE2\x82\xAC         1  1970"), std::string::npos) << text;
    EXPECT_NE(text.find("      32  Front-panel PHY        1  1970"), std::string::npos) << text;
}

// A console capture's records as their --json objects give them: the
// codes that the text carries, and only the texts of errtype and layer.
// The first has no stamp (its record's time stands in), the second broke
// off after its device's name (no time at all), the third is a report
// under an entry header.
std::vector<ordered_json> captured_entries()
{
    return {
        ordered_json::parse(R"({"source":"c.txt","entry":1,"device":"edge-1","data_type":1027,"log":0,"line":3,
            "record":{"dev_id":32,"dev_name":"Front-panel PHY","errtype_text":"WARNING","dev_err_code":132097,
            "dev_err_name":"Front-panel link down","phy_port_layer_name":"Front-panel Ethernet",
            "ports_affected":[8,9],"time_sec":100,"time_usec":5}})"),
        ordered_json::parse(R"({"source":"c.txt","entry":2,"device":"edge-1","data_type":1027,"log":1,"line":20,
            "partial":true,"record":{"dev_id":48,"dev_name":"Packet buffer memory"}})"),
        ordered_json::parse(R"({"source":"c.txt","entry":3,"data_type":1028,
            "stamp":{"sec":200,"usec":0,"utc":"1970-01-01T00:03:20Z"},"line":30,
            "record":{"dev_id":17,"dev_name":"Fabric interface ASIC","dev_err_code":5,
            "phy_port_layer_name":"Fabric link","port_bit_map":[1,512],"time_sec":150}})"),
    };
}

TEST(Summary, CountsACaptureByItsCodesAndByTheTextsOfThoseThatItLacks)
{
    Summary summary;
    // Second 50 makes this the earliest entry, and it names no device, so it shares the null
    // device row with the captured report.
    summary.add(test::log_entry(test::log_fields(32), {50, 0})); // errtype 3, WARNING, by its code
    for (const ordered_json &entry : captured_entries())
        summary.add(entry);
    const ordered_json j = summary.json();
    const ordered_json t50 = stamp(50, 0, "1970-01-01T00:00:50Z");
    const ordered_json t100 = stamp(100, 5, "1970-01-01T00:01:40Z");
    const ordered_json t200 = stamp(200, 0, "1970-01-01T00:03:20Z");
    EXPECT_EQ(j["entries"], 4);
    EXPECT_EQ(j["captured"], 3);
    EXPECT_EQ(j["first"], t50);
    EXPECT_EQ(j["last"], t200); // the stamp, not the report's own time
    // The row of edge-1 holds two records but takes both its times from the one that has a time;
    // the record that broke off adds to the count and leaves the times as they were.
    EXPECT_EQ(j["device_names"],
              (ordered_json{{{"device", "edge-1"}, {"entries", 2}, {"first", t100}, {"last", t100}},
                            {{"device", nullptr}, {"entries", 2}, {"first", t50}, {"last", t200}}}));
    // dev_id is carried: by code, whether decoded or captured.
    EXPECT_EQ(j["devices"][0]["dev_id"], 17);
    // One decoded and one captured record meet in this row because both carry the code 32.
    EXPECT_EQ(j["devices"][1], (ordered_json{{"dev_id", 32}, {"dev_name", "Front-panel PHY"}, {"entries", 2},
                                             {"first", t50}, {"last", t100}}));
    EXPECT_EQ(j["devices"][2], (ordered_json{{"dev_id", 48}, {"dev_name", "Packet buffer memory"}, {"entries", 1},
                                             {"first", nullptr}, {"last", nullptr}}));
    // The record that broke off carries no device error code: a row of its
    // own, after those of its data type's codes.
    ASSERT_EQ(j["dev_err_codes"].size(), 4u);
    // The rows are 1027 with 132097, 1027 with 132098, 1027 without a code, then 1028 with 5, so
    // index 2 is the row without a code. The size is asserted first because indexing a const array
    // past its end is undefined.
    EXPECT_EQ(j["dev_err_codes"][2], (ordered_json{{"data_type", 1027}, {"dev_err_code", nullptr},
                                                        {"dev_err_name", nullptr}, {"entries", 1},
                                                        {"first", nullptr}, {"last", nullptr}}));
    // WARNING has two rows: a text is not turned back into its code, so the captured record stays
    // apart from the decoded one with code 3. Rows with a code come first, then the one with a
    // text, then the one with neither. The report has no row here, as errtype is counted for log
    // records.
    EXPECT_EQ(j["errtypes"],
              (ordered_json{{{"errtype", 3}, {"errtype_text", "WARNING"}, {"entries", 1}, {"first", t50}, {"last", t50}},
                            {{"errtype", nullptr}, {"errtype_text", "WARNING"}, {"entries", 1}, {"first", t100},
                             {"last", t100}},
                            {{"errtype", nullptr}, {"errtype_text", nullptr}, {"entries", 1}, {"first", nullptr},
                             {"last", nullptr}}}));
    // The rows are cut down to layer, name, port and count, which leaves the times out of this
    // comparison.
    ordered_json ports = ordered_json::array();
    for (const ordered_json &row : j["ports"])
        ports.push_back({row["phy_port_layer"], row["phy_port_layer_name"], row["port"], row["entries"]});
    // Order goes by layer code, with null last, then by layer name, then by port. Ports 8 and 9 of
    // Front-panel Ethernet appear twice, once under code 3 and once under no code, for the same
    // reason as WARNING above.
    EXPECT_EQ(ports, ordered_json::parse(R"([[3,"Front-panel Ethernet",8,1],[3,"Front-panel Ethernet",9,1],
        [3,"Front-panel Ethernet",10,1],[null,"Fabric link",1,1],[null,"Fabric link",512,1],
        [null,"Front-panel Ethernet",8,1],[null,"Front-panel Ethernet",9,1]])"));

    const std::string text = summary.text();
    // The line on console captures is there because their count is not zero; the texts expected
    // for the mixed entries, which have none, go straight from Entries to First.
    EXPECT_NE(text.find("Entries: 4\nOf console captures: 3, counted by their texts where they lack the codes (rows "
                        "without a code)\nFirst:   1970-01-01T00:00:50Z\n"),
              std::string::npos)
        << text;
    // A missing code is left blank and a missing text reads "(none given)". The row without times
    // ends right after its count, with no spaces behind it.
    EXPECT_NE(text.find("  errtype  errtype_text  entries  first                 last\n"
                        "        3  WARNING             1  1970-01-01T00:00:50Z  1970-01-01T00:00:50Z\n"
                        "           WARNING             1  1970-01-01T00:01:40Z  1970-01-01T00:01:40Z\n"
                        "           (none given)        1\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("      48  Packet buffer memory         1\n"), std::string::npos) << text;
}

// A capture of records without a time anywhere: counted, with no first and
// last time.
TEST(Summary, OfEntriesWithoutATime)
{
    Summary summary;
    // The record that broke off, the one of the three with neither a stamp nor a time in its
    // record.
    summary.add(captured_entries()[1]);
    const ordered_json j = summary.json();
    EXPECT_EQ(j["entries"], 1);
    EXPECT_TRUE(j["first"].is_null());
    EXPECT_TRUE(j["data_types"][0]["first"].is_null());
    // The capital letter and the colon matter: the column headings still say "first" in lower
    // case.
    EXPECT_EQ(summary.text().find("First:"), std::string::npos);
}

TEST(Summary, WritesAsJsonOnOneLineOrAsText)
{
    const Summary summary = mixed();
    std::FILE *file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    // Both forms go to one file, so the comparison below also shows that the JSON ends in one
    // newline and that the text gets nothing added.
    summary.write(file, true);
    summary.write(file, false);
    // A stream opened for both writing and reading must be flushed or repositioned before it turns
    // from one to the other.
    std::fflush(file);
    std::rewind(file);
    std::string text;
    // c is an int because EOF has to stay distinct from the byte FF.
    for (int c; (c = std::fgetc(file)) != EOF;)
        text += static_cast<char>(c);
    EXPECT_EQ(text, summary.json().dump() + "\n" + summary.text());
    std::fclose(file);

    // On Linux, writes to this device fail as if the disk were full, which gives a write error
    // without filling one.
    std::FILE *full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    // Without a buffer the failure comes during the write itself; with one, a short text could sit
    // in memory until fclose and nothing would be noticed in time. The call has to come before any
    // other use of the stream.
    std::setvbuf(full, nullptr, _IONBF, 0);
    EXPECT_THROW(summary.write(full, false), exlog::view::WriteError);
    std::fclose(full);
}

} // namespace
