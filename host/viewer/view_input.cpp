/*
 * Gives an input's bytes in order while letting callers look at the first 64 KiB beforehand. Both
 * constructors fill head_; read_as() may then set a decoder, and has to come before the first
 * read(), since it replaces the buffer that read() gives from. read() empties head_, then throws a
 * fault held back from it, then goes on with the source.
 */
#include "viewer/view_input.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "viewer/entry.h"

namespace exlog::view {

Input::Input(const std::string &file) : name_(file == "-" ? "standard input" : file)
{
    if (file == "-") {
        file_ = stdin;
    } else {
        file_ = std::fopen(file.c_str(), "rb");
        if (file_ == nullptr)
            throw InputError(name_ + ": cannot open: " + std::strerror(errno));
        owned_ = true;
    }
    read_head();
}

Input::Input(std::string name, std::unique_ptr<codec::ByteSource> raw) : name_(std::move(name)), raw_(std::move(raw))
{
    read_head();
}

void Input::read_head()
{
    head_.resize(head_size);
    std::size_t have = 0;
    while (have < head_size) {
        std::size_t n = 0;
        try {
            n = read_raw(head_.data() + have, head_size - have);
        } catch (const InputError &) {
            // Only a fault of raw_ is held back; one of a file or standard input leaves the
            // constructor at once.
            if (!raw_)
                throw;
            head_fault_ = std::current_exception();
            break;
        }
        if (n == 0) {
            // Set only by a read that gives nothing, so an input of exactly 65536 bytes fills the
            // head and still counts as not whole.
            whole_ = true;
            break;
        }
        have += n;
    }
    head_.resize(have);
    if (head_fault_ && have == 0) // nothing of it to show
        std::rethrow_exception(std::exchange(head_fault_, nullptr));
}

Input::~Input()
{
    if (owned_)
        std::fclose(file_);
}

std::size_t Input::read_raw(char *into, std::size_t size)
{
    if (raw_)
        return raw_->read(into, size);
    const std::size_t n = std::fread(into, 1, size, file_);
    if (n == 0 && std::ferror(file_))
        throw InputError(name_ + ": cannot read: " + std::strerror(errno != 0 ? errno : EIO));
    return n;
}

void Input::read_as(TextEncoding encoding)
{
    decoder_ = text_decoder(encoding);
    if (!decoder_)
        return;
    std::string text;
    decoder_->decode(head_, text);
    // With more input to come, the decoder is left open, as a character may be split between the
    // head and the next chunk.
    if (whole_)
        decoder_->finish(text);
    head_ = std::move(text);
}

std::size_t Input::read(char *into, std::size_t size)
{
    if (given_ < head_.size()) {
        const std::size_t n = std::min(size, head_.size() - given_);
        std::memcpy(into, head_.data() + given_, n);
        given_ += n;
        return n;
    }
    if (head_fault_)
        std::rethrow_exception(std::exchange(head_fault_, nullptr));
    if (whole_)
        return 0;
    if (!decoder_)
        return read_raw(into, size);
    // Loops because a chunk may decode to no text, and returning 0 would tell the caller that the
    // input has ended.
    while (decoded_given_ == decoded_.size()) {
        if (finished_)
            return 0;
        decoded_.clear();
        decoded_given_ = 0;
        char raw[4096];
        const std::size_t n = read_raw(raw, sizeof raw);
        if (n == 0) {
            decoder_->finish(decoded_);
            finished_ = true;
        } else {
            decoder_->decode(std::string_view(raw, n), decoded_);
        }
    }
    const std::size_t n = std::min(size, decoded_.size() - decoded_given_);
    std::memcpy(into, decoded_.data() + decoded_given_, n);
    decoded_given_ += n;
    return n;
}

} // namespace exlog::view
