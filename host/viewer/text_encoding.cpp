/*
 * Turns UTF-16 and Windows-1252 bytes into UTF-8, appended to the caller's string. text_decoder
 * picks the decoder; decode then takes chunk after chunk, and finish must follow the last one,
 * since only then is it known that a cut character stays cut. The UTF-16 decoder carries a lone
 * byte and a lone high surrogate from one call to the next, while the Windows-1252 decoder carries
 * nothing. Input that stands for no character becomes U+FFFD instead of an error. decoded runs the
 * whole sequence for bytes already in memory.
 */
#include "viewer/text_encoding.h"

#include <cstdint>

namespace exlog::view {

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

// Surrogates and values above 0x10FFFF are not tested for here, so the caller keeps them out. The
// first byte holds the length and the top bits, each later byte six bits more: U+20AC gives E2 82
// AC.
void append_utf8(std::string &out, std::uint32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

class Utf16Decoder final : public TextDecoder {
public:
    explicit Utf16Decoder(bool big_endian) : big_endian_(big_endian) {}

    // Units are put together from single bytes, so a chunk may end anywhere: a first byte without
    // its second waits in first_, with odd_ set, for the next call.
    void decode(std::string_view bytes, std::string &out) override
    {
        for (const char b : bytes) {
            if (!odd_) {
                first_ = static_cast<unsigned char>(b);
                odd_ = true;
                continue;
            }
            odd_ = false;
            const auto second = static_cast<unsigned char>(b);
            unit(big_endian_ ? (first_ << 8 | second) : (second << 8 | first_), out);
        }
    }

    void finish(std::string &out) override
    {
        if (high_ != 0)
            out.append(replacement);
        high_ = 0;
        if (odd_)
            out.append(replacement);
        odd_ = false;
    }

private:
    void unit(std::uint32_t u, std::string &out)
    {
        // Only the very first unit can be a byte-order mark; a later 0xFEFF is passed on as text.
        // finish leaves started_ set, so a new input needs a new decoder.
        if (!started_) {
            started_ = true;
            if (u == 0xFEFF)
                return;
        }
        if (high_ != 0) {
            if (u >= 0xDC00 && u <= 0xDFFF) {
                // Each half gives ten bits: D83D DE00 is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                append_utf8(out, 0x10000 + ((high_ - 0xD800) << 10) + (u - 0xDC00));
                high_ = 0;
                return;
            }
            // The waiting surrogate is given up, but u is not: it goes on to the tests below and
            // may itself be a high surrogate that waits.
            out.append(replacement);
            high_ = 0;
        }
        if (u >= 0xD800 && u <= 0xDBFF)
            high_ = u;
        else if (u >= 0xDC00 && u <= 0xDFFF)
            out.append(replacement);
        else
            append_utf8(out, u);
    }

    bool big_endian_;
    bool odd_ = false;
    bool started_ = false;
    unsigned first_ = 0;
    std::uint32_t high_ = 0; // a high surrogate waiting for its pair
};

// Windows-1252: the characters of bytes 80 to 9F, 0 for the five that
// stand for none; bytes A0 to FF are U+00A0 to U+00FF, as in Latin-1. The
// code page is a table of its own rather than the C library's converter,
// whose modules a minimal system (or a cross build's C library) may lack.
constexpr std::uint16_t windows1252_80_to_9f[32] = {
    0x20AC, 0x0000, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x0000, 0x017D, 0x0000,
    0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x0000, 0x017E, 0x0178};

// Each byte is a whole character, so no chunk cuts one.
class Windows1252Decoder final : public TextDecoder {
public:
    void decode(std::string_view bytes, std::string &out) override
    {
        for (const char b : bytes) {
            // char may be signed, so the comparisons and the table index need the unsigned value.
            const auto c = static_cast<unsigned char>(b);
            if (c < 0x80) {
                out.push_back(b);
            } else if (c >= 0xA0) {
                append_utf8(out, c);
            } else if (const std::uint16_t u = windows1252_80_to_9f[c - 0x80]; u != 0) {
                append_utf8(out, u);
            } else {
                out.append(replacement);
            }
        }
    }

    void finish(std::string &) override {}
};

} // namespace

// A null result means that the bytes are UTF-8 already, so a caller tests for it before decoding.
std::unique_ptr<TextDecoder> text_decoder(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::utf16le:
        return std::make_unique<Utf16Decoder>(false);
    case TextEncoding::utf16be:
        return std::make_unique<Utf16Decoder>(true);
    case TextEncoding::windows1252:
        return std::make_unique<Windows1252Decoder>();
    case TextEncoding::utf8:
        break;
    }
    return nullptr;
}

std::string decoded(TextEncoding encoding, std::string_view bytes)
{
    const std::unique_ptr<TextDecoder> decoder = text_decoder(encoding);
    // UTF-8 comes back byte for byte, without a check that it is well formed.
    if (!decoder)
        return std::string(bytes);
    std::string out;
    decoder->decode(bytes, out);
    decoder->finish(out);
    return out;
}

} // namespace exlog::view
