/*
 * Builds the built-in log from JSON text kept in the program. Each inner array lists bare values;
 * sample_records pairs them with the field names of the log record table, converts the resulting
 * objects into records, and sample_slots encodes those into slot bytes. The text is parsed anew on
 * each call, so a mistake in it shows up as an exception at run time, not when the program is
 * built.
 */
#include "shell/sample_log.h"

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "record/record_encoder.h"
#include "record/record_fields.h"
#include "json/record_from_json.h"

namespace exlog::shell {

namespace {

using codec::LogRecordFields;

// Each slot's values in the order of the log record's field table
// (record_fields.h), read as the JSON log reader reads its members: codes
// in hex text, times as UTC text, port maps as their ports.
constexpr std::string_view sample_json = R"([
  // A multi-bit memory error on the forwarding ASIC that took ports down.
  ["0x40030008", 16, 1, "0x00010302", 3, [8, 9, 10, 11, 24], 5, 1001,
   "Packet buffer multi-bit ECC error at bank 2, address 0x0003f2c0\n", "0x0001A2B3", 1,
   "2024-03-14T09:26:53Z", 123456, 0],
  // A free slot that still holds an old record: not shown.
  [0, 32, 0, 0, 0, 0, 0, 0, "stale record of a free slot", 0, 0, "2020-01-01T00:00:00Z", 0, 0],
  // A front-panel link that went down.
  ["0x40030005", 32, 3, "0x00020401", 3, [33, 35, 36, 64], 12, 1002, "Link down on port 33: loss of signal",
   "0x00C0FFEE", 1, "2023-11-02T17:45:00Z", 500, 2],
  // Fabric CRC errors: its layer carries no port map, so the bits that
  // the slot holds are not shown. Its description runs over two lines.
  ["0x40030011", 17, 2, "0x00020501", 2, [8, 9], 7, 1003, "CRC errors on fabric link 4\nrate 1200/s\n", "0x2F", 1,
   "1969-07-20T20:17:40Z", 0, 1],
  // Free and empty.
  [0, 0, 0, 0, 0, 0, 0, 0, "", 0, 0, 0, 0, 0],
  // A temperature warning at the very start of the calendar time.
  ["0x4003000c", 96, 4, "0x00040c01", 0, 0, 0, 1004, "Inlet temperature 71 C, threshold 70 C", 0, 1, 0, 0, 3],
  // Codes that no catalogue knows, extreme values and an empty description.
  ["0x12345678", 4660, 0, "0x00990a77", 9, 0, -1, -2147483648, "", "0xFFFFFFFF", 1, "1901-12-13T20:45:52Z", -1,
   255],
  // In-use byte 2: not a record in use.
  [0, 1, 0, 0, 0, 0, 0, 0, "in-use byte 2", 0, 2, 0, 0, 0]
])";

std::vector<LogRecordFields> sample_records()
{
    std::vector<std::string_view> names;
    // The names are collected in table order, and the sample's values are matched to them by
    // position alone. Reordering or adding a field in the table means changing every row of the
    // sample with it.
    codec::for_each_field<codec::log_record_table>([&](const auto &row) { names.push_back(row.name); });
    std::vector<LogRecordFields> slots;
    // The last two arguments let the parser throw on bad text and skip comments; without the
    // second, the // lines in the sample would be errors. The parsed array lives until the loop
    // ends.
    for (const nlohmann::json &values : nlohmann::json::parse(sample_json, nullptr, true, true)) {
        nlohmann::json record = nlohmann::json::object();
        // The first name takes "0x40030008" from the first row, the second takes 16, and so on. A
        // row with too few values throws from at(); surplus values at its end would be ignored
        // silently.
        for (std::size_t i = 0; i < names.size(); ++i)
            record[std::string(names[i])] = values.at(i);
        // Slots keep the order of the rows, free ones included, so a row's position in the text is
        // its slot number counted from 0.
        slots.push_back(codec::log_record_from_json(record));
    }
    return slots;
}

} // namespace

std::vector<unsigned char> sample_slots()
{
    return codec::encode_slots(sample_records());
}

} // namespace exlog::shell
