#include "hex/hex_reader.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

namespace exlog::codec {

namespace {

constexpr std::size_t buffer_bytes = std::size_t{16} << 10;

} // namespace

HexReader::HexReader(ByteSource &source, HexRules rules)
    : source_(source), lines_(rules), buffer_(buffer_bytes)
{
}

// Reads more of the source after what the buffer holds; false at its end,
// after which the source is not asked again.
bool HexReader::fill()
{
    if (source_done_)
        return false;
    if (at_ == end_)
        at_ = end_ = 0;
    const std::size_t n = source_.read(buffer_.data() + end_, buffer_.size() - end_);
    source_done_ = n == 0;
    end_ += n;
    return n != 0;
}

// An editor's byte-order mark is neither a byte nor a column. A slow source
// may give its three bytes one at a time.
void HexReader::skip_byte_order_mark()
{
    while (end_ < 3 && fill()) {
    }
    if (std::string_view(buffer_.data(), end_).substr(0, 3) == "\xEF\xBB\xBF")
        at_ = 3;
}

// The next line into text_, up to its line feed or the end of the text:
// after the last line feed comes one more line, which is not read when it
// is empty but counts (a message about the end of the text names it). A
// line that the buffer holds whole is read where it is, until the next
// call; only one that runs across a refill is gathered in line_.
bool HexReader::fetch_line()
{
    if (text_done_)
        return false;
    if (number_ == 0)
        skip_byte_order_mark();
    ++number_;
    line_.clear();
    cut_ = false;
    for (;;) {
        if (at_ == end_ && !fill()) {
            text_done_ = true;
            text_ = line_;
            return !line_.empty();
        }
        const char *from = buffer_.data() + at_;
        const std::size_t size = end_ - at_;
        const auto *feed = static_cast<const char *>(std::memchr(from, '\n', size));
        const std::size_t length = feed != nullptr ? static_cast<std::size_t>(feed - from) : size;
        if (feed != nullptr && line_.empty() && length <= HexStream::max_line_bytes) {
            text_ = std::string_view(from, length);
            at_ += length + 1;
            return true;
        }
        // Past the bound, the rest of the line is passed over, not held.
        const std::size_t room = HexStream::max_line_bytes - line_.size();
        cut_ = cut_ || length > room;
        line_.append(from, std::min(length, room));
        at_ += length;
        if (feed != nullptr) {
            ++at_;
            text_ = line_;
            return true;
        }
    }
}

// The next piece of what the last line gives: the run of a '*' first, then
// the line's own bytes; a line that begins an entry gives a chunk even
// without bytes, so that every entry shows.
bool HexReader::give_pending(HexChunk &chunk)
{
    if (!pending_)
        return false;
    if (run_left_ != 0) {
        const std::vector<unsigned char> &pattern = got_.pattern;
        const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(run_left_, HexStream::max_chunk_bytes));
        chunk.bytes.resize(size);
        for (std::size_t done = 0; done < size;) {
            const std::size_t n = std::min(size - done, pattern.size() - run_phase_);
            std::memcpy(chunk.bytes.data() + done, pattern.data() + run_phase_, n);
            done += n;
            run_phase_ = (run_phase_ + n) % pattern.size();
        }
        run_left_ -= size;
        chunk.line = got_.repeat_mark;
        return true;
    }
    const std::vector<unsigned char> &bytes = got_.bytes;
    if (bytes_at_ < bytes.size() || start_) {
        const std::size_t size = std::min(bytes.size() - bytes_at_, HexStream::max_chunk_bytes);
        const auto from = bytes.begin() + static_cast<std::ptrdiff_t>(bytes_at_);
        chunk.bytes.assign(from, from + static_cast<std::ptrdiff_t>(size));
        bytes_at_ += size;
        chunk.starts_entry = start_;
        start_ = false;
        chunk.line = got_number_;
        return true;
    }
    pending_ = false;
    return false;
}

bool HexReader::next(HexChunk &chunk)
{
    chunk.starts_entry = false;
    chunk.line = 0;
    for (;;) {
        // Each way out fills the chunk's bytes or clears them; a chunk that
        // holds a line of xxd's already is filled without being cleared.
        if (give_pending(chunk))
            return true;
        if (!have_line_ && !finished_ && read_whole_xxd_line(chunk))
            return true;
        chunk.bytes.clear();
        if (!have_line_) {
            if (finished_)
                return false;
            if (!fetch_line()) {
                finished_ = true;
                lines_.finish(number_);
                return false;
            }
            have_line_ = true;
        }
        // Where the line ends the entry before it and that cannot end so,
        // the line stays, to begin the next entry at the next call.
        lines_.begins_entry(text_, number_);
        have_line_ = false;
        if (cut_) {
            lines_.refuse_long(text_, number_, HexStream::max_line_bytes);
            continue;
        }
        lines_.read(text_, number_, got_);
        pending_ = true;
        start_ = got_.starts_entry;
        run_left_ = got_.repeats;
        run_phase_ = 0;
        bytes_at_ = 0;
        got_number_ = number_;
    }
}

// xxd's own line of sixteen bytes, where the buffer holds it and its line
// feed, read in place when it continues the entry (HexLineReader's
// read_whole_xxd_line); the chunk is the one that the general reading gives.
bool HexReader::read_whole_xxd_line(HexChunk &chunk)
{
    constexpr std::size_t chars = HexLineReader::whole_xxd_line_chars;
    if (number_ == 0 || end_ - at_ <= chars || buffer_[at_ + chars] != '\n')
        return false;
    chunk.bytes.resize(HexLineReader::whole_xxd_line_bytes);
    if (!lines_.read_whole_xxd_line(buffer_.data() + at_, chunk.bytes.data()))
        return false;
    at_ += chars + 1;
    chunk.line = ++number_;
    return true;
}

std::uint64_t HexReader::skip_run()
{
    return pending_ ? std::exchange(run_left_, 0) : 0;
}

void HexReader::skip_entry()
{
    pending_ = false;
    run_left_ = 0;
    lines_.skip_entry();
}

} // namespace exlog::codec
