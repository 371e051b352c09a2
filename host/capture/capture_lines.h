// The lines that the plug-in prints for a record, as a console capture
// holds them: which lines each layout has, in which order, and how each
// value reads back into the members of the viewer's --json. The reader of
// captures (capture_text.h) walks these tables. Host code only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "capture/capture_text.h"
#include "capture/captured_fields.h"
#include "record/record_fields.h"
#include "text/ctime_text.h"

namespace exlog::codec::capture {

// "%-18s: %s": a label padded to 18 characters, a colon, a blank, the value.
inline constexpr std::size_t label_width = 18;
inline constexpr std::size_t value_offset = label_width + 2;

// What a line is (its trailing blanks cut off), told once from its text:
// the label it carries and where that label's value starts, or the start
// of a line without a label. The reader asks this of each line once and
// then compares numbers, instead of trying each label of each layout.
//
// A line "LABEL   : VALUE" carries a label of either layout. Captures
// change the padding, so the label is found whatever blanks stand before
// it (blanks, tabs, no-break spaces) and between it and its colon (at
// least one of them: the plug-in pads every label). The value starts
// after the colon and one blank, tab or no-break space after it, or right
// after the colon where none is: what follows is the value's own. A line
// that ends at the colon (its blank cut off with the trailing blanks) has
// the empty value. No label holds a colon, so the line's first colon after
// its leading blanks is the one that ends a label.
struct LineTag {
    enum Form : std::uint8_t {
        other,   // none of the forms below
        labeled, // a label's line: label and value_at are set
        paren,   // blanks, then '(': where a jiffies line may be
        comma    // blanks, then ", ": where a line of microseconds may be
    };
    Form form = other;
    std::uint8_t label = 0; // labeled: the label's number (LineShape::label_number)
    // labeled: the byte where the value starts; paren and comma: the byte
    // after the leading blanks.
    std::size_t at = 0;
};
LineTag tag_of(std::string_view line);

// The bytes of blanks, tabs and no-break spaces (UTF-8) at the start of
// `text`.
std::size_t leading_blanks(std::string_view text);

// The kinds of lines (record_fields.h): none and along are never a line's.
using Kind = CaptureLine;

struct LineShape {
    std::string_view label; // empty for the two lines without a label
    Kind kind;
    std::string_view key; // the member it gives (the first one, for two)
    std::int64_t min = 0;
    std::int64_t max = 0;
    // The places in its layout's key_order of key and of the line's second
    // member (error_type_index, time_utc, jiffies), where it has one.
    std::size_t slot = 0;
    std::size_t second_slot = 0;
    // The number of its label among the labels of both layouts (LineTag),
    // where it has one.
    std::uint8_t label_number = 0;
};

// A layout's lines: the head, from its first line to the description's
// first line; the description, of at most description_size bytes; the
// tail. key_order is the viewer's order of the members that the text gives.
struct Layout {
    CaptureLayout layout;
    const char *title; // "log record", "report"
    std::span<const LineShape> head;
    std::span<const LineShape> tail;
    std::size_t description_size;
    std::span<const char *const> key_order;
};

const Layout &layout_of(CaptureLayout layout) noexcept;

// A record's members as its lines are read (captured_fields.h): reading a
// line sets the members that it gives at their places in key_order.
using FieldsRead = CapturedFields;

// The members that a line of `shape` gives marked not given (a line read
// there that is not the record's after all).
void forget_line(FieldsRead &fields, const LineShape &shape);

// Whether a line (`tag` its tag_of) may be the line `shape`: it carries
// the shape's label, or starts as its line without a label does. read_line
// reads no other.
inline bool carries(const LineShape &shape, const LineTag &tag)
{
    switch (shape.kind) {
    case Kind::jiffies_line:
        return tag.form == LineTag::paren;
    case Kind::usec_line:
        return tag.form == LineTag::comma;
    default:
        return tag.form == LineTag::labeled && tag.label == shape.label_number;
    }
}

// How a message names the line that is due: "'UUID' line".
std::string due_line_name(const LineShape &shape);

struct LineRead {
    enum Result {
        other_line, // not the line that is due (another label, or none)
        bad_value,  // the line is due, but its value is not as the plug-in prints one
        read        // fields now hold its members
    } result = other_line;
    std::size_t column_byte = 0; // bad_value: the byte of the line where the fault is
    std::string message;         // bad_value: the fault; read: a time-zone note, or empty
                                 // (column_byte then points at the time)
};

// Reads `line` (its trailing blanks cut off; `tag` is tag_of(line)) where
// the line `shape` is due, and adds the members it gives to `fields`. A calendar time that the time
// zone shows twice, or never, or beyond 32-bit seconds is read without
// time_sec and time_utc, and the note says why; `clock` finds the seconds.
LineRead read_line(const LineShape &shape, std::string_view line, const LineTag &tag, FieldsRead &fields,
                   LocalClock &clock);
// How read_line would read `line`, without setting members: the same
// result, found without asking the time zone (whose answer never changes
// the result, only the note).
LineRead::Result check_line(const LineShape &shape, std::string_view line, const LineTag &tag);

// The show command's banner "*** Log# N ***": N, or nothing for another line.
std::optional<std::int32_t> banner_number(std::string_view line);

// The viewer's entry header "Exception Log Record :  <ctime> (%6d us)", the
// part in parentheses left out for 0 usec, all of the stamp for a null one.
// A part of the stamp that does not read, or a time that the zone does not
// resolve, is left out with a note: the record under the header is whole.
struct HeaderNote {
    std::size_t column_byte = 0;
    std::string message;
};
struct HeaderRead {
    bool is_header = false;
    bool stamped = false;                // the header shows a stamp
    std::optional<std::int32_t> sec;     // where the calendar text gives one instant
    std::optional<std::int32_t> usec;    // where it reads (0 where the header shows none)
    std::vector<HeaderNote> notes;
};
HeaderRead read_header(std::string_view line, LocalClock &clock);
// Whether the line is such a header, whatever its stamp.
bool is_header(std::string_view line);

// Whether a line (`tag` its tag_of) is one of a record's lines other than
// its first: any label of either layout, or a well-formed line of the
// time's second part.
bool is_record_line(std::string_view line, const LineTag &tag);
// Whether it is a record's last line (the time's second part).
bool is_last_record_line(std::string_view line, const LineTag &tag);

} // namespace exlog::codec::capture
