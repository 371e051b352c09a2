/*
 * Hands out the next bytes of a stream or of a view in memory, which shrinks by what each call
 * copies.
 */
#include "text/byte_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace exlog::codec {

std::size_t FileSource::read(char *into, std::size_t size)
{
    const std::size_t n = std::fread(into, 1, size, file_);
    // Bytes read before an error are returned first; the error flag stays set, so a later empty
    // read throws.
    if (n == 0 && std::ferror(file_))
        throw std::system_error(errno != 0 ? errno : EIO, std::generic_category());
    return n;
}

std::size_t MemorySource::read(char *into, std::size_t size)
{
    const std::size_t n = std::min({size, chunk_, text_.size()});
    if (n == 0)
        return 0;
    std::memcpy(into, text_.data(), n);
    text_.remove_prefix(n);
    return n;
}

} // namespace exlog::codec
