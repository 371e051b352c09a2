// A fuzz input as one record: its bytes, cut or padded with zeros to the
// record's read size, in a heap block of exactly that size, so that one byte
// read beyond it is caught.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace exlog::fuzz {

inline std::unique_ptr<unsigned char[]> exact_block(const std::uint8_t *data, std::size_t size,
                                                    std::size_t block_size)
{
    std::unique_ptr<unsigned char[]> block(new unsigned char[block_size]);
    const std::size_t n = size < block_size ? size : block_size;
    if (n > 0)
        std::memcpy(block.get(), data, n);
    if (n < block_size)
        std::memset(block.get() + n, 0, block_size - n);
    return block;
}

} // namespace exlog::fuzz
