/*
 * Forwards each HexStream call to a HexReader, with default HexRules, so that one text may hold
 * several entries and a '*' run has no bound.
 */
#include "hex/hex_stream.h"

#include "hex/hex_reader.h"

namespace exlog::codec {

class HexStream::Reader : public HexReader {
public:
    using HexReader::HexReader;
};

HexStream::HexStream(ByteSource &source) : reader_(std::make_unique<Reader>(source, HexRules{})) {}

// Defined here, where Reader is complete, as unique_ptr must be able to delete it.
HexStream::~HexStream() = default;

bool HexStream::next(HexChunk &chunk)
{
    return reader_->next(chunk);
}

void HexStream::skip_entry()
{
    reader_->skip_entry();
}

std::uint64_t HexStream::skip_run()
{
    return reader_->skip_run();
}

std::uint64_t HexStream::run_left() const
{
    return reader_->run_left();
}

} // namespace exlog::codec
