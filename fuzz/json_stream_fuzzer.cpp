// The streaming JSON reader on any input: it never fails but with a
// JsonInputError at a place inside the text; it gives the same entries,
// places and faults whether the bytes come at once, one by one or in
// chunks of a size that the input chooses; and on text that JsonText reads
// alike (an array, ASCII, no NUL), both place every value and fault alike.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_platform.h"
#include "json/json_stream.h"
#include "json/tests/json_stream_trace.h"
#include "json/json_text_reference.h"

using namespace exlog;
using codec::trace::place;
using fuzz::require;
using nlohmann::json;

namespace {

bool read_alike_by_json_text(std::string_view text)
{
    for (const char c : text)
        if (c == '\0' || static_cast<unsigned char>(c) >= 0x80)
            return false;
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && text[first] == '[' && text.size() < codec::JsonStream::max_entry_bytes;
}

// The fault's "line:column", from a trace line "fault: 3:4: ...".
std::string fault_place(const std::string &line)
{
    return line.substr(7, line.find(": ", 7) - 7);
}

// What JsonText gives for the same text, in the trace's words, with faults
// by their place alone.
std::vector<std::string> as_json_text_reads(std::string_view text)
{
    std::vector<std::string> lines;
    try {
        const codec::JsonText doc = codec::JsonText::parse(text);
        for (std::size_t i = 0; i < doc.value().size(); ++i) {
            const json::json_pointer element = json::json_pointer{} / i;
            std::string line = "entry " + std::to_string(i + 1) + ": " + doc.value()[i].dump() + " |";
            const std::function<void(const json &, const json::json_pointer &)> walk =
                [&](const json &v, const json::json_pointer &at) {
                    line += " " + at.to_string() + "@" + place(doc.position(element / at));
                    const std::string written = doc.number_text(element / at);
                    if (!written.empty())
                        line += "=" + written;
                    if (v.is_array())
                        for (std::size_t k = 0; k < v.size(); ++k)
                            walk(v[k], at / k);
                    else if (v.is_object())
                        for (const auto &item : v.items())
                            walk(item.value(), at / item.key());
                };
            walk(doc.value()[i], json::json_pointer{});
            lines.push_back(line);
        }
    } catch (const codec::JsonInputError &e) {
        lines.push_back("fault at " + place(e.where));
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const std::vector<std::string> at_once = codec::trace::read_through(text, static_cast<std::size_t>(-1), size + 2);
    require(!at_once.empty() && at_once.back().rfind("form: ", 0) == 0, "the reading did not end");

    std::size_t lines_in_text = 1;
    for (const char c : text)
        lines_in_text += c == '\n' ? 1 : 0;
    for (const std::string &line : at_once) {
        if (line.rfind("fault: ", 0) != 0)
            continue;
        const std::string at = fault_place(line);
        const std::size_t colon = at.find(':');
        const std::size_t fault_line = std::stoul(at.substr(0, colon));
        const std::size_t fault_column = std::stoul(at.substr(colon + 1));
        require(fault_line >= 1 && fault_line <= lines_in_text && fault_column >= 1, "a fault placed outside the text");
    }

    require(codec::trace::read_through(text, 1, size + 2) == at_once, "one byte at a time reads otherwise");
    const std::size_t chunk = size == 0 ? 1 : 2 + data[0] % 13;
    require(codec::trace::read_through(text, chunk, size + 2) == at_once, "chunks read otherwise");

    if (read_alike_by_json_text(text)) {
        const std::vector<std::string> older = as_json_text_reads(text);
        std::vector<std::string> newer(at_once.begin(), at_once.end() - 1); // without the form
        for (std::string &line : newer)
            if (line.rfind("fault: ", 0) == 0)
                line = "fault at " + fault_place(line);
        // JsonText gives no entry of a text with a fault.
        if (!older.empty() && older.back().rfind("fault", 0) == 0 && !newer.empty())
            newer.erase(newer.begin(), newer.end() - 1);
        require(newer == older, "JsonText places the values or the fault otherwise");
    }
    return 0;
}
