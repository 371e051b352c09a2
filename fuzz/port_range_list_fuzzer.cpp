// get_port_num_string_from_bit_map on any 64-bit map, into a heap block of
// exactly the 144 bytes that callers hand in. The text is read back as a
// list and checked against the map: items "a" or "a-b" with a < b, ", "
// between them, in increasing order, each a maximal run of set bits, all
// set bits covered, at most 143 characters, the result its length.
#include <cstdint>
#include <cstring>
#include <memory>

#include "big_endian.h"
#include "exceptionlog.h"
#include "fuzz_platform.h"

namespace {

using exlog::fuzz::require;

constexpr std::size_t buffer_size = 144;

bool port_set(std::uint64_t map, unsigned port)
{
    return port >= 1 && port <= 64 && ((map >> (port - 1)) & 1U) != 0;
}

// Reads a port number without sign or leading zero; returns 0 for none.
unsigned read_port(const char *&p)
{
    if (*p < '1' || *p > '9')
        return 0;
    unsigned value = 0;
    while (*p >= '0' && *p <= '9' && value <= 64)
        value = value * 10 + static_cast<unsigned>(*p++ - '0');
    return value <= 64 ? value : 0;
}

// Rebuilds the map from the text, checking every item against `map`.
std::uint64_t map_of_list(const char *text, std::uint64_t map)
{
    std::uint64_t listed = 0;
    unsigned previous_last = 0;
    const char *p = text;
    while (*p != '\0') {
        if (p != text) {
            require(p[0] == ',' && p[1] == ' ', "items are not separated by \", \"");
            p += 2;
        }
        const unsigned first = read_port(p);
        require(first != 0, "an item does not start with a port number");
        unsigned last = first;
        if (*p == '-') {
            ++p;
            last = read_port(p);
            require(last > first, "a range does not run upwards");
        }
        require(*p == '\0' || *p == ',', "an item ends in something else");
        require(first > previous_last + 1 || previous_last == 0, "items out of order or not maximal");
        require(!port_set(map, first - 1) && !port_set(map, last + 1), "an item is not a maximal run");
        for (unsigned port = first; port <= last; ++port) {
            require(port_set(map, port), "the list names a port that is not set");
            listed |= std::uint64_t{1} << (port - 1);
        }
        previous_last = last;
    }
    return listed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    unsigned char bytes[8] = {};
    std::memcpy(bytes, data, size < sizeof bytes ? size : sizeof bytes);
    const std::uint64_t map = exlog::be64(bytes);

    const std::unique_ptr<char[]> buf(new char[buffer_size]);
    std::memset(buf.get(), 'X', buffer_size); // what it held before must not show
    const std::int32_t length = get_port_num_string_from_bit_map(map, buf.get());

    const std::size_t text_length = strnlen(buf.get(), buffer_size);
    require(text_length < buffer_size, "the text is not terminated within 144 bytes");
    require(text_length <= 143, "the text is longer than 143 characters");
    require(length >= 0 && static_cast<std::size_t>(length) == text_length, "the result is not the text's length");
    require(map_of_list(buf.get(), map) == map, "the list leaves out a set port");
    return 0;
}
