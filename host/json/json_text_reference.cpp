#include "json/json_text_reference.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iterator>
#include <optional>
#include <set>

#include "text/quoted_text.h"

namespace exlog::codec {

namespace {

using nlohmann::json;

// Which the parser skips at the start of a text; it is not a column.
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// Walks the text for the parser and counts the bytes it has taken, so that
// the parser's callback knows how far the text has been read.
class CountingIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char *;
    using reference = const char &;

    CountingIterator() = default;
    CountingIterator(const char *p, std::size_t *taken) : p_(p), taken_(taken) {}

    reference operator*() const { return *p_; }
    CountingIterator &operator++()
    {
        ++p_;
        if (taken_ != nullptr)
            ++*taken_;
        return *this;
    }
    CountingIterator operator++(int)
    {
        CountingIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const CountingIterator &other) const { return p_ == other.p_; }

private:
    const char *p_ = nullptr;
    std::size_t *taken_ = nullptr;
};

bool is_number_char(char c)
{
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// The number that begins at text[start], as it is written.
std::string_view number_at(std::string_view text, std::size_t start)
{
    std::size_t end = start;
    while (end < text.size() && is_number_char(text[end]))
        ++end;
    return text.substr(start, end - start);
}

// The parser's words quote what it read of the token at fault, ending at
// `end` in the text, with each control byte written as <U+00XX>; that may
// be all the file after a number or a text. The bytes themselves, found
// back from `end`, or nothing where they do not match.
std::optional<std::string_view> bytes_read(std::string_view shown, std::string_view text, std::size_t end)
{
    std::size_t at = shown.size();
    std::size_t start = end;
    while (at > 0) {
        if (start == 0)
            return std::nullopt;
        const auto byte = static_cast<unsigned char>(text[start - 1]);
        char escaped[16] = {static_cast<char>(byte), '\0'};
        if (byte <= 0x1F)
            std::snprintf(escaped, sizeof escaped, "<U+%.4X>", unsigned{byte});
        const std::string_view written(escaped);
        if (at < written.size() || shown.substr(at - written.size(), written.size()) != written)
            return std::nullopt;
        at -= written.size();
        --start;
    }
    return text.substr(start, end - start);
}

// The parser's words with what it last read quoted as messages quote
// input text: cut after a few characters, with the length of it all.
std::string with_last_read_quoted(std::string words, std::string_view text, std::size_t end)
{
    static constexpr std::string_view lead = "; last read: '";
    const std::size_t from = words.find(lead);
    if (from == std::string::npos)
        return words;
    const std::size_t start = from + lead.size();
    const std::string before = words.substr(0, start - 1);
    // The quote ends the words, or the parser names what it expected after
    // it. The token may hold the same words: where it ends is the place
    // whose bytes match the text's.
    for (const std::size_t stop : {words.size() - 1, words.rfind("'; expected ")}) {
        if (stop == std::string::npos || stop < start || words[stop] != '\'')
            continue;
        if (const auto bytes = bytes_read(std::string_view(words).substr(start, stop - start), text, end))
            return before + quote(*bytes) + words.substr(stop + 1);
    }
    return before + quote(std::string_view(words).substr(start));
}

// The parser has just read a whole token ending before `end` (a number also
// takes the byte after it); finds where the token began.
std::size_t token_start(std::string_view text, std::size_t end, const json &token)
{
    if (token.is_string()) {
        // Back from the closing quote to the opening one that no backslash escapes.
        std::size_t i = end - 1;
        while (i > 0) {
            --i;
            if (text[i] != '"')
                continue;
            std::size_t slashes = 0;
            while (i > slashes && text[i - 1 - slashes] == '\\')
                ++slashes;
            if (slashes % 2 == 0)
                return i;
        }
        return 0;
    }
    if (token.is_number()) {
        if (end > 0 && !is_number_char(text[end - 1]))
            --end;
        while (end > 0 && is_number_char(text[end - 1]))
            --end;
        return end;
    }
    const std::size_t length = token.is_null() ? 4 : token.get<bool>() ? 4 : 5;
    return end >= length ? end - length : 0;
}

// One open object or array while the text is parsed.
struct Frame {
    std::size_t container = 0;   // its index in the text's containers
    std::size_t member = 0;      // node of the member being parsed (objects)
    std::set<std::string> names; // members seen so far (objects)
};

} // namespace

JsonText JsonText::parse(std::string_view text)
{
    JsonText result;
    result.text_ = text;
    result.line_starts_.push_back(0);
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n')
            result.line_starts_.push_back(i + 1);

    std::size_t taken = 0;
    std::vector<Frame> stack;
    std::vector<Node> &nodes = result.nodes_;
    std::vector<Container> &containers = result.containers_;
    // The node of a value that begins at offset: an array's next item, or
    // the member whose name was just read.
    const auto next_node = [&](std::size_t offset) -> std::size_t {
        if (stack.empty()) {
            nodes.push_back(Node{offset, 0});
            return 0;
        }
        Container &parent = containers[stack.back().container];
        if (!parent.is_array)
            return stack.back().member;
        nodes.push_back(Node{offset, 0});
        parent.items.push_back(nodes.size() - 1);
        return nodes.size() - 1;
    };

    const json::parser_callback_t callback = [&](int, json::parse_event_t event, json &parsed) {
        switch (event) {
        case json::parse_event_t::object_start:
        case json::parse_event_t::array_start: {
            const std::size_t offset = taken - 1;
            if (stack.size() == max_depth)
                throw JsonInputError(result.position_of_offset(offset),
                                     "nesting deeper than " + std::to_string(max_depth) +
                                         " levels of arrays and objects");
            const std::size_t node = next_node(offset);
            containers.push_back(Container{event == json::parse_event_t::array_start, {}, {}});
            nodes[node].container = containers.size();
            stack.push_back(Frame{containers.size() - 1, 0, {}});
            break;
        }
        case json::parse_event_t::key: {
            Frame &top = stack.back();
            std::string name = parsed.get<std::string>();
            const std::size_t start = token_start(text, taken, parsed);
            if (!top.names.insert(name).second)
                throw JsonInputError(result.position_of_offset(start), "member " + quote(name) + " is given twice");
            nodes.push_back(Node{start, 0}); // a member is placed at its name
            top.member = nodes.size() - 1;
            Container &object = containers[top.container];
            object.items.push_back(top.member);
            object.names.push_back(std::move(name));
            break;
        }
        case json::parse_event_t::value: {
            const std::size_t start = token_start(text, taken, parsed);
            const std::size_t node = next_node(start);
            if (parsed.is_number_float())
                result.float_tokens_.emplace_back(node, start);
            break;
        }
        case json::parse_event_t::object_end:
        case json::parse_event_t::array_end:
            stack.pop_back();
            break;
        }
        return true;
    };

    // The parser takes a NUL byte for the end of the text: it would
    // silently drop all that follows. Whatever the parser makes of the text
    // up to the first NUL, the NUL is the fault, unless one comes before it.
    const std::size_t nul = text.find('\0');
    const auto nul_error = [&] {
        return JsonInputError(result.position_of_offset(nul),
                              "malformed JSON: a NUL byte, which JSON text cannot hold");
    };
    const char *begin = text.data();
    try {
        result.value_ = json::parse(CountingIterator(begin, &taken),
                                    CountingIterator(begin + text.size(), nullptr), callback);
    } catch (const json::parse_error &e) {
        const std::size_t offset = e.byte > 0 ? e.byte - 1 : 0;
        if (offset >= nul)
            throw nul_error();
        // Keep the parser's words and give the place in our own form.
        std::string words = e.what();
        const std::size_t column = words.find("column ");
        const std::size_t colon = words.find(": ", column == std::string::npos ? 0 : column);
        if (colon != std::string::npos)
            words.erase(0, colon + 2);
        throw JsonInputError(result.position_of_offset(offset),
                             "malformed JSON: " + with_last_read_quoted(words, text, std::min(e.byte, text.size())));
    } catch (const json::out_of_range &) {
        // A number beyond the range of a double, which the parser has just
        // read: placed at its first digit.
        const std::size_t start = token_start(text, taken, json(0));
        throw JsonInputError(result.position_of_offset(start),
                             "malformed JSON: the number " + shown_cut(number_at(text, start), "characters") +
                                 " is beyond the range of a double");
    }
    if (nul != std::string_view::npos)
        throw nul_error();
    return result;
}

std::size_t JsonText::node_at(const nlohmann::json::json_pointer &pointer, bool &exact) const
{
    std::vector<std::string> tokens;
    for (json::json_pointer p = pointer; !p.empty(); p = p.parent_pointer())
        tokens.push_back(p.back());
    std::size_t node = 0;
    exact = false;
    if (nodes_.empty())
        return node;
    for (auto token = tokens.rbegin(); token != tokens.rend(); ++token) {
        if (nodes_[node].container == 0)
            return node;
        const Container &c = containers_[nodes_[node].container - 1];
        std::size_t at = c.items.size();
        if (c.is_array) {
            const auto [end, error] = std::from_chars(token->data(), token->data() + token->size(), at);
            if (error != std::errc{} || end != token->data() + token->size())
                at = c.items.size();
        } else {
            at = static_cast<std::size_t>(std::find(c.names.begin(), c.names.end(), *token) - c.names.begin());
        }
        if (at >= c.items.size())
            return node;
        node = c.items[at];
    }
    exact = true;
    return node;
}

TextPosition JsonText::position(const nlohmann::json::json_pointer &pointer) const
{
    if (nodes_.empty())
        return TextPosition{};
    bool exact = false;
    return position_of_offset(nodes_[node_at(pointer, exact)].offset);
}

std::string JsonText::number_text(const nlohmann::json::json_pointer &pointer) const
{
    bool exact = false;
    const std::size_t node = node_at(pointer, exact);
    const auto found = std::lower_bound(float_tokens_.begin(), float_tokens_.end(), std::make_pair(node, std::size_t{0}));
    if (!exact || found == float_tokens_.end() || found->first != node)
        return {};
    return std::string(number_at(text_, found->second));
}

TextPosition JsonText::position_of_offset(std::size_t offset) const
{
    const auto after = std::upper_bound(line_starts_.begin(), line_starts_.end(), offset);
    const std::size_t line = static_cast<std::size_t>(after - line_starts_.begin());
    std::size_t start = line_starts_[line - 1];
    if (line == 1 && text_.starts_with(byte_order_mark))
        start = std::min(offset, byte_order_mark.size());
    return TextPosition{line, column_of(std::string_view(text_).substr(start, offset - start))};
}

} // namespace exlog::codec
