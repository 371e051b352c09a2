#include "standin/catalogue_json.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include <nlohmann/json.hpp>

#include "text/byte_source.h"
#include "json/json_stream.h"
#include "text/quoted_text.h"
#include "json/record_from_json.h"
#include "text/utf8_text.h"

namespace exlog::standin {

namespace {

using nlohmann::json;
using Pointer = json::json_pointer;

// A table of the file: its member, its codes and how long its texts may be
// (0: as long as the file).
struct Table {
    const char *member;
    Catalogue::Texts Catalogue::*texts;
    const char *code;  // what its keys are, for messages
    std::int64_t min;
    std::int64_t max;
    const char *range; // min to max as a device team writes them
    std::size_t longest;
    const char *holder; // what holds no more than `longest` bytes
    std::size_t shown;  // the bytes of a text that the listing shows (0: all of it)
};

constexpr std::int64_t uint32_max = std::numeric_limits<std::uint32_t>::max();
constexpr std::int64_t int32_min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t int32_max = std::numeric_limits<std::int32_t>::max();
constexpr char line_card_buffer[] = "the line-card service's name buffer";

// The listing shows device and layer names whole, as they fit the buffer;
// it cuts error type texts and device error names (catalogue.h), and shows
// system error texts and opcode names whole.
constexpr Table tables[] = {
    {"device_names", &Catalogue::device_names, "device id", 0, 65535, "0 to 65535", longest_line_card_name,
     line_card_buffer, 0},
    {"phy_layer_names", &Catalogue::phy_layer_names, "physical layer", 0, 255, "0 to 255", longest_line_card_name,
     line_card_buffer, 0},
    {"error_type_texts", &Catalogue::error_type_texts, "error type index", 0, 15, "0 to 15", 0, nullptr,
     shown_error_type_text},
    {"device_error_names", &Catalogue::device_error_names, "device error code", 0, uint32_max, "0 to 0xFFFFFFFF", 0,
     nullptr, shown_device_error_name},
    {"system_error_texts", &Catalogue::system_error_texts, "system error code", 0, uint32_max, "0 to 0xFFFFFFFF", 0,
     nullptr, 0},
    {"opcode_names", &Catalogue::opcode_names, "opcode", int32_min, int32_max, "-2147483648 to 2147483647", 0,
     nullptr, 0},
};
constexpr char name_member[] = "name";

std::string members()
{
    std::string list = name_member;
    for (const Table &t : tables)
        list += std::string(", ") + t.member;
    return list;
}

// "a device id", "an opcode".
std::string a(const char *thing)
{
    return std::string(std::strchr("aeiou", thing[0]) != nullptr ? "an " : "a ") + thing;
}

std::string kind_of(const json &value)
{
    if (value.is_number())
        return "a number";
    const std::string type = value.type_name();
    return type == "null" ? type : (type[0] == 'a' || type[0] == 'o' ? "an " : "a ") + type;
}

bool before(codec::TextPosition a, codec::TextPosition b)
{
    return a.line < b.line || (a.line == b.line && a.column < b.column);
}

std::string place(codec::TextPosition at)
{
    return std::to_string(at.line) + ":" + std::to_string(at.column);
}

bool is_continuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Whether a C1 control character (U+0080 to U+009F, C2 80 to C2 9F in
// UTF-8) starts at s[at]. C2 always leads a character.
bool c1_control_at(const std::string &s, std::size_t at)
{
    if (at + 1 >= s.size() || s[at] != '\xC2')
        return false;
    const auto next = static_cast<unsigned char>(s[at + 1]);
    return next >= 0x80 && next <= 0x9F;
}

std::string hex_code(unsigned char c)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    return std::string("00") + digits[c >> 4] + digits[c & 0xF];
}

class Reader {
public:
    Reader(const codec::JsonEntry &doc, const std::string &file) : doc_(doc), file_(file) {}

    Catalogue read() const
    {
        const json &top = doc_.value();
        if (!top.is_object())
            fail(Pointer{}, "expected an object of the catalogue's name and tables, got " + kind_of(top));
        for (const auto &item : top.items())
            if (item.key() != name_member && find_table(item.key()) == nullptr)
                fail(Pointer{} / item.key(), "unknown member " + codec::quote(item.key()) + " (" + members() + ")");
        Catalogue catalogue;
        catalogue.file = file_;
        catalogue.name = text(Pointer{} / name_member, name_member, longest_catalogue_name,
                              "the listing's first line");
        for (const Table &t : tables)
            catalogue.*t.texts = texts(t);
        return catalogue;
    }

private:
    static const Table *find_table(const std::string &member)
    {
        for (const Table &t : tables)
            if (member == t.member)
                return &t;
        return nullptr;
    }

