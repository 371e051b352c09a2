// The stand-in's catalogue reader on any file: a catalogue whose texts keep
// the platform's promises (not empty, no control characters, C1 ones
// included, line-card names within the 80-byte buffer, no text that the
// listing cuts inside a character, codes within their ranges), or a
// CatalogueError that names the file on one short line, and nothing else.
#include <cerrno>
#include <cstdint>
#include <limits>

#include "standin/catalogue.h"
#include "fuzz_platform.h"
#include "memory_file.h"
#include "reader_message.h"

using namespace exlog;
using fuzz::require;

namespace {

// `shown`: the bytes of a text that the plug-in's listing shows, 0 for all.
void check_texts(const standin::Catalogue::Texts &texts, std::int64_t min, std::int64_t max, std::size_t longest,
                 std::size_t shown = 0)
{
    for (const auto &[code, text] : texts) {
        require(code >= min && code <= max, "a code beyond its range");
        require(!text.empty() && text.size() <= longest, "a text of a length that the platform does not hold");
        require(standin::text_of(texts, code) == text.c_str(), "a code that does not give its own text");
        for (const char c : text)
            require(static_cast<unsigned char>(c) >= 0x20 && c != '\x7F', "a text with a control character");
        for (std::size_t at = 0; at + 1 < text.size(); ++at)
            require(text[at] != '\xC2' || static_cast<unsigned char>(text[at + 1]) > 0x9F,
                    "a text with a C1 control character");
        require(shown == 0 || text.size() <= shown || (static_cast<unsigned char>(text[shown]) & 0xC0) != 0x80,
                "a text that the listing cuts inside a character");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string &path = fuzz::memory_file_with(data, size);
    constexpr std::int64_t uint32_max = std::numeric_limits<std::uint32_t>::max();
    constexpr std::size_t any = standin::max_catalogue_file_bytes;
    try {
        const standin::Catalogue c = standin::read_catalogue(path);
        require(c.file == path, "a catalogue that does not name its file");
        check_texts({{0, c.name}}, 0, 0, standin::longest_catalogue_name);
        check_texts(c.device_names, 0, 65535, standin::longest_line_card_name);
        check_texts(c.phy_layer_names, 0, 255, standin::longest_line_card_name);
        check_texts(c.error_type_texts, 0, 15, any, standin::shown_error_type_text);
        check_texts(c.device_error_names, 0, uint32_max, any, standin::shown_device_error_name);
        check_texts(c.system_error_texts, 0, uint32_max, any);
        check_texts(c.opcode_names, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(),
                    any);
    } catch (const standin::CatalogueError &e) {
        require(std::string(e.what()).rfind(path + ":", 0) == 0, "an error that does not name the file");
        require(fuzz::is_one_short_line(e.what()), "an error that is not one short line");
        require(e.code == EINVAL, "a catalogue in memory that is not read whole");
    }
    return 0;
}
