// The scanner of the bytes that a JSON string holds as they are: it stops
// at the first byte that is not plain, wherever in a word of eight it lies,
// for every value of that byte.
#include "json/plain_run.h"

#include <cstddef>
#include <string>

#include <gtest/gtest.h>

namespace exlog::codec {
namespace {

bool plain(unsigned char c)
{
    return c >= 0x20 && c < 0x80 && c != '"' && c != '\\';
}

TEST(PlainRun, StopsAtTheFirstByteThatIsNotPlainWhereverItLies)
{
    for (std::size_t length = 0; length <= 24; ++length) {
        for (std::size_t at = 0; at < length; ++at) {
            for (int c = 0; c < 256; ++c) {
                std::string text(length, 'a');
                text[at] = static_cast<char>(c);
                const std::size_t expected = plain(static_cast<unsigned char>(c)) ? length : at;
                const char *end = end_of_plain_run(text.data(), text.data() + text.size());
                ASSERT_EQ(static_cast<std::size_t>(end - text.data()), expected)
                    << "length " << length << ", byte " << c << " at " << at;
            }
        }
    }
}

TEST(PlainRun, ReadsNoByteBeyondTheEnd)
{
    // A quote just past the end: the run ends at the end, not at the quote.
    const std::string text = std::string(19, 'x') + '"';
    for (std::size_t length = 0; length < text.size(); ++length)
        EXPECT_EQ(end_of_plain_run(text.data(), text.data() + length), text.data() + length) << length;
}

} // namespace
} // namespace exlog::codec
