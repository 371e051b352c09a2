#include "json_text.h"

#include <algorithm>
#include <iterator>
#include <set>

namespace exlog::codec {

namespace {

using nlohmann::json;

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
    bool is_array = false;
    std::size_t next_index = 0;
    std::string pointer;          // the container's own pointer
    std::string member;           // pointer of the member being parsed (objects)
    std::set<std::string> names;  // members seen so far (objects)
};

} // namespace

JsonInputError::JsonInputError(TextPosition where_, const std::string &message_)
    : std::runtime_error(std::to_string(where_.line) + ":" + std::to_string(where_.column) + ": " +
                         message_),
      where(where_), message(message_)
{
}

JsonText JsonText::parse(std::string_view text)
{
    JsonText result;
    result.line_starts_.push_back(0);
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n')
            result.line_starts_.push_back(i + 1);

    std::size_t taken = 0;
    std::vector<Frame> stack;
    // The pointer of a value that begins now, in an array or as a member.
    const auto next_pointer = [&stack]() -> std::string {
        if (stack.empty())
            return "";
        Frame &top = stack.back();
        if (top.is_array)
            return top.pointer + "/" + std::to_string(top.next_index++);
        return top.member;
    };
    const auto note = [&result](const std::string &pointer, std::size_t offset) {
        result.offsets_.emplace(pointer, offset); // a member keeps the offset of its name
    };

    const json::parser_callback_t callback = [&](int, json::parse_event_t event, json &parsed) {
        switch (event) {
        case json::parse_event_t::object_start:
        case json::parse_event_t::array_start: {
            const std::string pointer = next_pointer();
            note(pointer, taken - 1);
            Frame frame;
            frame.is_array = event == json::parse_event_t::array_start;
            frame.pointer = pointer;
            stack.push_back(std::move(frame));
            break;
        }
        case json::parse_event_t::key: {
            Frame &top = stack.back();
            const std::string name = parsed.get<std::string>();
            const std::size_t start = token_start(text, taken, parsed);
            if (!top.names.insert(name).second)
                throw JsonInputError(result.position_of_offset(start),
                                     "member \"" + name + "\" is given twice");
            json::json_pointer member(top.pointer);
            member /= name;
            top.member = member.to_string();
            note(top.member, start);
            break;
        }
        case json::parse_event_t::value:
            note(next_pointer(), token_start(text, taken, parsed));
            break;
        case json::parse_event_t::object_end:
        case json::parse_event_t::array_end:
            stack.pop_back();
            break;
        }
        return true;
    };

    const char *begin = text.data();
    try {
        result.value_ = json::parse(CountingIterator(begin, &taken),
                                    CountingIterator(begin + text.size(), nullptr), callback);
    } catch (const json::parse_error &e) {
        // Keep the parser's words and give the place in our own form.
        std::string words = e.what();
        const std::size_t column = words.find("column ");
        const std::size_t colon = words.find(": ", column == std::string::npos ? 0 : column);
        if (colon != std::string::npos)
            words.erase(0, colon + 2);
        const std::size_t offset = e.byte > 0 ? e.byte - 1 : 0;
        throw JsonInputError(result.position_of_offset(offset), "malformed JSON: " + words);
    } catch (const json::out_of_range &e) {
        // A number beyond the range of a double, which the parser has just
        // read: placed at its first digit, in the parser's words.
        std::string words = e.what();
        const std::size_t bracket = words.find("] ");
        if (bracket != std::string::npos)
            words.erase(0, bracket + 2);
        throw JsonInputError(result.position_of_offset(token_start(text, taken, json(0))), "malformed JSON: " + words);
    }
    return result;
}

TextPosition JsonText::position(const nlohmann::json::json_pointer &pointer) const
{
    for (json::json_pointer p = pointer;; p = p.parent_pointer()) {
        const auto found = offsets_.find(p.to_string());
        if (found != offsets_.end())
            return position_of_offset(found->second);
        if (p.empty())
            return TextPosition{};
    }
}

TextPosition JsonText::position_of_offset(std::size_t offset) const
{
    const auto after = std::upper_bound(line_starts_.begin(), line_starts_.end(), offset);
    const std::size_t line = static_cast<std::size_t>(after - line_starts_.begin());
    return TextPosition{line, offset - line_starts_[line - 1] + 1};
}

} // namespace exlog::codec
