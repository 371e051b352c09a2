// Bundles as the viewer tells them: the packing of an input from its magic
// number (and nothing else that starts alike: records, dumps, JSON, text),
// the device that a file's path in a bundle names, and an entry given the
// device of its input where it names none itself.
#include "viewer/entry_device.h"
#include "viewer/packing.h"
#include "viewer/tests/sample_entries.h"

#include <cstdio>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace {

using exlog::view::device_of_file_name;
using exlog::view::device_of_path;
using exlog::view::Packing;
using exlog::view::packing_of;

struct PackingRow {
    const char *name;
    std::string head;
    Packing packing;
};

// GoogleTest finds this overload through the namespace of PackingRow, so a failure names the row
// instead of printing its raw bytes.
void PrintTo(const PackingRow &row, std::ostream *os)
{
    *os << row.name;
}

void put(std::string &header, std::size_t at, std::string_view text)
{
    // As many characters go out as come in, so the header keeps its length as long as the text
    // ends within it.
    header.replace(at, text.size(), text);
}

// A ustar header of one file, its check sum written as tar writes it.
std::string tar_header(bool sum_adds_up)
{
    std::string h(512, '\0');
    put(h, 0, "a/b.txt");
    put(h, 100, "0000644");
    put(h, 124, "00000000012");
    put(h, 156, "0");
    // The literal is split so that the zeros after the NUL are not taken into its octal escape;
    // the length 8 keeps the view from ending at that NUL.
    put(h, 257, std::string_view("ustar\0" "00", 8));
    // The sum counts its own eight bytes as spaces, 256 in all, so the loop adds 0 for bytes 148
    // to 155. These fields give 2480, written 004660; the wrong sum is 2481, written 004661.
    unsigned sum = 8 * ' ';
    for (std::size_t i = 0; i < 512; ++i)
        sum += i >= 148 && i < 156 ? 0 : static_cast<unsigned char>(h[i]);
    char octal[8];
    std::snprintf(octal, sizeof octal, "%06o", sum + (sum_adds_up ? 0 : 1));
    // Six digits, a NUL and a space fill the field; the NUL survives because its length is given.
    put(h, 148, std::string(octal, 6) + std::string("\0 ", 2));
    return h;
}

const std::string gzip_head("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x03", 10);

class Packings : public testing::TestWithParam<PackingRow> {};

TEST_P(Packings, AreToldFromTheFirstBytes)
{
    EXPECT_EQ(packing_of(GetParam().head), GetParam().packing);
}

// The near misses have a reserved flag, another method, a sum off by one or too few bytes. Cut to
// 300 bytes, the tar header still holds its magic and sum, yet must not pass. "BZh9" needs a block
// or the end of an empty stream after it, not text. The xz literal is split because the 7 would
// continue the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Rows, Packings,
    testing::Values(
        PackingRow{"gzip", gzip_head + "rest", Packing::gzip},
        PackingRow{"gzip_with_a_reserved_flag", std::string("\x1F\x8B\x08\x20\0\0\0\0\0\x03", 10), Packing::none},
        PackingRow{"gzip_of_another_method", std::string("\x1F\x8B\x07\x00\0\0\0\0\0\x03", 10), Packing::none},
        PackingRow{"gzip_cut_short", std::string("\x1F\x8B\x08", 3), Packing::none},
        PackingRow{"xz", std::string("\xFD" "7zXZ\0\0\x04", 8), Packing::xz},
        PackingRow{"zstd", std::string("\x28\xB5\x2F\xFD\x24\x00", 6), Packing::zstd},
        PackingRow{"bzip2", "BZh91AY&SY" + std::string(4, '\0'), Packing::bzip2},
        PackingRow{"bzip2_empty", std::string("BZh9\x17\x72\x45\x38\x50\x90\0\0\0\0", 14), Packing::bzip2},
        PackingRow{"text_starting_like_bzip2", "BZh9 is no block\n", Packing::none},
        PackingRow{"zip", std::string("PK\x03\x04\x14\x00", 6), Packing::zip},
        PackingRow{"zip_empty", std::string("PK\x05\x06", 4) + std::string(18, '\0'), Packing::zip},
        PackingRow{"tar", tar_header(true), Packing::tar},
        PackingRow{"tar_with_a_wrong_sum", tar_header(false), Packing::none},
        PackingRow{"tar_header_cut_short", tar_header(true).substr(0, 300), Packing::none},
        // What the viewer read before: none of it is packed.
        PackingRow{"empty", "", Packing::none},
        PackingRow{"record", std::string("\x40\x03\x00\x05\x00\x20\x03\x00", 8), Packing::none},
        PackingRow{"hexdump", "00000000  1f 8b 08 00 00 00 00 00  |........|\n", Packing::none},
        PackingRow{"json", "[{\"data_type\": \"log\"}]", Packing::none},
        PackingRow{"capture", "switch# show exception-log\n*** Log# 0 ***\n", Packing::none}));

