/*
 * Hands the whole text to one fwrite and turns a short count into a WriteError.
 */
#include "viewer/checked_output.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace exlog::view {

WriteError::WriteError(int error_number_, const char *what) : std::runtime_error(what), error_number(error_number_) {}

void write_checked(std::FILE *out, std::string_view text)
{
    if (text.empty())
        return;
    // Cleared so that a failure which sets no errno is not blamed on an older error.
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), out) == text.size())
        return;
    const int error = errno;
    throw WriteError(error, error != 0 ? (std::string("cannot write: ") + std::strerror(error)).c_str()
                                       : "cannot write");
}

} // namespace exlog::view
