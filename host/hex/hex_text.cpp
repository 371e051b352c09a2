#include "hex/hex_text.h"

#include <cstdio>

#include "text/byte_source.h"
#include "hex/hex_lines.h"
#include "hex/hex_reader.h"

namespace exlog::codec {

HexTextError::HexTextError(std::size_t line, std::size_t column, const std::string &problem)
    : std::runtime_error("line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
                         problem),
      line_(line), column_(column), problem_(problem)
{
}

std::vector<unsigned char> parse_hex_text(std::string_view text)
{
    // The stream's reader, on one entry: it refuses a second dump and a '*'
    // that brings more than max_repeated_bytes, as the bytes are held here.
    MemorySource source(text);
    HexReader reader(source, HexRules{true, max_repeated_bytes});
    std::vector<unsigned char> bytes;
    HexChunk chunk;
    while (reader.next(chunk))
        bytes.insert(bytes.end(), chunk.bytes.begin(), chunk.bytes.end());
    return bytes;
}

std::string format_hex_dump(const unsigned char *bytes, std::size_t size)
{
    std::string out;
    if (size == 0)
        return out; // as hexdump prints nothing, not even an end offset
    char cell[24];
    for (std::size_t start = 0; start < size; start += 16) {
        std::snprintf(cell, sizeof cell, "%08zx  ", start);
        out += cell;
        const std::size_t count = size - start < 16 ? size - start : 16;
        for (std::size_t i = 0; i < 16; ++i) {
            // cppcheck-suppress knownConditionTrueFalse ; count is 1 to 16, as start < size
            if (i < count) {
                std::snprintf(cell, sizeof cell, "%02x ", unsigned{bytes[start + i]});
                out += cell;
            } else {
                out += "   ";
            }
            if (i == 7)
                out += ' ';
        }
        out += " |" + text_column(bytes + start, count) + "|\n";
    }
    std::snprintf(cell, sizeof cell, "%08zx\n", size);
    out += cell;
    return out;
}

} // namespace exlog::codec
