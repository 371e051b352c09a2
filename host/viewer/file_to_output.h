// Bytes of a file copied to standard output, in their turn among what the
// program prints through stdio: by sendfile where it can, else through
// stdio, whose error flag a failed write sets as every write of standard
// output does (so that host::close_standard_output tells it).
#pragma once

#include <cstdint>

namespace exlog::view {

// The bytes of `file` from offset `from` to `to`; false where standard
// output failed, now or before. Throws std::runtime_error where the file
// cannot be read.
bool copy_to_output(int file, std::uint64_t from, std::uint64_t to);

} // namespace exlog::view
