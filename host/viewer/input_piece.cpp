/*
 * Reads one byte range of a file as a stream: the constructor seeks to the start, and left_ counts
 * down what read may still hand out. The piece's end must not lie before its beginning.
 */
#include "viewer/input_piece.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "viewer/entry.h"

namespace exlog::view {

PieceInput::PieceInput(const std::string &file, const InputPiece &piece) : name_(file), left_(piece.end - piece.begin)
{
    file_ = std::fopen(file.c_str(), "rb");
    if (file_ == nullptr)
        throw InputError(name_ + ": cannot open: " + std::strerror(errno));
    if (fseeko(file_, static_cast<off_t>(piece.begin), SEEK_SET) != 0) {
        // Saved before fclose, which may change errno; the destructor does not run when the
        // constructor throws.
        const int error = errno;
        std::fclose(file_);
        throw InputError(name_ + ": cannot read: " + std::strerror(error));
    }
}

PieceInput::~PieceInput()
{
    std::fclose(file_);
}

std::size_t PieceInput::read(char *into, std::size_t size)
{
    // Capped at the piece's end: with 10 bytes left, a request for 4096 reads 10.
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(size, left_));
    if (want == 0)
        return 0;
    const std::size_t n = std::fread(into, 1, want, file_);
    if (n == 0 && std::ferror(file_))
        throw InputError(name_ + ": cannot read: " + std::strerror(errno != 0 ? errno : EIO));
    left_ -= n;
    return n;
}

} // namespace exlog::view
