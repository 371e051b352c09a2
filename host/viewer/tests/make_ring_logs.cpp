// Writes two listings of one device's ring log, taken an hour apart, into
// the directory given: ring-old.bin (40 slots holding records 0 to 39) and
// ring-new.bin, in which the logger has since written records 40 to 49 over
// the oldest, wrapping: records 40 to 46 in slots 33 to 39, 47 to 49 in
// slots 0 to 2. ring-old.jsonl holds the old listing's records as JSON
// entries, by their fields' names. Record k was logged at 00:00 plus k
// times 6 minutes on 2025-07-01.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "record/record_encoder.h"

namespace {

using exlog::codec::LogRecordFields;

constexpr std::int32_t first_time = 1751328000; // 2025-07-01T00:00:00Z

LogRecordFields record(int k)
{
    LogRecordFields f;
    f.syserr_code = 0x40030005;
    f.dev_id = static_cast<std::uint16_t>(16 * (1 + k % 3));
    f.errtype = static_cast<std::uint8_t>(1 + k % 4);
    f.dev_err_code = 0x00020402;
    f.phy_port_layer = 3;
    f.port_bit_map = 1; // port 8
    f.dsap = k;
    f.uuid = 5000 + k;
    f.description = "Record " + std::to_string(k) + " of the ring";
    f.jiffies = static_cast<std::uint32_t>(1000 * k);
    f.in_use = 1;
    f.time_sec = first_time + 360 * k;
    f.time_usec = k;
    f.dev_inst = static_cast<std::uint8_t>(k % 2);
    return f;
}

nlohmann::ordered_json as_json(const LogRecordFields &f)
{
    return {{"data_type", "log"},
            {"record",
             {{"syserr_code", f.syserr_code}, {"dev_id", f.dev_id}, {"errtype", f.errtype},
              {"dev_err_code", f.dev_err_code}, {"phy_port_layer", f.phy_port_layer}, {"port_bit_map", {8}},
              {"dsap", f.dsap}, {"uuid", f.uuid}, {"description", f.description}, {"jiffies", f.jiffies},
              {"in_use", f.in_use}, {"time_sec", f.time_sec}, {"time_usec", f.time_usec},
              {"dev_inst", f.dev_inst}}}};
}

bool write(const std::string &path, const std::string &content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
    return static_cast<bool>(out);
}

std::string slots_of(const std::vector<LogRecordFields> &slots)
{
    const std::vector<unsigned char> bytes = exlog::codec::encode_slots(slots);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_ring_logs DIRECTORY\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::vector<LogRecordFields> old_slots;
    std::string old_json;
    for (int k = 0; k < 40; ++k) {
        old_slots.push_back(record(k));
        old_json += as_json(old_slots.back()).dump() + "\n";
    }
    std::vector<LogRecordFields> new_slots = old_slots;
    for (int k = 40; k < 50; ++k)
        new_slots[static_cast<std::size_t>((33 + (k - 40)) % 40)] = record(k);
    const bool written = write(dir + "/ring-old.bin", slots_of(old_slots)) &&
                         write(dir + "/ring-new.bin", slots_of(new_slots)) &&
                         write(dir + "/ring-old.jsonl", old_json);
    if (!written)
        std::perror(dir.c_str());
    return written ? 0 : 1;
}
