// Console captures of the plug-in's listings read back into records: the
// show command's listing ("*** Log# N ***" and fifteen lines a record), the
// viewer's listing of stored entries ("Exception Log Record :  <stamp>" and
// a log record or a report), and records printed alone, amid prompts,
// other commands' output, empty lines, CR LF line ends and blanks that pad
// the lines. Host code only.
//
// The reader is fed one line at a time and holds a bounded state: a record
// of at most some twenty lines, and for the description, which may span
// lines, the lines that can still belong to it (its size is bounded by its
// field: 128 bytes in a log record, 135 in a report). What follows a
// description is a fixed sequence of lines, and a description may itself
// hold lines that read like them: the reader takes the split that leaves a
// valid tail, the longest when several do.
//
// Each record comes with the members that the viewer's --json gives a
// record of the same layout, named alike, in the same order, for every
// field that the text carries; the others are absent, never zero: the
// members of the layout's table (record_fields.h) that the listing shows,
// error_type_index (bits 8 to 11 of a log record's dev_err_code), jiffies
// and time_utc with the lines that carry them.
// Numbers and codes are numbers; port lists are arrays of port numbers;
// the errtype, exception type, error type, names and catalogue texts are
// the texts as shown (a null catalogue text shows as the empty one). A
// description is its lines joined by line feeds; a log record's renderer
// drops one line feed that ends a description, so none is there. Trailing
// blanks (spaces, tabs, carriage returns) of every line are not part of any
// value: a capture pads lines and cannot tell them from the text's own.
// Times are read from the calendar text in the process's time zone (TZ),
// and give time_sec and time_utc (codec::utc_text) where the zone shows the
// text at exactly one instant within 32-bit seconds; a time that the zone
// shows twice or never, or beyond 32 bits, is reported and left out, and
// the record is still given. A time that the plug-in could not show
// ("??? ??? ?? ??:??:?? ????") gives neither, without a report.
//
// A record starts at a banner, at an entry header (then its empty line),
// or, printed alone, at its first field: a log record's Device Id line, a
// report's UUID line with its Device Id line next. Other lines, the
// listing's "Time zone: ..." line among them, are not read. A value reads
// only as the plug-in prints it: a number without a leading zero or a
// '+', a code in its case with its (H) or 0x, the runs of a port list in
// increasing order and apart, an errtype, exception type or error type
// among the plug-in's own texts, ctime's calendar text of a real date.
//
// Captures as they travel change the lines around the values:
// - A prefix before every line of a listing (a logger's time stamp:
//   "[2025-06-30 12:00:01.123] ", the same without brackets, ISO 8601 with
//   a zone, syslog's "Jun 30 12:00:01 ", each optionally followed by a
//   host name; mail quoting at any depth, "> ", "> > ", ">> "; a fixed
//   indent) is learnt from the line that starts a record: the text before
//   its banner, entry header or first field. The record's following lines
//   must carry the same prefix (a time stamp of the same form, its digits
//   free; the rest byte for byte), which is taken off; a line without it
//   is not one of the record's. A line that is the prefix alone (its
//   blank cut off) is an empty line.
// - A label's padding may be tabs, one blank, several, no-break spaces,
//   and blanks before the label may be gone (capture_lines.h).
// - A terminal wraps lines at its width (CaptureOptions::wrap_width): a
//   line of exactly that many characters (after its prefix and trailing
//   blanks) followed by one that is not empty and not a line of the
//   listings is joined with it. A description's line of exactly the width
//   may as well be a line of its own: a record whose description was
//   joined so is given with a note that names the line and the width.
//
// A record that breaks off (a line that is not the one due, the input
// ending) is given with the fields read before the break, partial, and
// reported; a line whose value does not read is reported and the record
// skipped. The lines after the place where it broke are read again, so
// that a record that starts among them is found. A record printed alone
// that breaks off before its third line is other text (a tech-support
// file has "Device Id : ..." lines of other commands): neither given nor
// reported. Lines of a record met where no record started (its first lines
// lost) are reported once, where three or more of them follow one another
// in the order of a layout: one or two such lines are other commands'
// ("Device Name : edge-1", "Time : ...").
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "capture/captured_fields.h"

