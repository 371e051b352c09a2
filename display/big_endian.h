// Big-endian readers: every multi-byte field of a record is assembled byte by
// byte from its offset, so neither the host's byte order nor the record's
// alignment matter.
#pragma once

#include <cstdint>

namespace exlog {

constexpr std::uint16_t be16(const unsigned char *p)
{
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

constexpr std::uint32_t be32(const unsigned char *p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

constexpr std::uint64_t be64(const unsigned char *p)
{
    return (std::uint64_t{be32(p)} << 32) | be32(p + 4);
}

} // namespace exlog
