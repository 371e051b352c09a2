/*
 * Looks up where a value stands and how its number was written, by walking from the entry's root
 * node down a JSON pointer. Both public lookups return a default when no nodes are held, because
 * the walk starts at node 0 without checking.
 */
#include "json/json_entry.h"

#include <algorithm>
#include <charconv>

namespace exlog::codec {

using nlohmann::json;

void JsonEntry::clear(std::size_t number, bool keep_value)
{
    // With keep_value the old value stays to be written over, while nodes, items and text go
    // together because nodes index into the other two.
    if (!keep_value)
        value_ = nullptr;
    number_ = number;
    nodes_.clear();
    items_.clear();
    text_.clear();
}

std::string_view JsonEntry::name_of(const Node &node) const
{
    return std::string_view(text_).substr(node.text, node.name_size);
}

std::size_t JsonEntry::node_at(const json::json_pointer &pointer, bool &exact) const
{
    // parent_pointer() peels tokens off the end, so they are collected backwards and walked in
    // reverse.
    std::vector<std::string> tokens;
    for (json::json_pointer p = pointer; !p.empty(); p = p.parent_pointer())
        tokens.push_back(p.back());
    exact = false;
    std::size_t node = 0;
    for (auto token = tokens.rbegin(); token != tokens.rend(); ++token) {
        const Node &n = nodes_[node];
        const auto first = items_.begin() + n.items;
        const auto last = first + n.count;
        if (n.kind == Kind::array) {
            std::size_t at = 0;
            // The whole token must be an index below count: "1x" or "-" stops at the array itself.
            const auto [end, error] = std::from_chars(token->data(), token->data() + token->size(), at);
            if (error != std::errc{} || end != token->data() + token->size() || at >= n.count)
                return node;
            node = first[static_cast<std::ptrdiff_t>(at)];
        } else if (n.kind == Kind::object) {
            // Works only because JsonStream files an object's items sorted by name.
            const auto found = std::lower_bound(first, last, *token, [&](std::uint32_t item, const std::string &name) {
                return name_of(nodes_[item]) < name;
            });
            if (found == last || name_of(nodes_[*found]) != *token)
                return node;
            node = *found;
        } else {
            return node;
        }
    }
    exact = true;
    return node;
}

TextPosition JsonEntry::position(const json::json_pointer &pointer) const
{
    if (nodes_.empty())
        return TextPosition{};
    bool exact = false;
    return nodes_[node_at(pointer, exact)].at;
}

std::string JsonEntry::number_text(const json::json_pointer &pointer) const
{
    if (nodes_.empty())
        return {};
    bool exact = false;
    const Node &node = nodes_[node_at(pointer, exact)];
    if (!exact || node.number_size == 0)
        return {};
    // The number directly follows the name: for member "x" holding 1.5, text_ has "x1.5" there, so
    // skipping name_size 1 gives "1.5".
    return text_.substr(node.text + node.name_size, node.number_size);
}

} // namespace exlog::codec
