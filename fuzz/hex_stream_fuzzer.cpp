// The streaming hex reader on any text: it gives chunks of at most
// max_chunk_bytes, in entries, or a HexTextError placed inside the text,
// and nothing else; the same chunks and errors whether the text comes
// whole, a byte at a time or in chunks of a size that the input chooses;
// and parse_hex_text, which reads one entry with the same reader, gives the
// bytes of a text that the stream reads as one entry, and refuses a text
// where the stream finds a fault.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/byte_source.h"
#include "fuzz_platform.h"
#include "hex/hex_stream.h"
#include "hex/hex_text.h"

using namespace exlog;
using fuzz::require;

namespace {

// Far more than a record: an entry that grows past it is passed over, as a
// '*' may stand for 2^64 bytes; past the second, so is every entry, as a
// short text may hold many far-reaching '*'.
constexpr std::size_t entry_cap = 16 * 1024;
constexpr std::size_t total_cap = 256 * 1024;

struct Reading {
    std::vector<std::string> trace; // every chunk and error, in order
    std::vector<std::vector<unsigned char>> entries;
    std::size_t errors = 0;
    bool skipped = false;
};

// The length in bytes of each line of the text, as the reader counts them.
std::vector<std::size_t> line_lengths(std::string_view text)
{
    std::vector<std::size_t> lengths;
    for (;;) {
        const std::size_t end = text.find('\n');
        lengths.push_back(end == std::string_view::npos ? text.size() : end);
        if (end == std::string_view::npos)
            return lengths;
        text.remove_prefix(end + 1);
    }
}

Reading read_through(std::string_view text, std::size_t chunk_size, const std::vector<std::size_t> &lengths)
{
    codec::MemorySource source(text, chunk_size);
    codec::HexStream stream(source);
    Reading reading;
    codec::HexChunk chunk;
    std::size_t last_line = 1;
    std::size_t total = 0;
    bool in_entry = false;
    for (;;) {
        try {
            if (!stream.next(chunk))
                break;
        } catch (const codec::HexTextError &e) {
            require(e.line() >= last_line && e.line() <= lengths.size(), "an error placed outside the text, or back");
            require(e.column() >= 1 && e.column() <= lengths[e.line() - 1] + 1, "an error placed outside its line");
            last_line = e.line();
            reading.trace.push_back(std::string("error ") + e.what());
            ++reading.errors;
            in_entry = false;
            continue;
        }
        require(chunk.bytes.size() <= codec::HexStream::max_chunk_bytes, "a chunk past max_chunk_bytes");
        require(chunk.line >= last_line && chunk.line <= lengths.size(), "a chunk placed outside the text, or back");
        last_line = chunk.line;
        require(in_entry || chunk.starts_entry, "bytes outside an entry");
        if (chunk.starts_entry)
            reading.entries.emplace_back();
        in_entry = true;
        std::string line = "chunk " + std::to_string(chunk.line) + (chunk.starts_entry ? " entry " : " ");
        line.append(chunk.bytes.begin(), chunk.bytes.end());
        reading.trace.push_back(line);
        std::vector<unsigned char> &entry = reading.entries.back();
        entry.insert(entry.end(), chunk.bytes.begin(), chunk.bytes.end());
        total += chunk.bytes.size();
        if (entry.size() > entry_cap || total > total_cap) {
            stream.skip_entry();
            reading.trace.push_back("skipped");
            reading.skipped = true;
            in_entry = false;
        }
    }
    return reading;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const std::vector<std::size_t> lengths = line_lengths(text);
    const Reading whole = read_through(text, static_cast<std::size_t>(-1), lengths);
    require(read_through(text, 1, lengths).trace == whole.trace, "one byte at a time reads otherwise");
    const std::size_t chunk = size == 0 ? 1 : 2 + data[0] % 13;
    require(read_through(text, chunk, lengths).trace == whole.trace, "chunks read otherwise");

    if (whole.skipped)
        return 0;
    std::vector<unsigned char> parsed;
    bool refused = false;
    try {
        parsed = codec::parse_hex_text(text);
    } catch (const codec::HexTextError &) {
        refused = true;
    }
    if (whole.errors != 0) {
        require(refused, "parse_hex_text reads a text where the stream finds a fault");
    } else if (whole.entries.size() <= 1) {
        const std::vector<unsigned char> none;
        require(!refused && parsed == (whole.entries.empty() ? none : whole.entries[0]),
                "parse_hex_text reads one entry otherwise than the stream");
    } else {
        // Blocks of plain hex are one entry for parse_hex_text; a second
        // dump is refused.
        std::vector<unsigned char> all;
        for (const std::vector<unsigned char> &entry : whole.entries)
            all.insert(all.end(), entry.begin(), entry.end());
        require(refused || parsed == all, "parse_hex_text reads entries otherwise than the stream");
    }
    return 0;
}
