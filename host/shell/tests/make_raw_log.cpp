// Writes the slots of a JSON log as a raw file of 330-byte records, for the
// cases that read the same log both ways; FREE free slots (all bytes 0)
// before them make a large log without a JSON file as large to read.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

#include "text/byte_source.h"

#include "record/record_encoder.h"
#include "json/record_from_json.h"

int main(int argc, char **argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: make_raw_log LOG.json OUT.raw [FREE]\n");
        return 2;
    }
    const std::size_t free_slots = argc == 4 ? std::strtoul(argv[3], nullptr, 10) : 0;
    const std::unique_ptr<std::FILE, int (*)(std::FILE *)> in(std::fopen(argv[1], "rb"), std::fclose);
    if (!in) {
        std::perror(argv[1]);
        return 1;
    }
    try {
        std::vector<unsigned char> slots(free_slots * 330);
        exlog::codec::FileSource source(in.get());
        exlog::codec::read_log_slots(source, [&](const exlog::codec::LogRecordFields &fields) {
            const auto slot = exlog::codec::encode(fields);
            slots.insert(slots.end(), slot.begin(), slot.end());
        });
        std::ofstream out(argv[2], std::ios::binary);
        out.write(reinterpret_cast<const char *>(slots.data()), static_cast<std::streamsize>(slots.size()));
        return out ? 0 : 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s: %s\n", argv[1], e.what());
        return 1;
    }
}
