#include "sample_log.h"

#include <initializer_list>

#include "record_encoder.h"
#include "utc_text.h"

namespace exlog::shell {

namespace {

using codec::LogRecordFields;

std::uint64_t ports(std::initializer_list<unsigned> numbers)
{
    std::uint64_t map = 0;
    for (unsigned port : numbers)
        codec::add_log_record_port(map, port);
    return map;
}

std::int32_t utc(const char *text)
{
    return codec::seconds_from_utc_text(text);
}

std::vector<LogRecordFields> sample_records()
{
    std::vector<LogRecordFields> slots(8);

    // A multi-bit memory error on the forwarding ASIC that took ports down.
    LogRecordFields &ecc = slots[0];
    ecc.in_use = 1;
    ecc.dev_id = 16;
    ecc.dev_inst = 0;
    ecc.dev_err_code = 0x00010302;
    ecc.errtype = 1;
    ecc.syserr_code = 0x40030008;
    ecc.phy_port_layer = 3;
    ecc.port_bit_map = ports({8, 9, 10, 11, 24});
    ecc.dsap = 5;
    ecc.uuid = 1001;
    ecc.description = "Packet buffer multi-bit ECC error at bank 2, address 0x0003f2c0\n";
    ecc.jiffies = 0x0001A2B3;
    ecc.time_sec = utc("2024-03-14T09:26:53Z");
    ecc.time_usec = 123456;

    // A free slot that still holds an old record: not shown.
    LogRecordFields &stale = slots[1];
    stale.in_use = 0;
    stale.dev_id = 32;
    stale.description = "stale record of a free slot";
    stale.time_sec = utc("2020-01-01T00:00:00Z");

    // A front-panel link that went down.
    LogRecordFields &link = slots[2];
    link.in_use = 1;
    link.dev_id = 32;
    link.dev_inst = 2;
    link.dev_err_code = 0x00020401;
    link.errtype = 3;
    link.syserr_code = 0x40030005;
    link.phy_port_layer = 3;
    link.port_bit_map = ports({33, 35, 36, 64});
    link.dsap = 12;
    link.uuid = 1002;
    link.description = "Link down on port 33: loss of signal";
    link.jiffies = 0x00C0FFEE;
    link.time_sec = utc("2023-11-02T17:45:00Z");
    link.time_usec = 500;

    // Fabric CRC errors: its layer carries no port map, so the bits that
    // the slot holds are not shown. Its description runs over two lines.
    LogRecordFields &crc = slots[3];
    crc.in_use = 1;
    crc.dev_id = 17;
    crc.dev_inst = 1;
    crc.dev_err_code = 0x00020501;
    crc.errtype = 2;
    crc.syserr_code = 0x40030011;
    crc.phy_port_layer = 2;
    crc.port_bit_map = ports({8, 9});
    crc.dsap = 7;
    crc.uuid = 1003;
    crc.description = "CRC errors on fabric link 4\nrate 1200/s\n";
    crc.jiffies = 0x2F;
    crc.time_sec = utc("1969-07-20T20:17:40Z");

    // Slot 4 is free and empty.

    // A temperature warning at the very start of the calendar time.
    LogRecordFields &heat = slots[5];
    heat.in_use = 1;
    heat.dev_id = 96;
    heat.dev_inst = 3;
    heat.dev_err_code = 0x00040c01;
    heat.errtype = 4;
    heat.syserr_code = 0x4003000c;
    heat.phy_port_layer = 0;
    heat.dsap = 0;
    heat.uuid = 1004;
    heat.description = "Inlet temperature 71 C, threshold 70 C";
    heat.jiffies = 0;
    heat.time_sec = 0;

    // Codes that no catalogue knows, extreme values and an empty description.
    LogRecordFields &odd = slots[6];
    odd.in_use = 1;
    odd.dev_id = 4660;
    odd.dev_inst = 255;
    odd.dev_err_code = 0x00990a77;
    odd.errtype = 0;
    odd.syserr_code = 0x12345678;
    odd.phy_port_layer = 9;
    odd.dsap = -1;
    odd.uuid = -2147483647 - 1;
    odd.jiffies = 0xFFFFFFFF;
    odd.time_sec = utc("1901-12-13T20:45:52Z");
    odd.time_usec = -1;

    // In-use byte 2: not a record in use.
    LogRecordFields &other = slots[7];
    other.in_use = 2;
    other.dev_id = 1;
    other.description = "in-use byte 2";
    return slots;
}

} // namespace

std::vector<unsigned char> sample_slots()
{
    return codec::encode_slots(sample_records());
}

} // namespace exlog::shell
