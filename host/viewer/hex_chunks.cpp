// Hex text for the viewer's byte entries, through HexStream.
#include <utility>

#include "viewer/bytes_source.h"
#include "hex/hex_stream.h"

namespace exlog::view {

namespace {

// Passes on what stream_ gives and turns its HexTextError into a reported fault, so that callers
// see a plain sequence of chunks. given_ and faulted_ hold for the whole input; broken_ lasts
// until take_break() collects it.
class HexChunks final : public ByteChunks {
public:
    HexChunks(Input &input, Report &report) : name_(input.name()), report_(report), stream_(input) {}

    bool next(codec::HexChunk &chunk) override
    {
        for (;;) {
            try {
                if (stream_.next(chunk)) {
                    given_ = true;
                    return true;
                }
            } catch (const codec::HexTextError &e) {
                report_.input_fault(name_ + ":" + std::to_string(e.line()) + ":" + std::to_string(e.column()) + ": " +
                                    e.problem());
                // broken_ is for the next take_break(); faulted_ stays set, so that an input with
                // faults and no bytes isn't given out as an empty entry.
                broken_ = faulted_ = true;
                // The stream is asked again, so one call may report several faults before it
                // returns.
                continue;
            }
            // Text without a line of hex is one entry without bytes.
            if (given_ || faulted_)
                return false;
            // With given_ set, the empty entry comes once.
            given_ = true;
            chunk.bytes.clear();
            chunk.starts_entry = true;
            chunk.line = 1;
            return true;
        }
    }

    bool take_break() override { return std::exchange(broken_, false); }
    std::uint64_t skip_run() override { return stream_.skip_run(); }
    std::uint64_t run_left() const override { return stream_.run_left(); }
    void skip_entry() override { stream_.skip_entry(); }

private:
    std::string name_;
    Report &report_;
    codec::HexStream stream_;
    bool given_ = false;
    bool broken_ = false;
    bool faulted_ = false;
};

} // namespace

std::unique_ptr<ByteChunks> hex_chunks(Input &input, Report &report)
{
    return std::make_unique<HexChunks>(input, report);
}

} // namespace exlog::view
