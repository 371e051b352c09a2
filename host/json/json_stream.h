// Reads the top-level entries of a JSON input one at a time, as its bytes
// arrive: the time grows with the input and the memory holds one entry and
// a buffer of fixed size, whatever the input's size.
//
// The input is one of three forms, known before its first entry is given:
//  - array: the first byte (after blanks and a UTF-8 byte-order mark) is
//    '['; each element is an entry, and only blanks may follow the ']'.
//  - lines: JSON Lines, or values one after another on a line: the first
//    value ends on the line where it begins. Each value is an entry and
//    must end on its line.
//  - object: the first value goes on past its first line, as a document
//    laid out by hand does; it is the entry, and more values may follow it.
//  - document: asked for by the reader (Options::one_document): the input
//    is one value, whatever its first byte, and only blanks may follow it.
//
// Arrays and objects nest at most json_max_depth levels counted from
// the top of the input, so an element of the top array has one less. An
// object may not name a member twice; a NUL byte is refused where it
// stands; an entry of more than max_entry_bytes of text is refused at its
// start, before it is held whole. Lines are counted from 1 and columns in
// characters (codec::column_of); a leading byte-order mark is no column.
//
// Once the form is known, an entry in the forms that entries take almost
// always is read from the buffer at once (json_quick_reader.h); the JSON
// library's parser reads everything else, a byte at a time, so that every
// fault is told in its words at its place.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "text/byte_source.h"
#include "json/json_entry.h"
#include "json/json_input_error.h"

namespace exlog::codec {

class JsonStream {
public:
    enum class Form { unknown, array, lines, object, document };

    static constexpr std::size_t max_depth = json_max_depth;
    // Far more text than an entry of a log or of stored entries takes.
    static constexpr std::size_t max_entry_bytes = std::size_t{1} << 20;

    struct Options {
        // The input is one document, read as one entry: a catalogue file.
        bool one_document = false;
        // The most text an entry may hold, in whole MiB.
        std::size_t max_bytes = max_entry_bytes;
        // The input goes on JSON Lines read before it: a piece of them cut at
        // a line end, whose first line is `first_line` and whose values
        // follow `values_before` of them, so that its entries and places
        // are numbered as the whole input's.
        bool lines_after = false;
        std::size_t first_line = 1;
        std::size_t values_before = 0;
    };

    explicit JsonStream(ByteSource &source) : JsonStream(source, Options{}) {}
    JsonStream(ByteSource &source, const Options &options);
    ~JsonStream();
    JsonStream(const JsonStream &) = delete;
    JsonStream &operator=(const JsonStream &) = delete;

    // Reads the next entry into `entry`, whose storage serves again when
    // the same entry is given each time; false at the end of the input.
    // Throws JsonInputError for text that cannot be read: malformed JSON at
    // its line and column in the parser's words, and the rules above. After
    // that, can_continue() tells whether the rest of the input can still be
    // read: in lines form it goes on at the next line, so that one bad line
    // costs one entry; an array or an object cannot be read past the fault.
    // Throws std::system_error when the source cannot be read.
    bool next(JsonEntry &entry);

    // A reader that takes an entry of the common shape straight from its
    // text, for a caller that wants what the entry gives and not its value.
    class Shortcut {
    public:
        Shortcut() = default;
        Shortcut(const Shortcut &) = delete;
        Shortcut &operator=(const Shortcut &) = delete;
        virtual ~Shortcut() = default;
        // The object at the start of `line`, the input's `number`th entry;
        // `line` ends where the object's line does, its line feed left
        // out. Returns how many bytes the object takes when it took them,
        // all of them ASCII; 0 leaves the entry to JsonStream, which reads
        // it as if the shortcut had never looked at it.
        virtual std::size_t take(std::string_view line, std::size_t number) = 0;
    };
    // As next(entry), but each entry of JSON Lines or of an array after
    // the first is offered to `shortcut` first; an entry that it takes
    // leaves `entry` as it was.
    bool next(JsonEntry &entry, Shortcut &shortcut);

    // False once the input is read through, or cannot be read further.
    bool can_continue() const;
    // Unknown until the first call of next() has decided it.
    Form form() const;
    // The values begun so far, those that could not be read too: the
    // number of the entry read last.
    std::size_t values_read() const;

private:
    class Reader;
    std::unique_ptr<Reader> reader_;
};

} // namespace exlog::codec
