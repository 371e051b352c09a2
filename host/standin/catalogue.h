// The texts that the stand-in's line-card service, error catalogues and
// message transport answer with: a catalogue read from a file, one per
// release of the device software. The stand-in holds no names of its own;
// a code that the catalogue in use lacks gets an "Unknown ..." text.
//
// The file is JSON: an object with the catalogue's name and six tables,
// each an object of texts keyed by code (decimal, or 0x hexadecimal):
//   {"name": "sample",
//    "device_names": {"16": "Forwarding ASIC"},        device ids 0 to 65535
//    "phy_layer_names": {"3": "Front-panel Ethernet"}, layers 0 to 255
//    "error_type_texts": {"2": "Single-bit ECC error"}, indexes 0 to 15
//    "device_error_names": {"0x00010201": "..."},      0 to 0xFFFFFFFF
//    "system_error_texts": {"0x40030001": "..."},      0 to 0xFFFFFFFF
//    "opcode_names": {"7008": "EXCEPTION_LOG_GET"}}    -2147483648 to 2147483647
// Every member is needed ({} for a table without texts), and no other.
// Texts are UTF-8 without control characters (C0, DEL and C1: U+0080 to
// U+009F, among which a terminal's CSI), not empty; device and layer names
// hold at most 79 bytes (the line-card service's 80-byte buffer with its
// NUL), the name at most 64. The plug-in's listing shows the first 31 bytes
// of an error type text and the first 127 of a device error name: a longer
// one whose cut falls inside a UTF-8 character is refused, since the
// listing would end in half a character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

namespace exlog::standin {

// A catalogue file that cannot be read or is not a catalogue. The message
// starts with the file's name, then, for its content, the line and column:
// "lc.json:3:5: device_names, key '0x10': ...". code is the errno value of
// a file that cannot be opened or read, EFBIG for one too large, EINVAL for
// one that is not a catalogue; a path that names no regular file is never
// opened (a FIFO would block the open): EISDIR for a directory, EINVAL for
// a FIFO, a device or a socket.
class CatalogueError : public std::runtime_error {
public:
    CatalogueError(int code, const std::string &message);
    int code;
};

// The largest catalogue file read; a larger file, or a device that never
// ends, is a CatalogueError.
inline constexpr std::size_t max_catalogue_file_bytes = std::size_t{16} << 20;
// The longest device and layer name: what the 80-byte buffer of the
// line-card service holds before its NUL.
inline constexpr std::size_t longest_line_card_name = 79;
// The longest name of a catalogue, which the viewer's listing shows on its
// first line.
inline constexpr std::size_t longest_catalogue_name = 64;
// The bytes of an error type text and of a device error name that the
// plug-in's listing shows; it cuts a longer one there.
inline constexpr std::size_t shown_error_type_text = 31;
inline constexpr std::size_t shown_device_error_name = 127;

// A catalogue as read: its name, the file it came from, and its tables.
struct Catalogue {
    using Texts = std::map<std::int64_t, std::string>; // by code

    std::string name;
    std::string file; // as it was named to the reader
    Texts device_names;
    Texts phy_layer_names;
    Texts error_type_texts;
    Texts device_error_names;
    Texts system_error_texts;
    Texts opcode_names;
};

// The text of `code` in a table, or null for a code that it lacks; the text
// lives as long as the table.
const char *text_of(const Catalogue::Texts &texts, std::int64_t code);

// A catalogue from the text of its file; `file` names it in messages.
// Throws CatalogueError.
Catalogue parse_catalogue(std::string_view text, const std::string &file);

// A catalogue from its file. Throws CatalogueError.
Catalogue read_catalogue(const std::string &path);

// Makes `catalogue` the one that the platform functions answer from. It is
// kept for the life of the process, as is every one used before it, so that
// no text they gave out dangles. Use it before the logger service's thread
// starts; the platform functions only read it.
const Catalogue &use_catalogue(Catalogue catalogue);

// The catalogue in use, or null before use_catalogue.
const Catalogue *catalogue_in_use();

// The sample catalogue installed with the stand-in, sample.json in
// share/exceptionlog/catalogues of its install (and of the build tree),
// found from where the stand-in library itself was loaded.
std::string shipped_catalogue_path();

} // namespace exlog::standin
