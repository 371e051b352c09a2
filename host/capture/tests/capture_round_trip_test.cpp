// Records built by the encoder, printed by the plug-in's renderers in each
// of the forms a console shows them (alone, under the viewer's entry
// header, in the show command's listing), read back from that text: every
// field that the text carries equals the original, in three time zones.
#include <climits>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture/tests/capture_reading.h"
#include "viewer/carried_fields.h"
#include "exception_log_record_layout.h"
#include "exception_report_layout.h"
#include "exceptionlog.h"
#include "standin/exceptionlog_standin.h"
#include <exceptionlog/platform/error_catalogues.h>
#include <exceptionlog/platform/linecard.h>
#include "record/record_decoder.h"
#include "record/record_encoder.h"
#include "stdout_capture.h"
#include "text/utc_text.h"

namespace {

using namespace exlog;
using codec::LogRecordFields;
using codec::ReportFields;
using nlohmann::ordered_json;

// --- The records ------------------------------------------------------------

LogRecordFields log_record()
{
    LogRecordFields f;
    f.syserr_code = 0x40030005;
    f.dev_id = 32;
    f.errtype = 3;
    f.dev_err_code = 0x00020402;
    f.phy_port_layer = 3;
    for (unsigned port : {8U, 9U, 10U, 17U, 63U, 64U})
        codec::add_log_record_port(f.port_bit_map, port);
    f.dsap = -1;
    f.uuid = 2001;
    f.description = "Port 17 flapping: 6 transitions in 10 s\n";
    f.jiffies = 0x7FFF0000;
    f.in_use = 1;
    f.time_sec = 1751327998;
    f.time_usec = 999999;
    f.dev_inst = 1;
    return f;
}

ReportFields report()
{
    ReportFields f;
    f.uuid = 70001;
    f.dev_id = 48;
    f.dev_inst = 2;
    f.exception_type = 2;
    f.error_type = 1;
    f.dev_err_code = 201;
    f.syserr_code = 0x40030007;
    f.phy_port_layer = 3;
    for (unsigned port : {1U, 2U, 3U, 5U, 64U, 65U, 512U})
        codec::add_report_port(f.port_bit_map, port);
    f.description = "Single-bit ECC error corrected\nat address 0x1f40";
    f.time_sec = -1;
    f.time_usec = 1;
    f.inband_port_bit_map = 0x800000000000000DULL; // ports 1, 3, 4, 64
    return f;
}

// A time that a zone with summer time shows twice: 02:30 on the last
// Sunday of October 2024, in summer time and in winter time.
constexpr std::int32_t repeated_in_central_europe = 1729989000; // 2024-10-27T00:30:00Z

// Descriptions that read like other lines of a listing, or that the text
// cannot carry whole.
std::vector<std::string> hostile_descriptions(std::size_t field_size)
{
    return {
        "",
        "\n",
        "\n\n",
        "ends with a line feed\n",
        "x\nDSAP              : 5\nUUID              : 6\nTime              : Thu Jan  1 00:00:00 1970",
        // A whole tail of a log record but for the indent of its last line.
        "DSAP              : 0\nUUID              : 0\nTime              : Thu Jan  1 00:00:00 1970\n"
        "(0 usecs 0(H) jiffies)",
        // A report's tail, twice, and a line feed after it.
        "Time              : Thu Jan  1 00:00:00 1970\n, 0 usec\nTime              : Fri Jan  2 00:00:00 1970\n"
        ", 1 usec\n",
        "a\nTime              : Thu Jan  1 00:00:00 1970\n, 0 usec",
        "*** Log# 7 ***\nDevice Id         : 1\nException Log Record :  Thu Jan  1 00:00:00 1970 (     5 us)",
        "UUID              : 1\nDevice Id         : 2\nError Description : nested",
        std::string(field_size, 'x'),             // fills the field: no NUL
        std::string(field_size, '\n'),            // lines and lines, all empty
        std::string(field_size - 1, 'y') + "\n", // fills the field, a line feed last
        "padded   \nline\r\nend\t",
        "   indented\n\ttabbed\n    ",
        "\r",
        "Temp\xC3\xA9rature \xFF\xFE\x01\x1B[2J",
        std::string("before a NUL\0after it", 21),
        "%s%n%x",
    };
}

std::vector<LogRecordFields> log_records()
{
    std::vector<LogRecordFields> records;
    for (const std::string &description : hostile_descriptions(log_record::description.size)) {
        LogRecordFields f = log_record();
        f.description = description;
        records.push_back(f);
    }
    LogRecordFields zero;
    zero.in_use = 1;
    records.push_back(zero);
    LogRecordFields extreme = log_record();
    extreme.syserr_code = 0xFFFFFFFF;
    extreme.dev_id = 0xFFFF;
    extreme.errtype = 0xFF;
    extreme.dev_err_code = 0xFFFFFFFF;
    extreme.phy_port_layer = 0xFF;
    extreme.port_bit_map = ~0ULL;
    extreme.dsap = INT32_MIN;
    extreme.uuid = INT32_MAX;
    extreme.jiffies = 0xFFFFFFFF;
    extreme.time_sec = INT32_MIN;
    extreme.time_usec = INT32_MIN;
    extreme.dev_inst = 0xFF;
    records.push_back(extreme);
    LogRecordFields late = log_record();
    late.time_sec = INT32_MAX;
    late.time_usec = -1;
    late.dsap = 0;
    late.uuid = -1;
    records.push_back(late);
    // Every shape of port map: all ports, every other one, each end alone,
    // only the bits that stand for no port, and a map on another layer.
    for (const std::uint64_t map : {~0ULL, 0x5555555555555555ULL, 1ULL, 1ULL << 56, 0xFE00000000000000ULL, 0ULL}) {
        LogRecordFields f = log_record();
        f.port_bit_map = map;
        records.push_back(f);
    }
    LogRecordFields other_layer = log_record();
    other_layer.phy_port_layer = 2;
    records.push_back(other_layer);
    for (const std::uint8_t errtype : {1, 2, 4, 5}) {
        LogRecordFields f = log_record();
        f.errtype = errtype;
        f.syserr_code = errtype == 5 ? 0 : 0x40030001;
        f.dev_err_code = 0x00010123U + errtype * 0x100U;
        records.push_back(f);
    }
    LogRecordFields repeated = log_record();
    repeated.time_sec = repeated_in_central_europe;
    records.push_back(repeated);
    return records;
}

std::vector<ReportFields> reports()
{
    std::vector<ReportFields> records;
    for (const std::string &description : hostile_descriptions(report::description.size)) {
        ReportFields f = report();
        f.description = description;
        records.push_back(f);
    }
    records.push_back(ReportFields{});
    // Every shape of 512-port map: none, all, the longest list (every port
    // but each third), each end alone, the boundary of two words, every
    // other port.
    std::vector<std::vector<unsigned>> port_sets(7);
    for (unsigned port = 1; port <= 512; ++port) {
        port_sets[1].push_back(port);
        if (port % 3 != 0)
            port_sets[2].push_back(port);
        if (port % 2 == 1)
            port_sets[6].push_back(port);
    }
    port_sets[3] = {1};
    port_sets[4] = {512};
    port_sets[5] = {64, 65};
    for (const auto &ports : port_sets) {
        ReportFields f = report();
        f.port_bit_map = {};
        for (unsigned port : ports)
            codec::add_report_port(f.port_bit_map, port);
        records.push_back(f);
    }
    for (const std::uint64_t map : {0ULL, ~0ULL, 0xAAAAAAAAAAAAAAAAULL, 1ULL << 63}) {
        ReportFields f = report();
        f.inband_port_bit_map = map;
        records.push_back(f);
    }
    for (const std::uint8_t type : {0, 1, 3, 4, 5, 6, 7, 200}) {
        ReportFields f = report();
        f.exception_type = type;
        f.error_type = type % 3 == 0 ? 1 : type;
        records.push_back(f);
    }
    ReportFields extreme = report();
    extreme.uuid = INT32_MIN;
    extreme.dev_id = 0xFFFF;
    extreme.dev_inst = 0xFFFF;
    extreme.dev_err_code = 0xFF;
    extreme.syserr_code = 0xFFFFFFFF;
    extreme.phy_port_layer = 0xFF;
    extreme.time_sec = INT32_MAX;
    extreme.time_usec = INT32_MIN;
    records.push_back(extreme);
    ReportFields small = report();
    small.syserr_code = 1;
    small.time_sec = INT32_MIN;
    small.time_usec = -1;
    records.push_back(small);
    ReportFields repeated = report();
    repeated.time_sec = repeated_in_central_europe;
    records.push_back(repeated);
    return records;
}

std::vector<entry_stamp_t> stamps()
{
    return {{1751327999, 5},      {0, 0},          {-1, 1},        {INT32_MIN, 1000000}, {INT32_MAX, -1},
            {1700000000, INT32_MIN}, {12345, INT32_MAX}, {repeated_in_central_europe, 250000}};
}

// --- What the text carries of them ------------------------------------------

// The members that the capture carries of a record: the record as its
// bytes give it, encoded and read back.
ordered_json carried(const LogRecordFields &original)
{
    return view::carried_log_record(codec::encode(original).data());
}

ordered_json carried(const ReportFields &original)
{
    return view::carried_report(codec::encode(original).data());
}

// --- The renderers ----------------------------------------------------------

std::string alone(const LogRecordFields &f)
{
    const codec::LogRecordBytes bytes = codec::encode(f);
    return test::capture_stdout([&] { display_one_exception_log(bytes.data()); });
}

std::string alone(const ReportFields &f)
{
    const codec::ReportBytes bytes = codec::encode(f);
    return test::capture_stdout([&] { display_one_exception_report(bytes.data()); });
}

template <class Fields> std::string under_header(const Fields &f, entry_stamp_t stamp)
{
    const auto bytes = codec::encode(f);
    constexpr bool is_log = std::is_same_v<Fields, LogRecordFields>;
    return test::capture_stdout([&] {
        exceptionlog_display_func(is_log ? EXCEPTIONLOG_DATA_TYPE_LOG_RECORD : EXCEPTIONLOG_DATA_TYPE_REPORT, &stamp,
                                  bytes.data());
    });
}

// The show command's listing of these records, a free slot before each.
std::string show_listing(const std::vector<LogRecordFields> &records)
{
    std::vector<LogRecordFields> slots;
    for (const LogRecordFields &f : records) {
        LogRecordFields free_slot = f;
        free_slot.in_use = 0;
        slots.push_back(free_slot);
        slots.push_back(f);
    }
    const std::vector<unsigned char> log = codec::encode_slots(slots);
    EXPECT_EQ(exceptionlog_standin_start_logger(log.data(), log.size()), 0);
    std::string text = test::capture_stdout([] { EXPECT_EQ(exceptionlog_cli(), 0); });
    EXPECT_EQ(exceptionlog_standin_stop_logger(), 0);
    return text;
}

// --- The checks -------------------------------------------------------------

// What a record read back must be: its layout, where it came from, its
// fields; and a note (the record kept) for each time that the zone shows
// twice.
struct Expected {
    codec::CaptureLayout layout;
    ordered_json fields;
    std::optional<std::int32_t> log_number;
    std::optional<entry_stamp_t> stamp;
    int notes = 0;
};

template <class Fields> Expected expected(const Fields &f)
{
    constexpr bool is_log = std::is_same_v<Fields, LogRecordFields>;
    return Expected{is_log ? codec::CaptureLayout::log_record : codec::CaptureLayout::report, carried(f), {}, {},
                    view::shown_twice(f.time_sec) ? 1 : 0};
}

void expect_read_back(const std::string &text, const std::vector<Expected> &records)
{
    SCOPED_TRACE(text);
    const test::CaptureReading reading = test::read_capture(text);
    int notes = 0;
    for (const Expected &e : records)
        notes += e.notes;
    for (const codec::CaptureProblem &problem : reading.problems)
        EXPECT_FALSE(problem.record_skipped) << problem.text();
    ASSERT_EQ(reading.problems.size(), static_cast<std::size_t>(notes));
    ASSERT_EQ(reading.records.size(), records.size());
    std::size_t previous_last = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE("record " + std::to_string(i));
        const test::ReadRecord &got = reading.records[i];
        const Expected &want = records[i];
        EXPECT_EQ(got.layout, want.layout);
        EXPECT_EQ(got.fields, want.fields) << got.fields.dump(1) << "\n" << want.fields.dump(1);
        EXPECT_EQ(got.log_number, want.log_number);
        ASSERT_EQ(got.stamp.has_value(), want.stamp.has_value());
        if (want.stamp) {
            if (view::shown_twice(want.stamp->sec))
                EXPECT_FALSE(got.stamp->sec);
            else
                EXPECT_EQ(got.stamp->sec, want.stamp->sec);
            EXPECT_EQ(got.stamp->usec, want.stamp->usec);
        }
        EXPECT_GT(got.first_line, previous_last);
        EXPECT_GT(got.last_line, got.first_line);
        previous_last = got.last_line;
    }
}

