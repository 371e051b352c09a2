// The plug-in as the device software's C code uses it: device_software.c
// includes the public header as C and calls the exported functions; this
// executable links libexceptionlog.so, never the static library, and
// provides the platform functions that the shared library leaves undefined.
#include <dlfcn.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "device_software.h"
#include "fake_platform.h"
#include "record/record_encoder.h"
#include "stdout_capture.h"

namespace {

using exlog::test::capture_stdout;
using exlog::test::fake;
using testing::ElementsAre;

// One record of each kind, and their lines with the double's default texts.
exlog::codec::LogRecordBytes sample_log_record()
{
    // Values are picked so that each can be followed into log_record_lines: 0x1234 appears there
    // as 1234(H) and, in the catalogue's text, as its decimal 4660.
    exlog::codec::LogRecordFields f;
    f.syserr_code = 9;
    f.dev_id = 7;
    f.errtype = 3;
    f.dev_err_code = 0x1234;
    f.phy_port_layer = 3;
    exlog::codec::add_log_record_port(f.port_bit_map, 8);
    exlog::codec::add_log_record_port(f.port_bit_map, 64);
    f.dsap = -1;
    f.uuid = 42;
    // The text brings its own newline, yet the expected line ends in just one. The report's
    // description has none and its line still ends in one.
    f.description = "fan stopped\n";
    f.jiffies = 0x1F;
    // The show command prints in-use records only, and its test below sends this same record.
    f.in_use = 1;
    f.time_sec = 0;
    f.time_usec = 5;
    f.dev_inst = 2;
    return exlog::codec::encode(f);
}

// The spaces after the last two newlines are part of the output: one starts the line with the
// microseconds, the other ends the record. A change of layout here must be matched in the renderer
// byte for byte.
const std::string log_record_lines = "Device Id         : 7\n"
                                     "Device Name       : dev-7\n"
                                     "Device Error Code : 1234(H)\n"
                                     "Device Error Type : errtype-2\n"
                                     "Device Error Name : deverr-4660\n"
                                     "Device Instance   : 2\n"
                                     "Sys Error         : syserr-9\n"
                                     "Errtype           : WARNING\n"
                                     "PhyPortLayer      : layer-3\n"
                                     "Port(s) Affected  : 8, 64\n"
                                     "Error Description : fan stopped\n"
                                     "DSAP              : -1\n"
                                     "UUID              : 42\n"
                                     "Time              : Thu Jan  1 00:00:00 1970\n "
                                     "                   (5 usecs 1F(H) jiffies) \n ";

exlog::codec::ReportBytes sample_report()
{
    exlog::codec::ReportFields f;
    f.uuid = -7;
    f.dev_id = 9;
    f.dev_inst = 1;
    f.exception_type = 2;
    f.error_type = 1;
    f.dev_err_code = 200;
    // One value in two forms: 0x1f in the code line and 31 in the catalogue's text.
    f.syserr_code = 0x1F;
    f.phy_port_layer = 4;
    // Ports past 64 show that this map is wider than the in-band one. The two lists are also
    // written differently: "1,65,512" without spaces, against "1, 64" from the range list.
    exlog::codec::add_report_port(f.port_bit_map, 1);
    exlog::codec::add_report_port(f.port_bit_map, 65);
    exlog::codec::add_report_port(f.port_bit_map, 512);
    exlog::codec::add_range_list_port(f.inband_port_bit_map, 1);
    exlog::codec::add_range_list_port(f.inband_port_bit_map, 64);
    f.description = "link flap";
    f.time_sec = 0;
    f.time_usec = 3;
    return exlog::codec::encode(f);
}

const std::string report_lines = "UUID              : -7\n"
                                 "Device Id         : 9\n"
                                 "Device Name       : dev-9\n"
                                 "Device Inst       : 1\n"
                                 "Exception Type    : TRANSIENT\n"
                                 "Error Type        : SW\n"
                                 "Dev Error Code    : 200\n"
                                 "Syserr Code       : 0x1f\n"
                                 "Syserr String     : syserr-31\n"
                                 "PhyPortLayer      : layer-4\n"
                                 "Port(s) Affected  : 1,65,512\n"
                                 "Inband port(s)    : 1, 64\n"
                                 "Error Description : link flap\n"
                                 "Time              : Thu Jan  1 00:00:00 1970\n"
                                 ", 3 usec\n";

// A record placed one byte past an aligned address, as records lie in an
// answer whose slots are 330 bytes apart.
template <std::size_t N> std::vector<unsigned char> at_odd_address(const std::array<unsigned char, N> &record)
{
    // The vector's storage is aligned, so index 1 is an odd address; a 330-byte record gives 331
    // bytes. Callers must pass data() + 1, as byte 0 is only the 0xEE filler.
    std::vector<unsigned char> bytes(N + 1, 0xEE);
    std::memcpy(bytes.data() + 1, record.data(), N);
    return bytes;
}

class FromC : public testing::Test {
protected:
    // The double's state is shared by the whole process, and its payload may still point to a
    // record local to the test before, so each test starts from a reset.
    void SetUp() override { exlog::test::reset_fake(); }
};

TEST_F(FromC, CallsGoToTheLoadedSharedLibrary)
{
    // RTLD_NOLOAD loads nothing: it gives a handle only where the library is already in the
    // process, so a null here would mean that the calls in these tests go elsewhere.
    void *loaded = dlopen(EXCEPTIONLOG_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(loaded, nullptr) << EXCEPTIONLOG_LIBRARY << " is not loaded in this process";
    // Drops only the reference that dlopen added; the library stays loaded as a dependency of the
    // executable.
    dlclose(loaded);
}

// The 64-bit map crosses the call in two halves on a 32-bit processor; rows
// with ports in each half and across the middle show both arrive.
struct PortListRow {
    std::uint64_t map;
    const char *text;
};

// GoogleTest finds this by the argument's type and shows the map in hex in failure messages, in
// place of the struct's raw bytes.
void PrintTo(const PortListRow &row, std::ostream *os)
{
    *os << std::hex << std::showbase << row.map;
}

class PortListFromC : public FromC, public testing::WithParamInterface<PortListRow> {};

TEST_P(PortListFromC, TextAndLength)
{
    const device_port_list list = device_port_list_of(GetParam().map);
    const std::string expected = GetParam().text;
    // device_port_list_of fills the struct with 0x7F before the call, so the text compares equal
    // only if the function wrote its own terminator, even for the empty map.
    EXPECT_EQ(std::string(list.text), expected);
    // The length leaves out the terminating NUL: "1, 3-4" counts 6.
    EXPECT_EQ(list.length, static_cast<std::int32_t>(expected.size()));
}

// Bit n stands for port n + 1. 0xD has bits 0, 2 and 3 set, so ports 1, 3 and 4, and the
// neighbours join into "1, 3-4". 0x180000000 has bits 31 and 32, one on each side of the middle,
// and must still give the single range "32-33".
INSTANTIATE_TEST_SUITE_P(Maps, PortListFromC,
                         testing::Values(PortListRow{0, ""}, PortListRow{0x1, "1"},
                                         PortListRow{0xD, "1, 3-4"},
                                         PortListRow{0x8000000000000000, "64"},
                                         PortListRow{0x8000000000000001, "1, 64"},
                                         PortListRow{0x00000000FFFFFFFF, "1-32"},
                                         PortListRow{0xFFFFFFFF00000000, "33-64"},
                                         PortListRow{0x0000000180000000, "32-33"},
                                         PortListRow{0xFFFFFFFFFFFFFFFF, "1-64"}));

TEST_F(FromC, RenderersPrintTheRecordLines)
{
    // The copy has to be a named variable: the renderer gets a bare pointer into it.
    const auto record = at_odd_address(sample_log_record());
    EXPECT_EQ(capture_stdout([&] { device_show_log_record(record.data() + 1); }), log_record_lines);
    const auto report = at_odd_address(sample_report());
    EXPECT_EQ(capture_stdout([&] { device_show_report(report.data() + 1); }), report_lines);
}

// The shell's command and the display call behind it run the same exchange.
struct EntryPoint {
    const char *name;
    std::int32_t (*run)();
};

void PrintTo(const EntryPoint &entry, std::ostream *os)
{
    *os << entry.name;
}

class ShowCommandFromC : public FromC, public testing::WithParamInterface<EntryPoint> {};

TEST_P(ShowCommandFromC, PrintsTheOneRecordOfTheAnswerAndReleasesAll)
{
    const auto record = sample_log_record();
    // The double is given a bare pointer, so record must outlive the call below.
    fake().payload = record.data();
    // The size of exactly one record makes the answer a single slot, which is why the expected
    // output stops after Log# 0.
    fake().payload_size = static_cast<std::uint32_t>(record.size());
    // Starts at a value other than the expected 0, so that a call that never ran cannot pass.
    std::int32_t result = -1;
    const std::string out = capture_stdout([&] { result = GetParam().run(); });
    EXPECT_EQ(out, "\n*** Log# 0 ***\n" + log_record_lines);
    EXPECT_EQ(result, 0);
    // ElementsAre checks the order as well as the calls. The handle 5 from the bind must reach
    // each queue call, the payload must be read before mts_drop gives the message back, and the
    // unbind comes last.
    EXPECT_THAT(fake().calls,
                ElementsAre("mts_bind(2, -1, Exp logger CLI)", "mts_send(5, 7008, 0, 0, 0, 0, 0)",
                            "mts_recv(5)", "mts_opc_get(msg)", "mts_payload_get(msg)",
                            "mts_payload_size(msg)", "mts_drop(5, msg)", "mts_unbind(5, 0)"));
}

TEST_P(ShowCommandFromC, FailedBindReturnsOne)
{
    fake().bind_result = -1;
    // The error number that the double reports, which has to turn up at the end of the printed
    // message.
    fake().errnos = {12};
    std::int32_t result = -1;
    const std::string out = capture_stdout([&] { result = GetParam().run(); });
    EXPECT_EQ(out, "Failed to get mts queue handle for Exp logger CLI: 12\n");
    EXPECT_EQ(result, 1);
    // A failed bind leaves nothing to release, so no send, drop or unbind may follow; the error is
    // asked for with the failed handle itself, -1.
    EXPECT_THAT(fake().calls, ElementsAre("mts_bind(2, -1, Exp logger CLI)", "mts_errno_get(-1)"));
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(EntryPoints, ShowCommandFromC,
                         testing::Values(EntryPoint{"exceptionlog_cli", device_shell_show_exception_log},
                                         EntryPoint{"exceptionlog_display", device_display_exception_log}),
                         [](const auto &info) { return std::string(info.param.name); });

// The viewer's callback: header, empty line, then the entry or a message.
enum class Entry { log_record, report, none };

struct StoredEntryRow {
    const char *name;
    std::int32_t data_type;
    std::int32_t usec;
    // Chooses the bytes passed as data, separately from data_type, so that a row can pair a valid
    // record with a type that does not exist.
    Entry entry;
    std::string text;
    std::int32_t result;
};

void PrintTo(const StoredEntryRow &row, std::ostream *os)
{
    *os << row.name;
}

const std::string header = "\nException Log Record :  Thu Jan  1 00:00:00 1970 \n\n";
// The microseconds are padded to six places, so 123 gets three spaces before it. With 0 the whole
// bracket is left out, as in the header above.
const std::string header_123us = "\nException Log Record :  Thu Jan  1 00:00:00 1970 (   123 us) \n\n";

class StoredEntryFromC : public FromC, public testing::WithParamInterface<StoredEntryRow> {};

TEST_P(StoredEntryFromC, HeaderThenEntry)
{
    const StoredEntryRow &row = GetParam();
    const auto record = at_odd_address(sample_log_record());
    const auto report = at_odd_address(sample_report());
    // Entry::none gives the null pointer that the NullData row needs.
    const void *data = row.entry == Entry::log_record ? record.data() + 1
                       : row.entry == Entry::report   ? report.data() + 1
                                                      : nullptr;
    // 1 is neither of the results the rows expect, 0 and -22, so the value must come from the
    // call.
    std::int32_t result = 1;
    const std::string out = capture_stdout([&] { result = device_view_entry(row.data_type, 0, row.usec, data); });
    EXPECT_EQ(out, row.text);
    EXPECT_EQ(result, row.result);
}

// The refused rows still expect the header: null data and an unknown type are reported below it,
// and -22 is returned after printing. UnknownType passes a real record, so that only the type can
// be the cause.
INSTANTIATE_TEST_SUITE_P(
    Entries, StoredEntryFromC,
    testing::Values(
        StoredEntryRow{"LogRecord", 1027, 0, Entry::log_record, header + log_record_lines, 0},
        StoredEntryRow{"Report", 1028, 123, Entry::report, header_123us + report_lines, 0},
        StoredEntryRow{"NullData", 1027, 0, Entry::none,
                       header + "Null data ptr passed to exceptionlog_display_func\n", -22},
        StoredEntryRow{"UnknownType", 5, 0, Entry::log_record, header + "Unknown data type: 5\n", -22}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(FromC, StoredEntryWithoutStampIsRefusedUnread)
{
    const auto record = sample_log_record();
    std::int32_t result = 0;
    // The captured text is dropped on purpose of the check: the result and the lookups decide this
    // test, and the capture keeps any output out of the test log.
    capture_stdout([&] { result = device_view_entry_unstamped(1027, record.data()); });
    EXPECT_EQ(result, -22);
    // Rendering a log record asks the platform for names, such as the device's, so an empty list
    // shows that the entry was not rendered.
    EXPECT_THAT(fake().lookups, testing::IsEmpty()) << "the entry was rendered";
}

} // namespace