struct DeviceRow {
    const char *path;
    const char *device;
};

// A leading "./" or "/" is no directory. Without a directory the extensions come off in turn:
// switch-7.json.xz.gz loses .gz, .xz and .json. The .com of a host name stays, and so does a bare
// .gz, which would otherwise leave an empty device.
TEST(DeviceOfPath, FirstDirectoryOrTheFileNameWithoutItsExtensions)
{
    constexpr DeviceRow rows[] = {
        {"switch-7/show-tech.txt", "switch-7"},
        {"switch-7/logs/old/x.json", "switch-7"},
        {"./switch-7/x.txt", "switch-7"},
        {"/switch-7/x.txt", "switch-7"},
        {"switch-7.txt", "switch-7"},
        {"switch-7.txt.gz", "switch-7"},
        {"switch-7.json.xz.gz", "switch-7"},
        {"switch-7.tar.gz", "switch-7"},
        {"switch-7.tgz", "switch-7"},
        {"switch-7.zip", "switch-7"},
        {"sw7.example.com.tar.zst", "sw7.example.com"},
        {"sw7.example.com.txt", "sw7.example.com"},
        {"switch-7", "switch-7"},
        {".gz", ".gz"},
        {"", ""},
    };
    for (const DeviceRow &row : rows)
        EXPECT_EQ(device_of_path(row.path), row.device) << row.path;
    EXPECT_EQ(device_of_file_name("a/b.txt"), "a/b");
}

TEST(NameDevice, FillsOnlyWhereTheEntryNamesNone)
{
    using exlog::view::Entry;
    using exlog::view::name_device;
    // One entry goes through all three calls, so their order matters: the empty name leaves it
    // open to lab-1, which then keeps "other" out.
    Entry plain;
    name_device(plain, "");
    EXPECT_EQ(plain.device, "");
    name_device(plain, "lab-1");
    EXPECT_EQ(plain.device, "lab-1");
    name_device(plain, "other");
    EXPECT_EQ(plain.device, "lab-1");

    // A capture's record takes it in its --json object, after "entry".
    Entry captured;
    // Without a "device" member captured_of leaves has_device false. The 1027 and the empty record
    // expected below are its defaults, and comparing text also checks the order of the members.
    captured.captured =
        exlog::view::test::captured_of(nlohmann::ordered_json::parse(R"({"source":"s","entry":1,"line":3})"));
    name_device(captured, "lab-1");
    EXPECT_EQ(exlog::view::captured_json(*captured.captured).dump(),
              R"({"source":"s","entry":1,"device":"lab-1","data_type":1027,"line":3,"record":{}})");

    // The prompt's device wins.
    Entry prompted;
    prompted.device = "core-8";
    prompted.captured = exlog::view::test::captured_of(
        nlohmann::ordered_json::parse(R"({"source":"s","entry":1,"device":"core-8","line":3})"));
    name_device(prompted, "lab-1");
    EXPECT_EQ(prompted.device, "core-8");
    EXPECT_EQ(exlog::view::captured_json(*prompted.captured).dump(),
              R"({"source":"s","entry":1,"device":"core-8","data_type":1027,"line":3,"record":{}})");
}

} // namespace
