#include "viewer/work_pieces.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "viewer/entry.h"
#include "viewer/input_format.h"
#include "viewer/view_input.h"
#include "record/log_slots.h"

namespace exlog::view {

namespace {

constexpr std::size_t scan_bytes = std::size_t{1} << 20;

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// Whether the first line holds one whole object and nothing else: the
// input is then read as JSON Lines, whose every line end is between values.
bool starts_json_lines(std::string_view head)
{
    if (head.starts_with("\xEF\xBB\xBF"))
        head.remove_prefix(3);
    std::size_t at = 0; // past blank lines
    while (at < head.size() && (is_blank(head[at]) || head[at] == '\n'))
        ++at;
    if (at == head.size() || head[at] != '{')
        return false;
    const std::size_t end = head.find('\n', at);
    if (end == std::string_view::npos)
        return false;
    return nlohmann::json::accept(head.substr(at, end - at));
}

// Cuts JSON Lines after the first line end at or past each multiple of
// piece_bytes, counting the lines and those with more than blanks.
std::vector<InputPiece> json_lines_pieces(std::FILE *file, std::uint64_t size, std::uint64_t piece_bytes)
{
    std::vector<InputPiece> pieces;
    InputPiece piece;
    piece.form = InputPiece::Form::json_lines;
    piece.first = true;
    std::size_t lines = 0;       // ended so far
    std::size_t with_values = 0; // of them, and the one going on where it has a value
    bool value_on_line = false;  // the line going on
    bool line_begun = false;     // its first byte that is no blank was looked for
    const std::unique_ptr<char[]> buffer(new char[scan_bytes]);
    std::uint64_t offset = 0;
    const auto cut = [&](std::uint64_t at) {
        piece.end = at;
        piece.lines_with_values = with_values - piece.values_before;
        pieces.push_back(piece);
        piece = InputPiece{};
        piece.form = InputPiece::Form::json_lines;
        piece.begin = at;
        piece.first_line = lines + 1;
        piece.values_before = with_values;
    };
    for (std::size_t n; (n = std::fread(buffer.get(), 1, scan_bytes, file)) > 0; offset += n) {
        const char *p = buffer.get();
        const char *const end = p + n;
        while (p < end) {
            if (!line_begun) {
                while (p < end && is_blank(*p))
                    ++p;
                if (p == end)
                    break;
                line_begun = true;
                if (*p != '\n' && !value_on_line) {
                    value_on_line = true;
                    ++with_values;
                }
            }
            const auto *newline = static_cast<const char *>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
            if (newline == nullptr)
                break;
            ++lines;
            line_begun = value_on_line = false;
            p = newline + 1;
            const std::uint64_t at = offset + static_cast<std::uint64_t>(p - buffer.get());
            if (at >= piece.begin + piece_bytes && size - at >= piece_bytes / 2)
                cut(at);
        }
    }
    if (std::ferror(file) || offset != size)
        return {}; // read whole, which tells what is wrong
    piece.end = size;
    piece.lines_with_values = with_values - piece.values_before;
    piece.last = true;
    pieces.push_back(piece);
    return pieces;
}

// Cuts a log after each whole number of slots of about piece_bytes,
// counting the slots in use before each piece.
std::vector<InputPiece> slot_pieces(std::FILE *file, std::uint64_t size, std::uint64_t piece_bytes)
{
    const std::uint64_t slots_per_piece = std::max<std::uint64_t>(1, piece_bytes / codec::slot_size);
    const std::uint64_t piece_size = slots_per_piece * codec::slot_size;
    const std::size_t chunk = std::size_t{3178} * codec::slot_size; // about 1 MiB
    const std::unique_ptr<unsigned char[]> buffer(new unsigned char[chunk]);
    std::vector<InputPiece> pieces;
    std::int32_t shown = 0;
    std::uint64_t slot = 0;
    for (std::size_t n; (n = std::fread(buffer.get(), 1, chunk, file)) > 0;) {
        for (std::size_t at = 0; at + codec::slot_size <= n; at += codec::slot_size, ++slot) {
            if (slot % slots_per_piece == 0 && size - slot * codec::slot_size > piece_size / 2) {
                InputPiece piece;
                piece.form = InputPiece::Form::slots;
                piece.begin = slot * codec::slot_size;
                piece.first = slot == 0;
                piece.first_slot = slot;
                piece.shown_before = shown;
                if (!pieces.empty())
                    pieces.back().end = piece.begin;
                pieces.push_back(piece);
            }
            if (codec::slot_in_use(buffer.get() + at) == log_record::in_use_mark)
                ++shown;
        }
        if (n % codec::slot_size != 0)
            break; // the partial slot at the end: chunks are whole slots
    }
    if (std::ferror(file) || pieces.empty())
        return {};
    pieces.back().end = size;
    pieces.back().last = true;
    return pieces;
}

} // namespace

std::vector<InputPiece> pieces_of(const std::string &file, const ViewOptions &options, std::uint64_t piece_bytes)
{
    if (file == "-" || piece_bytes == 0)
        return {};
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return {};
    const auto size = static_cast<std::uint64_t>(status.st_size);
    if (size < 2 * piece_bytes)
        return {};
    try {
        Input input(file);
        const InputFormat format = options.format == InputFormat::automatic
                                       ? format_of(input.head(), input.head_is_whole())
                                       : options.format;
        std::vector<InputPiece> pieces;
        std::FILE *bytes = std::fopen(file.c_str(), "rb");
        if (bytes == nullptr)
            return {};
        if (options.slots && !options.data_type && format == InputFormat::binary && size <= codec::max_log_bytes)
            pieces = slot_pieces(bytes, size, piece_bytes);
        else if (!options.slots && !options.data_type && !options.stamp_sec && format == InputFormat::json &&
                 encoding_of(input.head(), input.head_is_whole()) == TextEncoding::utf8 &&
                 starts_json_lines(input.head()))
            pieces = json_lines_pieces(bytes, size, piece_bytes);
        std::fclose(bytes);
        if (pieces.size() < 2)
            return {};
        return pieces;
    } catch (const InputError &) {
        return {};
    }
}

} // namespace exlog::view
