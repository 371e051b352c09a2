// The hex text reader on any text: it gives bytes or a HexTextError, and
// nothing else. Whatever it reads, and the input taken as bytes, goes
// through the viewer's dump and must read back unchanged.
#include <string_view>
#include <vector>

#include "fuzz_platform.h"
#include "hex/hex_text.h"

using namespace exlog;
using fuzz::require;

namespace {

void expect_dump_reads_back(const std::vector<unsigned char> &bytes)
{
    const std::string dump = codec::format_hex_dump(bytes.data(), bytes.size());
    try {
        require(codec::parse_hex_text(dump) == bytes, "a dump reads back as other bytes");
    } catch (const codec::HexTextError &) {
        fuzz::fail("a dump does not read back");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    try {
        expect_dump_reads_back(codec::parse_hex_text(text));
    } catch (const codec::HexTextError &e) {
        require(e.line() >= 1 && e.column() >= 1, "an error placed before the text");
    }
    expect_dump_reads_back(std::vector<unsigned char>(data, data + size));
    return 0;
}