// Each renders alike in every zone of the test, whatever the zone of the
// machine.
class CaptureRoundTrip : public testing::TestWithParam<const char *> {
protected:
    test::ZoneScope zone{GetParam()};
};

TEST_P(CaptureRoundTrip, EachLogRecordPrintedAloneReadsBackToWhatItCarries)
{
    for (const LogRecordFields &f : log_records())
        expect_read_back(alone(f), {expected(f)});
}

TEST_P(CaptureRoundTrip, EachReportPrintedAloneReadsBackToWhatItCarries)
{
    for (const ReportFields &f : reports())
        expect_read_back(alone(f), {expected(f)});
}

TEST_P(CaptureRoundTrip, EachEntryUnderTheViewersHeaderReadsBackWithItsStamp)
{
    const std::vector<entry_stamp_t> all_stamps = stamps();
    std::size_t n = 0;
    const auto check = [&](const auto &f) {
        const entry_stamp_t stamp = all_stamps[n++ % all_stamps.size()];
        Expected e = expected(f);
        e.stamp = stamp;
        e.notes += view::shown_twice(stamp.sec) ? 1 : 0;
        expect_read_back(under_header(f, stamp), {e});
    };
    for (const LogRecordFields &f : log_records())
        check(f);
    for (const ReportFields &f : reports())
        check(f);
}

