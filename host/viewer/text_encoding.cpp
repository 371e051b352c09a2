#include "viewer/text_encoding.h"

#include <cerrno>
#include <cstdint>
#include <stdexcept>

#include <iconv.h>

namespace exlog::view {

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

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
        if (!started_) {
            started_ = true;
            if (u == 0xFEFF)
                return;
        }
        if (high_ != 0) {
            if (u >= 0xDC00 && u <= 0xDFFF) {
                append_utf8(out, 0x10000 + ((high_ - 0xD800) << 10) + (u - 0xDC00));
                high_ = 0;
                return;
            }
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

// Each byte is a whole character, so no chunk cuts one.
class Windows1252Decoder final : public TextDecoder {
public:
    Windows1252Decoder() : converter_(iconv_open("UTF-8", "WINDOWS-1252"))
    {
        // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open's failure is (iconv_t)-1
        if (converter_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv cannot convert from WINDOWS-1252");
    }
    ~Windows1252Decoder() override { iconv_close(converter_); }
    Windows1252Decoder(const Windows1252Decoder &) = delete;
    Windows1252Decoder &operator=(const Windows1252Decoder &) = delete;

    void decode(std::string_view bytes, std::string &out) override
    {
        char buffer[4096];
        char *in = const_cast<char *>(bytes.data()); // iconv's prototype; it does not write there
        std::size_t left = bytes.size();
        while (left > 0) {
            char *to = buffer;
            std::size_t room = sizeof buffer;
            const std::size_t done = iconv(converter_, &in, &left, &to, &room);
            out.append(buffer, static_cast<std::size_t>(to - buffer));
            if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
                out.append(replacement); // a byte that stands for no character
                ++in;
                --left;
            }
        }
    }

    void finish(std::string &) override {}

private:
    iconv_t converter_;
};

} // namespace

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
    if (!decoder)
        return std::string(bytes);
    std::string out;
    decoder->decode(bytes, out);
    decoder->finish(out);
    return out;
}

} // namespace exlog::view
