// The decoder reads every field at its offset, most significant byte first,
// from any address; what the encoder writes decodes to the same fields; the
// port maps give their port numbers.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "record/record_decoder.h"

namespace {

using namespace exlog::codec;

// Every byte of a record set by hand at its offset, counting up, so that a
// field read from a neighbour's bytes shows.
template <std::size_t N> std::array<unsigned char, N + 1> counting_bytes()
{
    // One byte longer than the record, so that a record starting at the second byte still ends
    // inside the array.
    std::array<unsigned char, N + 1> bytes{};
    // The values wrap to 0 at index 255. In a log record that lies in the tail, past the last
    // field at byte 169, so no two field bytes are equal.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i + 1);
    return bytes;
}

TEST(DecodeLogRecord, ReadsEachFieldAtItsOffsetFromAnOddAddress)
{
    auto buffer = counting_bytes<330>(); // the record starts at buffer + 1
    unsigned char *r = buffer.data() + 1; // byte i of the record holds i + 2
    // Without this NUL the description would run to all 128 bytes, since none of the values
    // counted there is 0.
    r[28 + 3] = 0;                        // description "\x1e\x1f\x20"
    const LogRecordFields f = decode_log_record(r);
    // A field at offset k begins with the value k + 2, so each expected number also tells the
    // offset: dev_err_code begins with 0x09 and therefore sits at byte 7.
    EXPECT_EQ(f.syserr_code, 0x02030405U);
    EXPECT_EQ(f.dev_id, 0x0607);
    EXPECT_EQ(f.errtype, 0x08);
    EXPECT_EQ(f.dev_err_code, 0x090A0B0CU);
    EXPECT_EQ(f.phy_port_layer, 0x0D);
    EXPECT_EQ(f.port_bit_map, 0x0E0F101112131415U);
    EXPECT_EQ(f.dsap, 0x16171819);
    EXPECT_EQ(f.uuid, 0x1A1B1C1D);
    EXPECT_EQ(f.description, "\x1e\x1f\x20");
    EXPECT_EQ(f.jiffies, 0x9E9FA0A1U);
    EXPECT_EQ(f.in_use, 0xA2);
    // The top bit is set, so the signed field reads as a negative number and the expected value is
    // cast to match.
    EXPECT_EQ(f.time_sec, static_cast<std::int32_t>(0xA3A4A5A6U));
    EXPECT_EQ(f.time_usec, static_cast<std::int32_t>(0xA7A8A9AAU));
    EXPECT_EQ(f.dev_inst, 0xAB);
}

TEST(DecodeReport, ReadsEachFieldAtItsOffsetFromAnOddAddress)
{
    auto buffer = counting_bytes<232>();
    unsigned char *r = buffer.data() + 1;
    // The report's description starts at byte 81, so this leaves it two bytes long.
    r[81 + 2] = 0;
    const ReportFields f = decode_report(r);
    EXPECT_EQ(f.uuid, 0x02030405);
    EXPECT_EQ(f.dev_id, 0x0607);
    EXPECT_EQ(f.dev_inst, 0x0809);
    EXPECT_EQ(f.exception_type, 0x0A);
    EXPECT_EQ(f.error_type, 0x0B);
    EXPECT_EQ(f.dev_err_code, 0x0C);
    // dev_err_code is byte 10 and syserr_code starts at byte 12; the 0x0D in byte 11 belongs to no
    // field and must not turn up in either.
    EXPECT_EQ(f.syserr_code, 0x0E0F1011U);
    EXPECT_EQ(f.phy_port_layer, 0x12);
    EXPECT_EQ(f.port_bit_map[0], 0x131415161718191AU);
    // The last word starts 56 bytes after the first, at byte 73, hence the leading 0x4B.
    EXPECT_EQ(f.port_bit_map[7], 0x4B4C4D4E4F505152U);
    EXPECT_EQ(f.description, "\x53\x54");
    EXPECT_EQ(f.time_sec, static_cast<std::int32_t>(0xDADBDCDDU));
    EXPECT_EQ(f.time_usec, static_cast<std::int32_t>(0xDEDFE0E1U));
    EXPECT_EQ(f.inband_port_bit_map, 0xE2E3E4E5E6E7E8E9U);
}

TEST(DecodeLogRecord, DescriptionWithoutNulIsTheWholeField)
{
    LogRecordFields in;
    // Exactly the field's size, so encode accepts it and writes no NUL for the decoder to stop at.
    in.description = std::string(128, 'd');
    const auto bytes = encode(in);
    EXPECT_EQ(decode_log_record(bytes.data()).description, std::string(128, 'd'));
}

TEST(DecodeReport, DescriptionWithoutNulIsTheWholeField)
{
    ReportFields in;
    // A report's description field is 135 bytes, seven more than a log record's.
    in.description = std::string(135, 'r');
    const auto bytes = encode(in);
    EXPECT_EQ(decode_report(bytes.data()).description, std::string(135, 'r'));
}

// Extreme values through the encoder and back: the bytes written again are
// the bytes read.
TEST(DecodeLogRecord, ReadsBackWhatTheEncoderWrites)
{
    LogRecordFields in;
    in.syserr_code = 0xFFFFFFFFU;
    in.dev_id = 65535;
    in.errtype = 255;
    in.dev_err_code = 0x8000F300U;
    in.phy_port_layer = 3;
    // Bit 63 stands for no port, yet it has to survive: encoding and decoding carry the map as a
    // plain integer, and only log_record_ports leaves such bits out.
    in.port_bit_map = 0x8000000000000001U;
    in.dsap = -1;
    in.uuid = INT32_MIN;
    // Line breaks are ordinary bytes of a description; only a NUL ends it.
    in.description = "two\nlines\n";
    in.jiffies = 0xAB;
    in.in_use = 1;
    in.time_sec = INT32_MIN;
    in.time_usec = -1;
    in.dev_inst = 200;
    const auto bytes = encode(in);
    const LogRecordFields out = decode_log_record(bytes.data());
    // Every field set above is non-zero, so one that the decoder skipped would come back as its
    // default and change these bytes.
    EXPECT_EQ(encode(out), bytes);
    EXPECT_EQ(out.description, in.description);
    EXPECT_EQ(out.uuid, INT32_MIN);
    EXPECT_EQ(out.time_usec, -1);
}

TEST(DecodeReport, ReadsBackWhatTheEncoderWrites)
{
    ReportFields in;
    in.uuid = -1;
    in.dev_id = 65534;
    in.dev_inst = 65535;
    in.exception_type = 7;
    in.error_type = 1;
    in.dev_err_code = 255;
    in.syserr_code = 0xAB;
    in.phy_port_layer = 255;
    // Ports 1 and 512, the two ends of the map.
    in.port_bit_map = {1, 0, 0, 0, 0, 0, 0, 0x8000000000000000U};
    in.description = "report";
    in.time_sec = INT32_MAX;
    in.time_usec = 123;
    in.inband_port_bit_map = 5;
    const auto bytes = encode(in);
    const ReportFields out = decode_report(bytes.data());
    EXPECT_EQ(encode(out), bytes);
    EXPECT_EQ(out.port_bit_map, in.port_bit_map);
    EXPECT_EQ(out.description, "report");
}

// One 64-bit map with the ports it means under each of the two numberings, which differ by 7: bit
// 0 is port 8 in a log record and port 1 in a range list.
struct PortRow {
    const char *name;
    std::uint64_t map;
    std::vector<unsigned> log_record; // the ports of a log record's map
    std::vector<unsigned> range_list; // the ports of a 64-bit range-list map
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of PortRow;
// a failure then prints the row's name and not its raw bytes.
void PrintTo(const PortRow &row, std::ostream *os)
{
    *os << row.name;
}

class MapPorts : public testing::TestWithParam<PortRow> {};

// Checks each row both ways: the map gives the listed ports, and adding those ports to an empty
// map gives the map again.
TEST_P(MapPorts, AreTheEncodersPortsBack)
{
    const PortRow &row = GetParam();
    EXPECT_EQ(log_record_ports(row.map), row.log_record);
    EXPECT_EQ(range_list_ports(row.map), row.range_list);

    std::uint64_t log_map = 0;
    for (unsigned port : row.log_record)
        add_log_record_port(log_map, port);
    EXPECT_EQ(log_map, row.map & 0x01FFFFFFFFFFFFFFU); // bits 57 to 63 stand for no port
    std::uint64_t range_map = 0;
    for (unsigned port : row.range_list)
        add_range_list_port(range_map, port);
    // Compared without a mask, because all 64 bits of a range-list map have a port.
    EXPECT_EQ(range_map, row.map);
}

// The last two rows meet at the edge of a log record's map: bit 56 is its last port, 64, and the
// bits above it list nothing there but ports 58 to 64 in a range list. The names become part of
// the test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, MapPorts,
                         testing::Values(PortRow{"empty", 0, {}, {}}, PortRow{"bit_0", 1, {8}, {1}},
                                         PortRow{"bits_0_and_2", 5, {8, 10}, {1, 3}},
                                         PortRow{"bit_56", std::uint64_t{1} << 56, {64}, {57}},
                                         PortRow{"bits_57_to_63", 0xFE00000000000000U, {}, {58, 59, 60, 61, 62, 63, 64}}),
                         [](const testing::TestParamInfo<PortRow> &info) { return std::string(info.param.name); });

TEST(ReportPorts, NumberEveryWordFromItsFirstPort)
{
    std::array<std::uint64_t, 8> map{};
    // Ports 64 and 65 lie on either side of the border between words 0 and 1; 300 falls inside
    // word 4, and 1 and 512 are the ends.
    for (unsigned port : {1U, 64U, 65U, 300U, 512U})
        add_report_port(map, port);
    EXPECT_EQ(report_ports(map), (std::vector<unsigned>{1, 64, 65, 300, 512}));
    EXPECT_TRUE(report_ports({}).empty());
}

} // namespace