    [[noreturn]] void fail(const Pointer &at, const std::string &what) const
    {
        throw CatalogueError(EINVAL, file_ + ":" + place(doc_.position(at)) + ": " + what);
    }

    // A member that the catalogue needs.
    const json &needed(const Pointer &at) const
    {
        if (!doc_.value().contains(at))
            fail(Pointer{}, "no member " + codec::quote(at.back()) + ": a catalogue has every member (" + members() +
                                "), {} for a table without texts");
        return doc_.value().at(at);
    }

    // A text of the catalogue: not empty, no control characters (C0, DEL or
    // C1), at most `longest` bytes where that is not 0, and, where the
    // listing shows only its first `shown` bytes, not cut by it inside a
    // character.
    std::string text(const Pointer &at, const std::string &what, std::size_t longest, const char *holder,
                     std::size_t shown = 0) const
    {
        const json &value = needed(at);
        if (!value.is_string())
            fail(at, what + ": expected a text, got " + kind_of(value));
        const std::string &s = value.get_ref<const std::string &>();
        if (s.empty())
            fail(at, what + ": an empty text");
        for (const char c : s)
            if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F')
                fail(at, what + ": the text " + codec::quote(s) + " holds a control character");
        // Named by its place in the text and what comes before it: the
        // message shows nothing from the character on.
        for (std::size_t i = 0; i < s.size(); ++i)
            if (c1_control_at(s, i))
                fail(at, what + ": the text holds the C1 control character U+" +
                             hex_code(static_cast<unsigned char>(s[i + 1])) + " at byte " + std::to_string(i + 1) +
                             (i > 0 ? ", after " + codec::quote(std::string_view(s).substr(0, i)) : std::string()));
        if (longest != 0 && s.size() > longest)
            fail(at, what + ": " + std::to_string(s.size()) + " bytes, more than the " + std::to_string(longest) +
                         " that " + holder + " holds");
        if (shown != 0 && s.size() > shown && is_continuation(s[shown])) {
            std::size_t start = shown;
            while (start > 0 && is_continuation(s[start]))
                --start;
            const std::size_t length = codec::utf8_length(s, start);
            fail(at, what + ": the text " + codec::quote(s) + " is cut by the listing after " + std::to_string(shown) +
                         " bytes, inside the character " + codec::quote(s.substr(start, length)) + " (bytes " +
                         std::to_string(start + 1) + " to " + std::to_string(start + length) +
                         "): the listing would end in half a character");
        }
        return s;
    }

    Catalogue::Texts texts(const Table &t) const
    {
        const Pointer table = Pointer{} / t.member;
        const json &object = needed(table);
        if (!object.is_object())
            fail(table, std::string(t.member) + ": expected an object of texts by " + t.code + ", got " +
                            kind_of(object));
        Catalogue::Texts texts;
        std::map<std::int64_t, std::string> keys; // each code's key as written
        for (const auto &[key, value] : object.items()) {
            const Pointer at = table / key;
            const std::string what = std::string(t.member) + ", key " + codec::quote(key);
            std::int64_t code = 0;
            try {
                code = codec::json_integer(json(key), t.min, t.max);
            } catch (const codec::RecordJsonError &) {
                fail(at, what + ": not " + a(t.code) + " (" + t.range + ", in decimal or 0x hexadecimal)");
            }
            if (const auto [other, added] = keys.try_emplace(code, key); !added) {
                // Named at the later of the two.
                const Pointer first = table / other->second;
                const bool this_later = before(doc_.position(first), doc_.position(at));
                const std::string &later = this_later ? key : other->second;
                const std::string &earlier = this_later ? other->second : key;
                fail(this_later ? at : first, std::string(t.member) + ", key " + codec::quote(later) + ": " +
                                                  t.code + " " + std::to_string(code) + " again, given as " +
                                                  codec::quote(earlier) + " at " +
                                                  place(doc_.position(this_later ? first : at)));
            }
            texts.emplace(code, text(at, what, t.longest, t.holder, t.shown));
        }
        return texts;
    }

    const codec::JsonEntry &doc_;
    const std::string &file_;
};

} // namespace

Catalogue catalogue_from_json_text(std::string_view text, const std::string &file)
{
    try {
        // One document, read once; a file holds no more than a catalogue can.
        codec::MemorySource source(text);
        codec::JsonStream stream(source, {.one_document = true, .max_bytes = max_catalogue_file_bytes});
        codec::JsonEntry doc;
        stream.next(doc); // the document, or a JsonInputError
        return Reader(doc, file).read();
    } catch (const codec::JsonInputError &e) {
        throw CatalogueError(EINVAL, file + ":" + e.what());
    }
}

} // namespace exlog::standin