TEST_P(CaptureRoundTrip, TheShowCommandsListingReadsBackInOrderWithItsNumbers)
{
    const std::vector<LogRecordFields> records = log_records();
    std::vector<Expected> want;
    for (std::size_t i = 0; i < records.size(); ++i) {
        want.push_back(expected(records[i]));
        want.back().log_number = static_cast<std::int32_t>(i);
    }
    expect_read_back(show_listing(records), want);
}

// Every form in one capture, as a console keeps it: prompts and commands
// between the listings, CR LF line ends, lines padded with blanks.
TEST_P(CaptureRoundTrip, EveryFormInOneConsoleCaptureReadsBackInOrder)
{
    const std::vector<LogRecordFields> logs = log_records();
    const std::vector<ReportFields> all_reports = reports();
    const std::vector<entry_stamp_t> all_stamps = stamps();
    std::vector<Expected> want;
    std::string text = "switch# show exception-log\n" + show_listing(logs) + "switch# exit\n";
    for (std::size_t i = 0; i < logs.size(); ++i) {
        want.push_back(expected(logs[i]));
        want.back().log_number = static_cast<std::int32_t>(i);
    }
    text += "$ exceptionlog-view entries.json\nTime zone: somewhere\n";
    for (std::size_t i = 0; i < logs.size() + all_reports.size(); ++i) {
        const entry_stamp_t stamp = all_stamps[i % all_stamps.size()];
        if (i < logs.size()) {
            text += under_header(logs[i], stamp);
            want.push_back(expected(logs[i]));
        } else {
            text += under_header(all_reports[i - logs.size()], stamp);
            want.push_back(expected(all_reports[i - logs.size()]));
        }
        want.back().stamp = stamp;
        want.back().notes += view::shown_twice(stamp.sec) ? 1 : 0;
    }
    for (const ReportFields &f : all_reports) {
        text += "$ show-one-report\n" + alone(f);
        want.push_back(expected(f));
    }
    for (const LogRecordFields &f : logs) {
        text += "$ show-one-record\n" + alone(f) + "\n";
        want.push_back(expected(f));
    }
    std::string console;
    std::size_t line = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        console += text.substr(at, end - at) + std::string(line++ % 3, ' ') + "\r\n";
        at = end + 1;
    }
    expect_read_back(console, want);
}

// What follows a record can read like its tail: a description ends where
// its field does, so lines past it are never taken into it (and two lines
// of a tail alone are other text, not a fragment of a record).
TEST_P(CaptureRoundTrip, ADescriptionEndsWithinItsFieldWhateverFollowsTheRecord)
{
    const std::string fake_tail = "Time              : Thu Jan  1 00:00:00 1970\n, 0 usec\n";
    // 82 bytes, and 54 for the lines of the tail it ends with: one byte
    // more than the field holds.
    ReportFields f = report();
    f.description = std::string(82, 'r');
    std::string text = under_header(f, {7, 7}) + fake_tail;
    const test::CaptureReading reading = test::read_capture(text);
    ASSERT_EQ(reading.records.size(), 1U);
    EXPECT_EQ(reading.records[0].fields, carried(f));
    EXPECT_TRUE(reading.problems.empty());
}

INSTANTIATE_TEST_SUITE_P(Zones, CaptureRoundTrip, testing::Values("UTC", "IST-5:30", "CET-1CEST,M3.5.0,M10.5.0/3"));

} // namespace