namespace exlog::codec {

// The viewer's entry header's stamp. sec is absent where the calendar text
// does not give one instant (see above); usec is 0 where the header shows
// none, as the viewer leaves out 0. A part of the stamp that does not read
// is absent, and reported: the record under the header is given all the
// same.
struct CaptureStamp {
    std::optional<std::int32_t> sec;
    std::optional<std::int32_t> usec;
};

struct CaptureRecord {
    CaptureLayout layout = CaptureLayout::log_record;
    std::size_t first_line = 0; // its banner, its entry header, or its first field's line
    std::size_t last_line = 0;  // the line of its time's second part
    // Set for a record under a show command's banner: "*** Log# N ***".
    std::optional<std::int32_t> log_number;
    // Set for a record under a viewer's entry header.
    std::optional<CaptureStamp> stamp;
    CapturedFields fields; // the members given, as described above
    // The record broke off: fields holds what was read before the break
    // (a problem names the place), last_line the last line read of it.
    bool partial = false;
};

struct CaptureProblem {
    std::size_t line = 0;   // from 1, as the caller numbered the lines
    std::size_t column = 1; // characters from 1 (codec::column_of)
    // What is wrong, without the place; text from the input is quoted
    // (codec::quote).
    std::string message;
    // Whether a record (or what was left of one) is not given because of it;
    // false for a time that the time zone does not resolve and for a stamp
    // that does not read, which leave the record without those members.
    bool record_skipped = true;
    // Whether its record is given partial (what was read before it broke
    // off): the input is at fault as for a record skipped.
    bool record_partial = false;

    // "LINE:COLUMN: MESSAGE".
    std::string text() const;
};

struct CaptureOptions {
    // The terminal's width at which the capture's lines were wrapped; 0
    // joins no lines.
    std::size_t wrap_width = 80;
};

class CaptureReader {
public:
    using RecordHandler = std::function<void(CaptureRecord &&)>;
    using ProblemHandler = std::function<void(CaptureProblem &&)>;

    // The longest line that can be part of a record: beyond it, a line is
    // other text (a line due in a record is reported by its length alone).
    // The plug-in's longest lines are a report's port list (1,315
    // characters) and catalogue texts.
    static constexpr std::size_t max_line_bytes = 8192;
    // The most bytes of lines the reader holds between two calls: at most a
    // description's field of short lines and the four lines of a tail.
    // (A line being joined from a terminal's wrap is held as one of them.)
    static constexpr std::size_t max_held_bytes = 256 + 5 * max_line_bytes;

    // Records and problems are handed over in the order of their lines, as
    // soon as they are known: a record once the lines after its description
    // can no longer change the split (at most a few lines after its end).
    CaptureReader(RecordHandler on_record, ProblemHandler on_problem, CaptureOptions options = {});
    ~CaptureReader();
    CaptureReader(const CaptureReader &) = delete;
    CaptureReader &operator=(const CaptureReader &) = delete;

    // One line of the capture, without its line feed; a carriage return and
    // blanks at its end are cut off, and a UTF-8 byte-order mark at the
    // start of line 1. Lines are numbered by the caller, from 1, in order.
    void feed(std::string_view line, std::size_t line_number);
    // A line too long to hold, given by its length alone: its bytes after a
    // byte-order mark at the start of line 1, up to its last one that is
    // not a blank or a carriage return; more than max_line_bytes. It is
    // read as feed reads a line of that length: other text, or where a
    // record's line is due, reported by its length.
    void feed_overlong(std::size_t length, std::size_t line_number);
    // The end of the input: a record still open is given or reported.
    void finish();
    // The fields of a record given before, handed back once the caller is
    // done with them: a later record is read into them, its texts and port
    // lists written into the room that theirs had.
    void recycle(CapturedFields &&fields);

    // The bytes of lines held for the lookahead, for tests of the bound.
    std::size_t held_bytes() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Whether a line is one that the plug-in prints for a record: a banner, an
// entry header, or a line of either layout's labels (trailing blanks and
// line end ignored), also after a prefix that a record's first line may
// have (see above). Tells a capture from hex text by its content.
bool is_capture_line(std::string_view line);

} // namespace exlog::codec
