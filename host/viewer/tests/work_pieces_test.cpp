// Where pieces_of cuts an input, and what each piece knows of those before
// it: JSON Lines after a line end, counting lines and those with a value
// (blank lines, a byte-order mark, a last line without its end); a log of
// slots at whole slots, counting the slots in use before; and the inputs
// that are read whole.
#include "viewer/work_pieces.h"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "record/log_slots.h"

namespace {

using exlog::view::InputPiece;
using exlog::view::pieces_of;
using exlog::view::ViewOptions;

// A file of the text in the test's temporary directory.
std::string file_of(const std::string &name, const std::string &text)
{
    const std::string path = testing::TempDir() + name;
    std::FILE *file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    return path;
}

const std::string line = "{\"data_type\": \"log\", \"record\": {\"dev_id\": 1}}\n"; // 46 bytes

TEST(WorkPieces, JsonLinesCutAfterLineEndsWithTheLinesAndValuesBefore)
{
    // Lines 1-3 values, 4 blank, 5-6 values, 7 blanks only, 8-9 values, the
    // last without its line end.
    const std::string text = "\xEF\xBB\xBF" + line + line + line + "\n" + line + line + " \t\r\n" + line +
                             line.substr(0, line.size() - 1);
    // Each piece ends at the first line end 60 bytes or more past its
    // start, where 30 bytes or more are left.
    const std::vector<InputPiece> pieces = pieces_of(file_of("lines.jsonl", text), ViewOptions{}, 60);
    ASSERT_EQ(pieces.size(), 4u);
    struct Want {
        std::uint64_t begin, end;
        std::size_t first_line, values_before, values;
    };
    const Want want[] = {
        {0, 95, 1, 0, 2},    // the mark and lines 1 and 2
        {95, 188, 3, 2, 2},  // line 3, the blank line 4, line 5
        {188, 284, 6, 4, 2}, // line 6, line 7 of blanks, line 8
        {284, 329, 9, 6, 1}, // the last line, without its end
    };
    ASSERT_EQ(text.size(), 329u);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pieces[i].form, InputPiece::Form::json_lines);
        EXPECT_EQ(pieces[i].begin, want[i].begin);
        EXPECT_EQ(pieces[i].end, want[i].end);
        EXPECT_EQ(pieces[i].first_line, want[i].first_line);
        EXPECT_EQ(pieces[i].values_before, want[i].values_before);
        EXPECT_EQ(pieces[i].lines_with_values, want[i].values);
        EXPECT_EQ(pieces[i].first, i == 0);
        EXPECT_EQ(pieces[i].last, i + 1 == pieces.size());
    }
}

TEST(WorkPieces, SlotsCutAtWholeSlotsWithTheSlotsInUseBefore)
{
    constexpr std::size_t slot = exlog::codec::slot_size;
    std::string text(7 * slot + 40, '\0'); // and 40 bytes after the last whole slot
    for (const std::size_t in_use : {0u, 2u, 3u, 6u})
        text[in_use * slot + exlog::log_record::in_use.offset] = 1;
    text[4 * slot + exlog::log_record::in_use.offset] = 2; // neither: not shown
    ViewOptions options;
    options.slots = true;
    const std::vector<InputPiece> pieces = pieces_of(file_of("log.raw", text), options, 2 * slot);
    ASSERT_EQ(pieces.size(), 4u);
    const std::uint64_t first_slots[] = {0, 2, 4, 6};
    const std::int32_t shown_before[] = {0, 1, 3, 3};
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pieces[i].form, InputPiece::Form::slots);
        EXPECT_EQ(pieces[i].begin, first_slots[i] * slot);
        EXPECT_EQ(pieces[i].end, i + 1 < pieces.size() ? first_slots[i + 1] * slot : text.size());
        EXPECT_EQ(pieces[i].first_slot, first_slots[i]);
        EXPECT_EQ(pieces[i].shown_before, shown_before[i]);
    }
}

TEST(WorkPieces, InputsReadWhole)
{
    std::string lines;
    for (int i = 0; i < 20; ++i)
        lines += line;
    ViewOptions slots;
    slots.slots = true;
    ViewOptions typed;
    typed.data_type = 1027;
    const struct {
        const char *name;
        std::string path;
        ViewOptions options;
    } cases[] = {
        {"smaller than two pieces", file_of("small.jsonl", line + line), ViewOptions{}},
        {"a JSON array", file_of("array.json", "[\n" + lines + "]\n"), ViewOptions{}},
        {"a document laid out by hand", file_of("document.json", "{\n  \"data_type\": \"log\"\n}\n" + lines),
         ViewOptions{}},
        {"a first line of two values", file_of("two.jsonl", "{} {}\n" + lines), ViewOptions{}},
        {"UTF-16", file_of("wide.jsonl", std::string("\xFF\xFE{\0\n\0", 6) + lines), ViewOptions{}},
        {"JSON given --type slots", file_of("slots.jsonl", lines), slots},
        {"binary given a data type", file_of("record.bin", std::string(2000, '\0')), typed},
        {"standard input", "-", ViewOptions{}},
        {"a file that is not there", testing::TempDir() + "no-such-file.jsonl", ViewOptions{}},
        {"a directory", testing::TempDir(), ViewOptions{}},
    };
    for (const auto &c : cases)
        EXPECT_TRUE(pieces_of(c.path, c.options, 100).empty()) << c.name;
}

} // namespace
