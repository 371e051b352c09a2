// The members of an entry's --json form as a JSON value: a sink of
// entry_members.h and of the captured entry's members (captured_entry.h),
// beside JsonTextWriter. A member takes the C++ type that its list gives
// it, so the value holds the same kind of number.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace exlog::view {

// NOLINTNEXTLINE(bugprone-exception-escape): an empty json member is made without allocating
class JsonBuilder {
public:
    void open() { open_.push_back(&root_); }
    void open(std::string_view name)
    {
        nlohmann::ordered_json &object = at(name);
        object = nlohmann::ordered_json::object();
        open_.push_back(&object);
    }
    void close() { open_.pop_back(); }

    template <class Value>
    void member(std::string_view name, const Value &value)
    {
        at(name) = value;
    }
    void member(std::string_view name, std::string_view text) { at(name) = std::string(text); }
    void member(std::string_view name, const char *text)
    {
        at(name) = text != nullptr ? nlohmann::ordered_json(text) : nlohmann::ordered_json(nullptr);
    }

    nlohmann::ordered_json take() { return std::move(root_); }

private:
    nlohmann::ordered_json &at(std::string_view name) { return (*open_.back())[std::string(name)]; }

    nlohmann::ordered_json root_;
    std::vector<nlohmann::ordered_json *> open_;
};

} // namespace exlog::view
