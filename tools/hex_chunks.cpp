// Hex text for the viewer's byte entries. For now the whole text is read
// and parse_hex_text gives one entry: the streaming reader (hex_stream.h)
// takes its place once it is built.
#include <string>

#include "byte_entries.h"
#include "hex_text.h"

namespace exlog::view {

namespace {

class WholeHexText final : public ByteChunks {
public:
    WholeHexText(Input &input, Report &report) : input_(input), report_(report) {}

    bool next(codec::HexChunk &chunk) override
    {
        if (read_)
            return false;
        read_ = true;
        std::string text;
        char buffer[64 << 10];
        for (std::size_t n; (n = input_.read(buffer, sizeof buffer)) > 0;)
            text.append(buffer, n);
        try {
            chunk.bytes = codec::parse_hex_text(text);
        } catch (const codec::HexTextError &e) {
            report_.input_fault(input_.name() + ":" + std::to_string(e.line()) + ":" + std::to_string(e.column()) +
                                ": " + e.problem());
            return false;
        }
        chunk.starts_entry = true;
        chunk.line = 1;
        return true;
    }

private:
    Input &input_;
    Report &report_;
    bool read_ = false;
};

} // namespace

std::unique_ptr<ByteChunks> hex_chunks(Input &input, Report &report)
{
    return std::make_unique<WholeHexText>(input, report);
}

} // namespace exlog::view
