// Text in other encodings read as UTF-8: UTF-16 both ways round, its marks,
// surrogate pairs and what is left unpaired or cut, and Windows-1252's
// bytes 80 to 9F, whole and in chunks of any size; and which encoding an
// input's head tells.
#include "viewer/text_encoding.h"

#include <string>

#include <gtest/gtest.h>

#include "viewer/input_format.h"

namespace {

using namespace exlog;
using namespace std::string_literals;
using view::TextEncoding;

// The bytes are a std::string because UTF-16 text is full of NULs, at which a plain C string would
// end; for the same reason the rows that hold NULs are written with the s suffix.
struct Decoding {
    const char *what;
    TextEncoding encoding;
    std::string bytes;
    std::string text;
};

TEST(TextEncoding, DecodesToUtf8InAnyChunks)
{
    // Some literals are split, as in "\xFF\xFE" "a", because a hex escape would take a following a
    // or b as one more digit. What cannot be decoded becomes U+FFFD, EF BF BD in UTF-8, and the
    // character after it is kept. For the pair, 3D D8 00 DE gives the units D83D and DE00: 10000 +
    // (3D shifted left by 10) + 200 is 1F600, or F0 9F 98 80.
    const Decoding rows[] = {
        {"LE with its mark", TextEncoding::utf16le, "\xFF\xFE" "a\0b\0"s, "ab"},
        {"LE without", TextEncoding::utf16le, "a\0\xE9\0"s, "a\xC3\xA9"},
        {"BE with its mark", TextEncoding::utf16be, "\xFE\xFF\0a\0b"s, "ab"},
        {"BE without", TextEncoding::utf16be, "\0a\x20\xAC"s, "a\xE2\x82\xAC"},
        {"a mark later is a character", TextEncoding::utf16le, "a\0\xFF\xFE"s, "a\xEF\xBB\xBF"},
        {"a surrogate pair", TextEncoding::utf16le, "\x3D\xD8\x00\xDE"s, "\xF0\x9F\x98\x80"},
        {"a surrogate pair, BE", TextEncoding::utf16be, "\xD8\x3D\xDE\x00"s, "\xF0\x9F\x98\x80"},
        {"a high surrogate alone", TextEncoding::utf16le, "\x3D\xD8" "a\0"s, "\xEF\xBF\xBD" "a"},
        {"a low surrogate alone", TextEncoding::utf16le, "\x00\xDE" "a\0"s, "\xEF\xBF\xBD" "a"},
        {"a high surrogate at the end", TextEncoding::utf16le, "a\0\x3D\xD8"s, "a\xEF\xBF\xBD"},
        {"an odd final byte", TextEncoding::utf16le, "a\0b"s, "a\xEF\xBF\xBD"},
        {"1252's ASCII", TextEncoding::windows1252, "Device Id : 16", "Device Id : 16"},
        {"1252's 80 to 9F", TextEncoding::windows1252, "\x80\x85\x91\x92\x93\x94\x96\x97\x99\x9F",
         "\xE2\x82\xAC\xE2\x80\xA6\xE2\x80\x98\xE2\x80\x99\xE2\x80\x9C\xE2\x80\x9D\xE2\x80\x93\xE2\x80\x94"
         "\xE2\x84\xA2\xC5\xB8"},
        {"1252's bytes for no character", TextEncoding::windows1252, "a\x81" "b\x8D\x8F\x90\x9D",
         "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"1252's Latin-1 part", TextEncoding::windows1252, "caf\xE9 \xA0\xFF", "caf\xC3\xA9 \xC2\xA0\xC3\xBF"},
    };
    for (const Decoding &row : rows) {
        EXPECT_EQ(view::decoded(row.encoding, row.bytes), row.text) << row.what;
        // Chunks of 1 cut each UTF-16 unit in half, and chunks of 3 cut units and pairs at
        // changing places, so the decoder must carry an odd byte or a high surrogate from one call
        // to the next.
        for (const std::size_t chunk : {1, 3}) {
            // A new decoder for each run, since it holds state between calls.
            const std::unique_ptr<view::TextDecoder> decoder = view::text_decoder(row.encoding);
            std::string out;
            for (std::size_t at = 0; at < row.bytes.size(); at += chunk)
                decoder->decode(std::string_view(row.bytes).substr(at, chunk), out);
            // The end of input is what shows that a held byte or high surrogate will get no
            // partner; without this call the rows that end in one would lose their last U+FFFD.
            decoder->finish(out);
            EXPECT_EQ(out, row.text) << row.what << ", chunks of " << chunk;
        }
    }
    EXPECT_EQ(view::text_decoder(TextEncoding::utf8), nullptr); // UTF-8 is read as it is
}

std::string utf16(std::string_view ascii, bool big_endian)
{
    std::string out;
    // The s suffix is needed: "\0" + c without it would be pointer arithmetic. Each character
    // becomes one unit, which holds for ASCII, the input this is given.
    for (const char c : ascii)
        out += big_endian ? "\0"s + c : std::string(1, c) + '\0';
    return out;
}

TEST(TextEncoding, IsToldFromTheHead)
{
    const std::string capture = "switch# show exception-log\r\n*** Log# 0 ***\r\nDevice Id         : 16\r\n";
    // utf8 is also the answer for input to be left as it is, binary records included. The
    // Windows-1252 bytes count as such when a capture follows them, while the same bytes alone
    // stay utf8, and neither NULs nor a leading FF FE are enough to make binary data text.
    const struct {
        const char *what;
        std::string head;
        TextEncoding encoding;
    } rows[] = {
        {"UTF-8", capture, TextEncoding::utf8},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + capture, TextEncoding::utf8},
        {"UTF-8 beyond ASCII", "caf\xC3\xA9\n" + capture, TextEncoding::utf8},
        {"UTF-16LE with its mark", "\xFF\xFE" + utf16(capture, false), TextEncoding::utf16le},
        {"UTF-16LE without", utf16(capture, false), TextEncoding::utf16le},
        {"UTF-16BE with its mark", "\xFE\xFF" + utf16(capture, true), TextEncoding::utf16be},
        {"UTF-16BE without", utf16(capture, true), TextEncoding::utf16be},
        {"UTF-16 JSON", utf16("{\"data_type\": \"log\"}", false), TextEncoding::utf16le},
        {"Windows-1252 in a capture", "caf\xE9 \x92ok\x92\n" + capture, TextEncoding::windows1252},
        {"Windows-1252 with no record's line", "caf\xE9 \x92ok\x92\n", TextEncoding::utf8},
        {"a binary record: NULs", "\x10\0\0\0\x02\x03\0\0\0\0\x40\0"s + capture, TextEncoding::utf8},
        {"a binary record after FF FE", "\xFF\xFE\0\0\0\0\x01\0\0\0"s, TextEncoding::utf8},
        {"bytes not UTF-8 among many controls", "\x01\x02\x03\x04\xE9\x05\x06" + capture.substr(0, 20),
         TextEncoding::utf8},
    };
    for (const auto &row : rows)
        EXPECT_EQ(view::encoding_of(row.head, true), row.encoding) << row.what;
    // A head cut inside a unit or a character is not taken for another encoding.
    const std::string le = utf16(capture, false);
    // The length is now odd, with half a unit at the end.
    EXPECT_EQ(view::encoding_of(std::string_view(le).substr(0, le.size() - 1), false), TextEncoding::utf16le);
    // C3 opens a two-byte character whose second byte is cut off. The capture before it has a
    // record's lines, so taking that byte as not UTF-8 would point to Windows-1252.
    EXPECT_EQ(view::encoding_of(capture + "caf\xC3", false), TextEncoding::utf8);
}

} // namespace
