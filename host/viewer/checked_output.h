// Text written to an output with every write checked, so that a sink stops
// at the first write that fails (a full disk, a pipe whose reader has gone)
// instead of writing the rest of a long listing into the void.
#pragma once

#include <cstdio>
#include <stdexcept>
#include <string_view>

namespace exlog::view {

// A write that failed. On standard output the error flag of the stream is
// set too, so host::close_standard_output reports it as every lost output.
class WriteError : public std::runtime_error {
public:
    WriteError(int error_number, const char *what);
    int error_number; // errno of the failed write, or 0
};

// Writes all of `text` to `out` or throws WriteError.
void write_checked(std::FILE *out, std::string_view text);

} // namespace exlog::view
