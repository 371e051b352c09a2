// A file in memory with a path, for readers that take a file's name: each
// input is written into the one file of the process, which the reader then
// opens afresh at /proc/self/fd/N.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace exlog::fuzz {

// The file's path, now holding exactly these bytes.
const std::string &memory_file_with(const std::uint8_t *data, std::size_t size);

} // namespace exlog::fuzz
