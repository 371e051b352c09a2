// The entries of a console capture (a text input): the records that the
// plug-in printed in it, read by codec::CaptureReader, each given as the
// viewer's --json object of an entry, and the reader's problems as notes
// for standard error. A capture is read as it comes, in memory that does
// not grow with it.
//
// Lines end at a line feed, a carriage return and line feed, or a carriage
// return alone (a capture saved with such line ends is read line by line
// all the same; "\r\r\n" is a line and an empty one). Which of them the
// input's lines end with is told by its first line end: where that is a
// line feed (alone or after a carriage return), a carriage return followed
// by more of the line is a terminal's return to the line's start (a pager's
// prompt erased), not a line end; where it is a carriage return before more
// text, the input's head tells: it holds a line feed, or it ends its lines
// with carriage returns alone. Lines are numbered from 1. Each line is
// read as the terminal showed it (capture/terminal_line.h: escape codes
// take no room, returns and backspaces overwrite, erase in line erases); a
// pager's prompt left on a line of its own (codec::is_pager_prompt) is
// passed over, keeping its number. A line longer than the reader's bound
// (as shown, after its trailing blanks) is not held: the reader gets its
// length alone.
//
// An entry's object has, in this order, for what the text carries:
//   "source"     the input's name
//   "entry"      counted from 1 among the records given from the input
//   "device"     the device that the last prompt before the record's first
//                line named ("edge-1#", "edge-1>", "edge-1(config)#":
//                capture/prompt.h), where one did
//   "data_type"  1027 for a log record, 1028 for a report
//   "stamp"      under a viewer's entry header: {"sec", "usec", "utc"},
//                each part that the header does not give left out (and
//                the whole stamp where it gives none)
//   "log"        under a show command's banner "*** Log# N ***": N, as a
//                slot of a whole log gives it
//   "line"       the line where the record starts (its banner, its entry
//                header, or its first field)
//   "partial"    true where the record broke off: the members are those
//                read before the break
//   "catalogue"  the name of the catalogue in use, as for any entry
//   "record"     the fields that the text carries (capture_text.h); the
//                others are absent, never zero
// Times are read in the time zone that TZ holds when they are met.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "capture/capture_text.h"
#include "text/byte_source.h"
#include "viewer/captured_entry.h"

namespace exlog::view {

// What a capture gives next: an entry or a note.
struct CaptureItem {
    bool is_note = false;
    CapturedEntry entry; // an entry's --json members (not a note)
    // A note: "FILE:LINE:COLUMN: what", for standard error after the
    // program's name.
    std::string note;
    // Whether the note's record (or what was left of one) is not given, or
    // given partial: such a note makes the exit status 1. A note about a time or a stamp
    // that does not read leaves its record without them; its record is
    // given.
    bool record_skipped = false;
    // Whether the note's record is given partial (record_skipped is set too).
    bool record_partial = false;
};

class CaptureEntries {
public:
    // `name` is how entries and notes name the input. The source is read
    // as next needs it; `head` is its first bytes, as far as they are known
    // before (whether they hold a line feed); `options` those of the reader.
    CaptureEntries(codec::ByteSource &source, std::string name, std::string_view head = {},
                   codec::CaptureOptions options = {});
    ~CaptureEntries();
    CaptureEntries(const CaptureEntries &) = delete;
    CaptureEntries &operator=(const CaptureEntries &) = delete;

    // The next entry or note into `item`, in the order of their lines (a
    // record's notes before it); false at the end of the input. What one
    // line gives is given before the next line is read. Throws what the
    // source throws where it cannot be read.
    bool next(CaptureItem &item);
    // An entry given before, handed back once the caller is done with it: a
    // later entry is built in its room (its record's fields go back to the
    // reader).
    void recycle(CapturedEntry &&entry);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace exlog::view
