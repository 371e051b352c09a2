/*
 * Turns faults in JSON text into values, messages and exceptions. The parser's wording is cut into
 * its parts by syntax_error(), and message() joins them again in the host's own form.
 * JsonInputError carries the fault, its place and the finished message together.
 */
#include "json/json_input_error.h"

#include "text/quoted_text.h"

namespace exlog::codec {

JsonFault JsonFault::syntax_error(TextPosition place, std::string_view words, std::string_view last_token,
                                  std::string last_read)
{
    JsonFault fault;
    fault.place = place;
    // The parser's place ("parse error at line 1, column 5: ") is left to
    // ours.
    const std::size_t column = words.find("column ");
    // Searching from "column " on passes over any earlier ": " in the parser's prefix.
    const std::size_t colon = words.find(": ", column == std::string_view::npos ? 0 : column);
    if (colon != std::string_view::npos)
        words.remove_prefix(colon + 2);
    constexpr std::string_view lead = "syntax error ", while_parsing = "while parsing ", dash = "- ";
    // Wording without this lead isn't taken apart; kind stays other and the text is kept whole.
    if (!words.starts_with(lead)) {
        fault.text = "malformed JSON: " + std::string(words);
        return fault;
    }
    fault.kind = Kind::syntax;
    words.remove_prefix(lead.size());
    if (words.starts_with(while_parsing)) {
        // For "while parsing object key - unexpected '}'", context becomes "object key". Removing
        // up to end + 1 leaves "- unexpected '}'", so the dash is stripped below whether or not a
        // context came first.
        const std::size_t end = words.find(" - ");
        fault.context = words.substr(while_parsing.size(), end - while_parsing.size());
        words.remove_prefix(end == std::string_view::npos ? words.size() : end + 1);
    }
    if (words.starts_with(dash))
        words.remove_prefix(dash.size());
    const std::string token = "; last read: '" + std::string(last_token) + "'";
    // The token is matched whole, since input text inside it could itself contain "; expected "
    // and split the words in the wrong place.
    std::size_t end = words.find(token);
    if (end != std::string_view::npos) {
        fault.last_read = std::move(last_read);
        fault.problem = words.substr(0, end);
        words.remove_prefix(end + token.size());
    } else {
        end = words.find("; expected ");
        // When nothing expected is named, end is npos and the problem takes all the remaining
        // words.
        fault.problem = words.substr(0, end);
        words.remove_prefix(end == std::string_view::npos ? words.size() : end);
    }
    constexpr std::string_view expected = "; expected ";
    if (words.starts_with(expected))
        fault.expected = words.substr(expected.size());
    return fault;
}

std::string JsonFault::message() const
{
    switch (kind) {
    case Kind::syntax:
        // Empty parts drop out along with their lead words, so "; expected " never stands alone.
        return "malformed JSON: syntax error " + (context.empty() ? std::string() : "while parsing " + context + " ") +
               "- " + problem + (last_read.empty() ? std::string() : "; last read: " + last_read) +
               (expected.empty() ? std::string() : "; expected " + expected);
    case Kind::nul_byte:
        return "malformed JSON: a NUL byte, which JSON text cannot hold";
    case Kind::number_beyond_double:
        return "malformed JSON: the number " + shown_cut(text, "characters") + " is beyond the range of a double";
    case Kind::too_long:
        return "entry longer than " + std::to_string(bound) +
               " MiB of JSON text, far more than an entry holds; not read";
    case Kind::too_deep:
        return "nesting deeper than " + std::to_string(bound) + " levels of arrays and objects";
    case Kind::member_twice:
        return "member " + quote(text) + " is given twice";
    case Kind::other:
        break;
    }
    return text;
}

JsonInputError::JsonInputError(const JsonFault &fault_)
    : JsonInputError(fault_.place, fault_.message())
{
    // The delegated constructor has stored a fault of kind other; this puts back the real kind and
    // its parts.
    fault = fault_;
}

JsonInputError::JsonInputError(TextPosition where_, const std::string &message_)
    : std::runtime_error(std::to_string(where_.line) + ":" + std::to_string(where_.column) + ": " + message_),
      where(where_), message(message_)
{
    // Kind stays other, so fault.message() returns this same text.
    fault.place = where_;
    fault.text = message_;
}

} // namespace exlog::codec
