#include "capture/capture_text.h"

#include <algorithm>
#include <deque>
#include <iterator>
#include <utility>
#include <vector>

#include "capture/capture_lines.h"
#include "text/quoted_text.h"

namespace exlog::codec {

namespace {

using capture::Kind;
using capture::Layout;
using capture::LineRead;
using capture::LineShape;

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
constexpr std::string_view not_shown = "; not shown";

// A line as the reader holds it: trailing blanks cut off, and no more than
// max_line_bytes of it kept. The line being fed is read where the caller
// has it; a copy, which the reader keeps past the call, holds its text in
// its own room (and a line moved keeps what it was).
struct Line {
    std::size_t number = 0;
    std::string_view text;  // all of room where held
    std::size_t length = 0; // of the whole line
    // The line lacks the prefix of the record being read: none of its lines.
    bool foreign = false;
    // Lines joined into it from a terminal's wrap (the next ones by number).
    std::size_t pieces = 1;
    capture::LineTag tag; // of text
    bool held = false;
    std::string room;

    Line() = default;
    Line(std::size_t number_, std::size_t length_) : number(number_), length(length_) {}
    Line(const Line &other) { *this = other; }
    Line(Line &&other) noexcept { *this = std::move(other); }
    ~Line() = default;

    Line &operator=(const Line &other)
    {
        if (this != &other) {
            take_place_of(other);
            hold(other.text);
        }
        return *this;
    }
    Line &operator=(Line &&other) noexcept
    {
        if (this != &other) {
            take_place_of(other);
            held = other.held;
            if (held) {
                room = std::move(other.room);
                text = room;
            } else {
                text = other.text;
            }
        }
        return *this;
    }

    // `bytes` as its text, written into its room.
    void hold(std::string_view bytes)
    {
        room.assign(bytes);
        text = room;
        held = true;
    }

    bool overlong() const { return length > CaptureReader::max_line_bytes; }

private:
    void take_place_of(const Line &other)
    {
        number = other.number;
        length = other.length;
        foreign = other.foreign;
        pieces = other.pieces;
        tag = other.tag;
    }
};

// How a message shows a line that it found.
std::string shown(const Line &line)
{
    if (line.overlong())
        return "a line of " + std::to_string(line.length) + " bytes";
    return quote(line.text);
}

std::string_view without_trailing_blanks(std::string_view text)
{
    std::size_t end = text.size();
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r'))
        --end;
    return text.substr(0, end);
}

// The first lines of the two layouts, asked of every line: found once.
const LineShape &log_record_first = capture::layout_of(CaptureLayout::log_record).head.front();
const LineShape &report_first = capture::layout_of(CaptureLayout::report).head.front();

const LineShape &first_shape(CaptureLayout layout)
{
    return layout == CaptureLayout::log_record ? log_record_first : report_first;
}

// Whether a line (all of it: no longer than max_line_bytes; `tag` its
// tag_of) is the first field of a record of this layout, with a value that
// reads: only then does it start a record where none is open.
bool starts_record(CaptureLayout layout, std::string_view text, const capture::LineTag &tag)
{
    return text.size() <= CaptureReader::max_line_bytes &&
           capture::check_line(first_shape(layout), text, tag) == LineRead::read;
}

bool starts_record(CaptureLayout layout, const Line &line)
{
    return !line.overlong() && starts_record(layout, line.text, line.tag);
}

// Whether a line is a banner, an entry header or a line of a record.
bool is_listing_line(const Line &line)
{
    return capture::banner_number(line.text) || capture::is_header(line.text) ||
           capture::is_record_line(line.text, line.tag);
}

// Whether a line starts a record where none is open, ignoring what follows.
// A banner and an entry header carry no label, and are told by their first
// byte first.
bool is_record_start(std::string_view text, const capture::LineTag &tag)
{
    if (tag.form == capture::LineTag::labeled)
        return (capture::carries(first_shape(CaptureLayout::log_record), tag) &&
                starts_record(CaptureLayout::log_record, text, tag)) ||
               (capture::carries(first_shape(CaptureLayout::report), tag) &&
                starts_record(CaptureLayout::report, text, tag));
    return !text.empty() && ((text[0] == '*' && capture::banner_number(text)) ||
                             (text[0] == 'E' && capture::is_header(text)));
}

bool is_record_start(std::string_view text)
{
    return is_record_start(text, capture::tag_of(text));
}

// The best reason why no split of a description leaves a valid tail: the
// candidate that got furthest into the tail, the first of them on a tie.
// split is its description's lines; bad, a value that does not read.
// A line other than the one due is named only once it is the one told:
// found is that line (or null where the input ended), due the tail's line
// that was due.
struct Failure {
    int matched = -1;
    std::size_t split = 0;
    bool bad = false;
    std::size_t line = 0;
    std::size_t column = 1;
    std::string what; // a bad value's fault
    const Line *found = nullptr;
    const LineShape *due = nullptr;

    static Failure bad_value(std::size_t line, std::size_t column, std::string what)
    {
        Failure failure;
        failure.bad = true;
        failure.line = line;
        failure.column = column;
        failure.what = std::move(what);
        return failure;
    }
    static Failure other_line(const Line &found, const LineShape &due)
    {
        Failure failure;
        failure.line = found.number;
        failure.found = &found;
        failure.due = &due;
        return failure;
    }
    static Failure input_end(const LineShape &due)
    {
        Failure failure;
        failure.due = &due;
        return failure;
    }

    std::string text() const
    {
        if (bad)
            return what;
        std::string name = capture::due_line_name(*due);
        return found == nullptr ? name : name + " due, found " + shown(*found);
    }
};

// --- Prefixes ----------------------------------------------------------------

bool digits_at(std::string_view text, std::size_t at, std::size_t count)
{
    if (at + count > text.size())
        return false;
    for (std::size_t i = at; i < at + count; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// The forms of a logger's time stamp; a prefix matches its own form only.
enum class StampForm { none, dated, dated_bracketed, syslog, syslog_bracketed };

struct StampRead {
    StampForm form = StampForm::none;
    std::size_t length = 0; // without the blank after it
};

// "hh:mm:ss", optionally with a fraction (".123" or ",123"), at `at`: the
// byte after it, or 0.
std::size_t clock_end(std::string_view text, std::size_t at)
{
    if (!digits_at(text, at, 2) || text.substr(at + 2, 1) != ":" || !digits_at(text, at + 3, 2) ||
        text.substr(at + 5, 1) != ":" || !digits_at(text, at + 6, 2))
        return 0;
    at += 8;
    if (at + 1 < text.size() && (text[at] == '.' || text[at] == ',') && digits_at(text, at + 1, 1)) {
        ++at;
        while (digits_at(text, at, 1))
            ++at;
    }
    return at;
}

// A time stamp at the start of `text`: "yyyy-mm-dd hh:mm:ss[.fff]" or with
// a 'T', optionally with a zone ("Z", "+02:00", "+0200"); syslog's
// "Mmm dd hh:mm:ss" (the day padded with a blank); either in brackets.
StampRead stamp_at(std::string_view text)
{
    const bool bracketed = text.starts_with("[");
    std::size_t at = bracketed ? 1 : 0;
    StampForm form = StampForm::none;
    if (digits_at(text, at, 4) && text.substr(at + 4, 1) == "-" && digits_at(text, at + 5, 2) &&
        text.substr(at + 7, 1) == "-" && digits_at(text, at + 8, 2) &&
        (text.substr(at + 10, 1) == " " || text.substr(at + 10, 1) == "T")) {
        at = clock_end(text, at + 11);
        if (at == 0)
            return {};
        if (text.substr(at, 1) == "Z") {
            ++at;
        } else if (text.substr(at, 1) == "+" || text.substr(at, 1) == "-") {
            if (digits_at(text, at + 1, 2) && text.substr(at + 3, 1) == ":" && digits_at(text, at + 4, 2))
                at += 6;
            else if (digits_at(text, at + 1, 4))
                at += 5;
            else
                return {};
        }
        form = bracketed ? StampForm::dated_bracketed : StampForm::dated;
    } else if (at + 7 <= text.size() && text[at] >= 'A' && text[at] <= 'Z' && text[at + 1] >= 'a' &&
               text[at + 1] <= 'z' && text[at + 2] >= 'a' && text[at + 2] <= 'z' && text[at + 3] == ' ' &&
               (text[at + 4] == ' ' || digits_at(text, at + 4, 1)) && digits_at(text, at + 5, 1) &&
               text[at + 6] == ' ') {
        at = clock_end(text, at + 7);
        if (at == 0)
            return {};
        form = bracketed ? StampForm::syslog_bracketed : StampForm::syslog;
    } else {
        return {};
    }
    if (bracketed) {
        if (text.substr(at, 1) != "]")
            return {};
        ++at;
    }
    return StampRead{form, at};
}

bool is_quote_or_indent_byte(char c)
{
    return c == '>' || c == ' ' || c == '\t';
}

// Whether a time stamp may start `text` (stamp_at): a digit, or a capital
// letter with a blank three bytes on, first or after a bracket. Tells most
// lines from a stamp before stamp_at reads one.
bool may_start_stamp(std::string_view text)
{
    const std::size_t at = text.starts_with("[") ? 1 : 0;
    if (at >= text.size())
        return false;
    const char c = text[at];
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z' && at + 3 < text.size() && text[at + 3] == ' ');
}

// Whether a line may start with a prefix that prefix_of knows: quoting or
// an indent, or a time stamp.
bool may_carry_prefix(std::string_view line)
{
    return !line.empty() && (is_quote_or_indent_byte(line[0]) || may_start_stamp(line));
}

bool is_quote_or_indent(std::string_view text)
{
    return text.find_first_not_of("> \t") == std::string_view::npos;
}

// What stands before every line of a listing: a time stamp's form, then a
// text byte for byte (the blank after the stamp, a host name, quoting, an
// indent).
struct Prefix {
    StampForm stamp = StampForm::none;
    std::string literal;

    bool operator==(const Prefix &) const = default;

    // No prefix: the listing's own lines, as the plug-in printed them.
    bool bare() const { return stamp == StampForm::none && literal.empty(); }

    // The bytes of `line` that the prefix takes, or nothing where the line
    // does not carry it. A line that is the prefix alone, its trailing
    // blanks cut off, is taken whole.
    std::optional<std::size_t> taken_from(std::string_view line) const
    {
        if (bare())
            return 0;
        std::size_t at = 0;
        if (stamp != StampForm::none) {
            const StampRead found = stamp_at(line);
            if (found.form != stamp)
                return std::nullopt;
            at = found.length;
        }
        const std::string_view rest = line.substr(at);
        if (rest.starts_with(literal))
            return at + literal.size();
        if (std::string_view(literal).starts_with(rest) &&
            without_trailing_blanks(std::string_view(literal).substr(rest.size())).empty())
            return line.size();
        return std::nullopt;
    }
};

// The prefix that `before` (the text before a record's first line) is, or
// nothing where it is not one that the reader knows.
std::optional<Prefix> prefix_of(std::string_view before)
{
    Prefix prefix;
    std::string_view rest = before;
    if (const StampRead found = stamp_at(before); found.form != StampForm::none) {
        prefix.stamp = found.form;
        rest = before.substr(found.length);
        if (!rest.starts_with(" "))
            return std::nullopt;
        std::string_view after = rest.substr(1);
        if (!after.empty() && !is_quote_or_indent(after.substr(0, 1))) {
            // a host name (or a logger's tag) and its blank
            const std::size_t end = after.find(' ');
            if (end == std::string_view::npos || after.substr(0, end).find('\t') != std::string_view::npos)
                return std::nullopt;
            after = after.substr(end + 1);
        }
        if (!is_quote_or_indent(after))
            return std::nullopt;
    } else if (!is_quote_or_indent(before)) {
        return std::nullopt;
    }
    prefix.literal = std::string(rest);
    return prefix;
}

// A prefix of `line` followed by the start of a record: the earliest place
// where one of the texts that start records is, with a known prefix before
// it.
std::optional<Prefix> learnt_prefix(std::string_view line)
{
    static constexpr std::string_view starts[] = {"*** Log# ", "Exception Log Record :", "Device Id", "UUID"};
    // Every prefix that prefix_of knows is quoting or an indent, or starts
    // with a time stamp that reads the same in the whole line.
    if (!may_carry_prefix(line))
        return std::nullopt;
    if (is_quote_or_indent_byte(line[0])) {
        // No stamp starts so: quoting or an indent alone, which ends where
        // the record's first line starts.
        std::size_t at = 1;
        while (at < line.size() && is_quote_or_indent_byte(line[at]))
            ++at;
        const std::string_view rest = line.substr(at);
        if (!std::ranges::any_of(starts, [rest](std::string_view start) { return rest.starts_with(start); }) ||
            !is_record_start(rest))
            return std::nullopt;
        return prefix_of(line.substr(0, at));
    }
    if (stamp_at(line).form == StampForm::none)
        return std::nullopt;
    std::size_t best = std::string_view::npos;
    for (const std::string_view start : starts)
        for (std::size_t at = line.find(start); at != std::string_view::npos && at < best;
             at = line.find(start, at + 1))
            if (at > 0 && prefix_of(line.substr(0, at)) && is_record_start(line.substr(at))) {
                best = at;
                break;
            }
    if (best == std::string_view::npos)
        return std::nullopt;
    return prefix_of(line.substr(0, best));
}

// Whether a line is `width` characters as a terminal counts its columns
// (one a character): never with fewer bytes.
bool is_width(std::string_view text, std::size_t width)
{
    return text.size() >= width && column_of(text) - 1 == width;
}

} // namespace

std::string CaptureProblem::text() const
{
    return std::to_string(line) + ":" + std::to_string(column) + ": " + message;
}

enum class Phase {
    idle,         // no record open
    after_uuid,   // a UUID line that may start a report printed alone
    after_header, // a viewer's entry header, its record not yet begun
    head,         // a record's lines up to its description
    description   // the description's lines, and what may be the tail
};

// Lines of a record met where none was open: reported once three of them
// follow one another in a layout's order.
struct Fragment {
    std::size_t count = 0;
    std::size_t first_number = 0;
    std::string first_shown;
    // Per layout, the place in its lines (head, then tail) of the last line
    // met; -1 before the first, -2 where the lines are not in its order.
    int place[2] = {-1, -1};
    std::size_t description_bytes = 0; // of the lines after a description's label
    bool in_description = false;
    bool reported = false;
};

struct CaptureReader::State {
    RecordHandler on_record;
    ProblemHandler on_problem;
    CaptureOptions options;

    // The prefix of the lines of the listing being read.
    std::optional<Prefix> prefix;
    // A line of exactly the wrap width, and those joined to it so far.
    std::optional<Line> wrapping;

    Phase phase = Phase::idle;
    // The lines that follow a record that was skipped or broke off, or the
    // lines of a fragment reported, belong to what was reported already.
    bool in_fragment = false;
    Fragment fragment;
    // The record started at a banner or an entry header (not at its first
    // field), and how many of its lines were read.
    bool headed = false;
    std::size_t lines_read = 0;

    // The record being read.
    const Layout *layout = nullptr;
    std::size_t next = 0; // its head line that is due
    CaptureRecord record;
    std::vector<CaptureProblem> notes; // time-zone notes, given before it
    Line uuid_line;                    // in after_uuid
    // In description: the description's first line (its value alone) and
    // every line after it, up to the line last fed.
    std::vector<Line> description;
    // How description[i] reads as the tail's line j, at i * tail size + j:
    // 0 not yet tried, else the LineRead::Result plus 1. Each split tries
    // the same lines at other places, so each line is read once a place.
    std::vector<std::uint8_t> tail_reads;
    // A line that reads at its place in the tail is read into the record's
    // members at once; for each place, the line read there last (npos for
    // none) and what its reading said. The split that is the record takes
    // its lines' members as they were read, where no other line was read at
    // their place since.
    struct TailPlace {
        std::size_t line = std::string_view::npos;
        LineRead got;
    };
    std::vector<TailPlace> tail_places;
    LineRead tail_members(std::size_t split, std::size_t j);
    // The splits followed as the lines come: for split k (description[0, k)
    // the description) at k - 1, how many of the tail's lines after it read
    // so far, or ruled_out where one did not; no split longer than those is
    // one once splits_closed (its description outgrows the field, or holds
    // a line that no description can).
    static constexpr std::uint8_t ruled_out = 0xFF;
    std::vector<std::uint8_t> splits;
    std::size_t splits_bytes = 0; // the description's bytes of the longest split
    bool splits_closed = false;
    std::size_t follow_splits(bool &waiting);
    capture::FieldsRead fields;         // the record's members as they are read
    capture::FieldsRead scratch_fields; // a failed try read again for its message, thrown away
    capture::FieldsRead spare_fields;   // a record's members handed back (CaptureReader::recycle)
    bool spare_held = false;
    std::size_t description_at = 0; // the byte of its first line where its value starts
    // Lines to read again after a record ended or broke off among them.
    std::deque<Line> pending;
    // Lines held before, kept for the room of their texts: as many as a
    // record of the common shape holds at once.
    static constexpr std::size_t max_spare_lines = 16;
    std::vector<Line> spare;
    Line held_copy(const Line &line, std::string_view text);
    void keep_spare(Line &&line);
    void release_description();
    LocalClock clock; // the seconds of the record's times

    void step(const Line &line);
    void idle_line(const Line &line);
    void after_uuid_line(const Line &line);
    void after_header_line(const Line &line);
    void head_line(const Line &line);
    void description_line(const Line &line);
    void decide(bool at_end);
    LineRead::Result tail_read(std::size_t i, std::size_t j);
    void commit(std::size_t split);
    void set_description(std::size_t split);
    void end_of_input();

    void begin(CaptureLayout layout_kind);
    void stray(const Line &line);
    void other_text(const Line &line);
    void problem(std::size_t line, std::size_t column, std::string message, bool skipped = true,
                 bool partial = false) const;
    void skip_record(std::size_t line, std::size_t column, const std::string &what);
    void break_off(std::size_t line, std::size_t column, const std::string &what);
    void give(bool partial);
    void note_wraps(std::size_t lines);
    void condition(Line &line);
    void take(Line &line);
    Line incoming; // the line fed, its text's room kept from line to line
    void flush_wrap();
    std::string record_name() const;
    std::size_t column_in(const Line &line, std::size_t byte) const;
    void read_again(std::vector<Line>::iterator first, std::vector<Line>::iterator last);
    void drain();
};

void CaptureReader::State::problem(std::size_t line, std::size_t column, std::string message, bool skipped,
                                    bool partial) const
{
    on_problem(CaptureProblem{line, column, std::move(message), skipped, partial});
}

std::size_t CaptureReader::State::column_in(const Line &line, std::size_t byte) const
{
    return column_of(line.text.substr(0, std::min(byte, line.text.size())));
}

std::string CaptureReader::State::record_name() const
{
    std::string name = std::string(layout->title) + " of line " + std::to_string(record.first_line);
    if (record.log_number)
        name += " (Log# " + std::to_string(*record.log_number) + ")";
    else if (record.stamp)
        name += " (a viewer's entry)";
    return name;
}

void CaptureReader::State::skip_record(std::size_t line, std::size_t column, const std::string &what)
{
    problem(line, column, record_name() + ": " + what + std::string(not_shown));
    phase = Phase::idle;
    in_fragment = true;
    notes.clear();
}

// The record broke off: given with what it has, partial; a record printed
// alone of fewer than three lines is other text.
void CaptureReader::State::break_off(std::size_t line, std::size_t column, const std::string &what)
{
    if (!headed && lines_read < 3) {
        phase = Phase::idle;
        notes.clear();
        record = CaptureRecord{};
        return;
    }
    notes.push_back(CaptureProblem{line, column, record_name() + ": " + what + "; shown as partial", false, true});
    give(true);
    in_fragment = true;
}

// Hands over the record (its notes first), with the members that the text
// gave.
void CaptureReader::State::give(bool partial)
{
    record.fields = std::move(fields);
    record.partial = partial;
    if (record.last_line == 0)
        record.last_line = record.first_line;
    for (CaptureProblem &note : notes)
        on_problem(std::move(note));
    notes.clear();
    phase = Phase::idle;
    in_fragment = false;
    on_record(std::move(record));
    record = CaptureRecord{};
}

// A note for each of the description's first `lines` lines that was joined
// from a terminal's wrap: a line of the description may as well have been
// exactly that wide.
void CaptureReader::State::note_wraps(std::size_t lines)
{
    for (std::size_t i = 0; i < lines; ++i) {
        const Line &line = description[i];
        if (line.pieces < 2)
            continue;
        notes.push_back(CaptureProblem{
            line.number, 1,
            record_name() + ": its description's line " + std::to_string(line.number) + " is " +
                std::to_string(options.wrap_width) + " characters wide and read as wrapped there (joined with " +
                (line.pieces == 2 ? "line " + std::to_string(line.number + 1)
                                  : "lines " + std::to_string(line.number + 1) + " to " +
                                        std::to_string(line.number + line.pieces - 1)) +
                "); with a wrap width of 0 it would be lines of their own",
            false});
    }
}

void CaptureReader::State::begin(CaptureLayout layout_kind)
{
    layout = &capture::layout_of(layout_kind);
    record.layout = layout_kind;
    // None of the layout's members given yet: reading a line then sets a
    // member in place. The members of a record handed back serve again,
    // the room of their texts with them; those of a record not given stay.
    if (spare_held) {
        fields = std::move(spare_fields);
        spare_held = false;
    }
    fields.reset(layout_kind);
    scratch_fields.reset(layout_kind);
    next = 0;
    lines_read = 0;
    phase = Phase::head;
    in_fragment = false;
    fragment = Fragment{};
}

// The place of a line among a layout's lines after `after`, or -2.
int place_in(const Layout &layout, const Line &line, int after)
{
    const std::size_t head = layout.head.size();
    for (std::size_t i = static_cast<std::size_t>(after) + 1; i < head + layout.tail.size(); ++i) {
        const LineShape &shape = i < head ? layout.head[i] : layout.tail[i - head];
        const bool is_it = shape.label.empty() ? capture::check_line(shape, line.text, line.tag) == LineRead::read
                                               : capture::carries(shape, line.tag);
        if (is_it)
            return static_cast<int>(i);
    }
    return -2;
}

void CaptureReader::State::stray(const Line &line)
{
    if (in_fragment) {
        in_fragment = !capture::is_last_record_line(line.text, line.tag);
        return;
    }
    const CaptureLayout kinds[] = {CaptureLayout::log_record, CaptureLayout::report};
    const auto follow = [&] {
        bool any = false;
        fragment.in_description = false;
        for (std::size_t k = 0; k < 2; ++k) {
            const Layout &l = capture::layout_of(kinds[k]);
            if (fragment.place[k] != -2)
                fragment.place[k] = place_in(l, line, fragment.place[k]);
            if (fragment.place[k] >= 0) {
                any = true;
                const std::size_t place = static_cast<std::size_t>(fragment.place[k]);
                if (place < l.head.size() && l.head[place].kind == Kind::description)
                    fragment.in_description = true;
            }
        }
        return any;
    };
    if (fragment.count == 0 || !follow()) {
        fragment = Fragment{};
        follow();
    }
    if (fragment.count++ == 0) {
        fragment.first_number = line.number;
        fragment.first_shown = shown(line);
    }
    fragment.description_bytes = 0;
    if (fragment.count >= 3 && !fragment.reported) {
        problem(fragment.first_number, 1,
                fragment.first_shown + " is a line of a record whose first lines are missing" +
                    std::string(not_shown));
        fragment.reported = true;
    }
    if (capture::is_last_record_line(line.text, line.tag))
        fragment = Fragment{};
}

// A line of no record where none is open: it ends a fragment, but in a
// description's lines.
void CaptureReader::State::other_text(const Line &line)
{
    if (fragment.count == 0)
        return;
    fragment.description_bytes += line.text.size() + 1;
    if (!fragment.in_description || line.overlong() ||
        fragment.description_bytes > capture::layout_of(CaptureLayout::report).description_size)
        fragment = Fragment{};
}

// A copy of `line` with `text`, written into the room of a spare line.
Line CaptureReader::State::held_copy(const Line &line, std::string_view text)
{
    Line copy;
    if (!spare.empty()) {
        copy = std::move(spare.back());
        spare.pop_back();
    }
    copy.number = line.number;
    copy.hold(text);
    copy.length = line.length;
    copy.foreign = line.foreign;
    copy.pieces = line.pieces;
    copy.tag = line.tag;
    return copy;
}

void CaptureReader::State::keep_spare(Line &&line)
{
    if (spare.size() < max_spare_lines)
        spare.push_back(std::move(line));
}

// The description's lines given up, their room kept.
void CaptureReader::State::release_description()
{
    for (Line &line : description)
        keep_spare(std::move(line));
    description.clear();
    tail_reads.clear();
    tail_places.clear();
    splits.clear();
    splits_bytes = 0;
    splits_closed = false;
}

void CaptureReader::State::read_again(std::vector<Line>::iterator first, std::vector<Line>::iterator last)
{
    pending.insert(pending.begin(), std::make_move_iterator(first), std::make_move_iterator(last));
}

void CaptureReader::State::drain()
{
    while (!pending.empty()) {
        Line line = std::move(pending.front());
        pending.pop_front();
        step(line);
        keep_spare(std::move(line));
    }
}

void CaptureReader::State::step(const Line &line)
{
    switch (phase) {
    case Phase::idle:
        idle_line(line);
        break;
    case Phase::after_uuid:
        after_uuid_line(line);
        break;
    case Phase::after_header:
        after_header_line(line);
        break;
    case Phase::head:
        head_line(line);
        break;
    case Phase::description:
        description_line(line);
        break;
    }
}

void CaptureReader::State::idle_line(const Line &line)
{
    if (line.overlong()) {
        other_text(line);
        return; // other text: no line of a record is that long
    }
    if (const std::optional<std::int32_t> number = capture::banner_number(line.text)) {
        record = CaptureRecord{};
        record.first_line = line.number;
        record.log_number = number;
        notes.clear();
        begin(CaptureLayout::log_record); // its Device Id line is due
        headed = true;
        return;
    }
    if (const capture::HeaderRead header = capture::read_header(line.text, clock); header.is_header) {
        record = CaptureRecord{};
        record.first_line = line.number;
        if (header.stamped)
            record.stamp = CaptureStamp{header.sec, header.usec};
        notes.clear();
        for (const capture::HeaderNote &note : header.notes)
            notes.push_back(CaptureProblem{line.number, column_in(line, note.column_byte), note.message, false});
        phase = Phase::after_header;
        in_fragment = false;
        fragment = Fragment{};
        return;
    }
    if (starts_record(CaptureLayout::log_record, line)) {
        record = CaptureRecord{};
        record.first_line = line.number;
        notes.clear();
        begin(CaptureLayout::log_record);
        headed = false;
        head_line(line);
        return;
    }
    if (starts_record(CaptureLayout::report, line)) {
        // A report alone starts with its UUID, which a log record's lines
        // hold too: its Device Id line must follow.
        uuid_line = line;
        phase = Phase::after_uuid;
        return;
    }
    if (capture::is_record_line(line.text, line.tag))
        stray(line);
    else
        other_text(line);
}

void CaptureReader::State::after_uuid_line(const Line &line)
{
    phase = Phase::idle;
    const Line uuid = std::exchange(uuid_line, Line{});
    if (!line.overlong() &&
        capture::check_line(capture::layout_of(CaptureLayout::report).head[1], line.text, line.tag) ==
            LineRead::read) {
        record = CaptureRecord{};
        record.first_line = uuid.number;
        notes.clear();
        begin(CaptureLayout::report);
        headed = false;
        head_line(uuid);
        head_line(line);
        return;
    }
    stray(uuid);
    idle_line(line);
}

void CaptureReader::State::after_header_line(const Line &line)
{
    if (line.text.empty() && !line.overlong() && !line.foreign)
        return; // the empty line under the header
    for (const CaptureLayout kind : {CaptureLayout::log_record, CaptureLayout::report}) {
        if (!line.overlong() && !line.foreign && capture::carries(first_shape(kind), line.tag)) {
            begin(kind);
            headed = true;
            head_line(line);
            return;
        }
    }
    problem(line.number, 1,
            "entry header of line " + std::to_string(record.first_line) + " is followed by " + shown(line) +
                ", not by a log record or a report" + std::string(not_shown));
    phase = Phase::idle;
    in_fragment = true;
    notes.clear();
    idle_line(line);
}

void CaptureReader::State::head_line(const Line &line)
{
    const LineShape &shape = layout->head[next];
    if (line.overlong()) {
        break_off(line.number, 1, capture::due_line_name(shape) + " due, found " + shown(line));
        return;
    }
    if (shape.kind == Kind::description && !line.foreign) {
        if (capture::carries(shape, line.tag)) {
            release_description();
            description_at = line.tag.at;
            Line first = held_copy(line, line.text.substr(description_at));
            first.length = first.text.size();
            first.tag = capture::tag_of(first.text);
            description.push_back(std::move(first));
            phase = Phase::description;
            ++lines_read;
            return;
        }
    }
    const LineRead got = shape.kind == Kind::description || line.foreign
                              ? LineRead{}
                              : capture::read_line(shape, line.text, line.tag, fields, clock);
    switch (got.result) {
    case LineRead::other_line:
        break_off(line.number, 1, capture::due_line_name(shape) + " due, found " + shown(line));
        idle_line(line); // it may start a record
        return;
    case LineRead::bad_value:
        skip_record(line.number, column_in(line, got.column_byte), got.message);
        return;
    case LineRead::read:
        if (!got.message.empty())
            notes.push_back(CaptureProblem{line.number, column_in(line, got.column_byte), got.message, false});
        record.last_line = line.number;
        ++lines_read;
        ++next;
        return;
    }
}

void CaptureReader::State::description_line(const Line &line)
{
    description.push_back(held_copy(line, line.text));
    decide(false);
}

LineRead::Result CaptureReader::State::tail_read(std::size_t i, std::size_t j)
{
    const std::size_t lines = layout->tail.size();
    if (tail_reads.size() < (i + 1) * lines)
        tail_reads.resize((i + 1) * lines, 0);
    std::uint8_t &known = tail_reads[i * lines + j];
    if (known == 0) {
        const Line &line = description[i];
        LineRead::Result result = LineRead::other_line;
        if (!line.overlong() && !line.foreign && capture::carries(layout->tail[j], line.tag)) {
            // What a line read at this place before gave is not this one's.
            capture::forget_line(fields, layout->tail[j]);
            LineRead got = capture::read_line(layout->tail[j], line.text, line.tag, fields, clock);
            result = got.result;
            tail_places.resize(lines);
            tail_places[j] = result == LineRead::read ? TailPlace{i, std::move(got)} : TailPlace{};
        }
        known = static_cast<std::uint8_t>(1 + result);
    }
    return static_cast<LineRead::Result>(known - 1);
}

// The members of the tail's line j of a split, as it was read, or read
// again where another line was read at its place since (its members then
// forgotten first: a line may give fewer than another).
LineRead CaptureReader::State::tail_members(std::size_t split, std::size_t j)
{
    const std::size_t i = split + j;
    if (j < tail_places.size() && tail_places[j].line == i)
        return std::move(tail_places[j].got);
    const Line &line = description[i];
    capture::forget_line(fields, layout->tail[j]);
    return capture::read_line(layout->tail[j], line.text, line.tag, fields, clock);
}

// Follows the splits with the lines held, each line read once at each place
// (decide's rules): the longest split whose tail reads whole, or 0, and
// whether a split is waited for.
std::size_t CaptureReader::State::follow_splits(bool &waiting)
{
    const std::size_t held = description.size();
    const std::size_t tail = layout->tail.size();
    while (!splits_closed && splits.size() < held) {
        const std::size_t k = splits.size() + 1;
        if (k > 1) {
            const Line &last = description[k - 1];
            if (last.overlong() || last.foreign) {
                splits_closed = true;
                break;
            }
            splits_bytes += 1 + last.text.size();
        } else {
            splits_bytes = description[0].text.size();
        }
        if (splits_bytes > layout->description_size) {
            splits_closed = true;
            break;
        }
        splits.push_back(0);
    }
    waiting = false;
    std::size_t valid = 0;
    for (std::size_t k = 1; k <= splits.size(); ++k) {
        std::uint8_t &matched = splits[k - 1];
        while (matched != ruled_out && matched < tail && k + matched < held)
            matched = tail_read(k + matched, matched) == LineRead::read ? static_cast<std::uint8_t>(matched + 1)
                                                                         : ruled_out;
        if (matched == tail)
            valid = k;
        else if (matched != ruled_out)
            waiting = true;
    }
    return valid;
}

// Tries every split of the lines held: description[0, k) the description,
// then the tail's lines. A split whose description outgrows its field is no
// candidate; one whose tail has not been fed in full is waited for, unless
// the input has ended. Once none is waited for, the longest split with a
// valid tail is the record; with none, the record broke off.
void CaptureReader::State::decide(bool at_end)
{
    if (!at_end) {
        // As the lines come, each split is followed from where it was; all
        // of them are tried again below only to tell why none is valid.
        bool waiting = false;
        const std::size_t valid = follow_splits(waiting);
        if (waiting)
            return;
        if (valid != 0) {
            commit(valid);
            return;
        }
    }
    const std::span<const LineShape> tail = layout->tail;
    const std::size_t held = description.size();
    std::size_t size = description[0].text.size();
    std::size_t valid = 0;
    bool waiting = false;
    Failure best;
    std::size_t k = 1;
    const auto failed = [&best, &k](int matched, Failure failure) {
        if (matched > best.matched) {
            failure.matched = matched;
            failure.split = k;
            best = std::move(failure);
        }
    };
    for (; k <= held; ++k) {
        if (k > 1) {
            if (description[k - 1].overlong() || description[k - 1].foreign)
                break;
            size += 1 + description[k - 1].text.size();
        }
        if (size > layout->description_size)
            break;
        int matched = 0;
        bool broke = false;
        for (std::size_t j = 0; j < tail.size() && k + j < held; ++j) {
            const Line &line = description[k + j];
            const LineRead::Result result = tail_read(k + j, j);
            if (result == LineRead::read) {
                ++matched;
                continue;
            }
            if (result == LineRead::bad_value) {
                const LineRead got = capture::read_line(tail[j], line.text, line.tag, scratch_fields, clock);
                failed(matched, Failure::bad_value(line.number, column_in(line, got.column_byte), got.message));
            } else {
                failed(matched, Failure::other_line(line, tail[j]));
            }
            broke = true;
            break;
        }
        if (broke)
            continue;
        if (static_cast<std::size_t>(matched) == tail.size())
            valid = k;
        else if (at_end)
            failed(matched, Failure::input_end(tail[static_cast<std::size_t>(matched)]));
        else
            waiting = true;
    }
    if (waiting)
        return;
    if (valid != 0) {
        commit(valid);
        return;
    }
    if (best.matched < 0) {
        skip_record(description[0].number, column_in(description[0], 0) + description_at,
                    "its description has " + std::to_string(description[0].length) + " bytes, more than the " +
                        std::to_string(layout->description_size) + " of its field");
        read_again(description.begin() + 1, description.end());
    } else if (best.bad) {
        skip_record(best.line, best.column, best.text());
        read_again(description.begin() + 1, description.end());
    } else {
        // Broke off: the description of the candidate that got furthest,
        // and the lines of the tail it matched.
        const std::size_t through = best.split + static_cast<std::size_t>(best.matched);
        const std::string what = best.text();
        set_description(best.split);
        // The tail's lines of other splits may have been read at places
        // that this one does not reach.
        for (std::size_t j = static_cast<std::size_t>(best.matched); j < layout->tail.size(); ++j)
            capture::forget_line(fields, layout->tail[j]);
        for (std::size_t j = best.split; j < through; ++j) {
            const Line &line = description[j];
            const LineRead got = tail_members(best.split, j - best.split);
            if (!got.message.empty())
                notes.push_back(CaptureProblem{line.number, column_in(line, got.column_byte), got.message, false});
        }
        record.last_line = description[through - 1].number;
        if (best.line == 0)
            break_off(record.first_line, 1, "the input ends before its " + what);
        else
            break_off(best.line, best.column, what);
        read_again(description.begin() + static_cast<std::ptrdiff_t>(through), description.end());
    }
    release_description();
}

void CaptureReader::State::set_description(std::size_t split)
{
    std::string &text = fields.set_text(layout->head.back().slot);
    for (std::size_t i = 0; i < split; ++i) {
        if (i > 0)
            text += '\n';
        text += description[i].text;
    }
    note_wraps(split);
}

void CaptureReader::State::commit(std::size_t split)
{
    set_description(split);
    const std::span<const LineShape> tail = layout->tail;
    for (std::size_t j = 0; j < tail.size(); ++j) {
        const Line &line = description[split + j];
        const LineRead got = tail_members(split, j);
        if (!got.message.empty())
            notes.push_back(CaptureProblem{line.number, column_in(line, got.column_byte), got.message, false});
    }
    record.last_line = description[split + tail.size() - 1].number;
    give(false);
    read_again(description.begin() + static_cast<std::ptrdiff_t>(split + tail.size()), description.end());
    release_description();
}

void CaptureReader::State::end_of_input()
{
    flush_wrap();
    drain();
    while (phase != Phase::idle) {
        switch (phase) {
        case Phase::idle:
            break;
        case Phase::after_uuid:
            phase = Phase::idle;
            stray(std::exchange(uuid_line, Line{}));
            break;
        case Phase::after_header:
            problem(record.first_line, 1,
                    "entry header of line " + std::to_string(record.first_line) +
                        " has no log record or report after it" + std::string(not_shown));
            phase = Phase::idle;
            notes.clear();
            break;
        case Phase::head:
            break_off(record.first_line, 1, "the input ends before its " + capture::due_line_name(layout->head[next]));
            break;
        case Phase::description:
            decide(true);
            break;
        }
        drain();
    }
}

// The line without the prefix of the listing being read. A line that does
// not carry it, or that starts a record after another prefix, learns that
// one; a line that does neither lacks the prefix.
void CaptureReader::State::condition(Line &line)
{
    const auto take_off = [&line](std::size_t bytes) {
        line.text.remove_prefix(bytes);
        line.length -= bytes;
    };
    std::optional<std::size_t> taken;
    if (prefix) {
        taken = prefix->bare() ? std::optional<std::size_t>(0) : prefix->taken_from(line.text);
        if (taken) {
            const std::string_view rest = line.text.substr(*taken);
            line.tag = capture::tag_of(rest);
            if (is_record_start(rest, line.tag)) {
                take_off(*taken);
                return;
            }
        }
    }
    // Where the prefix took nothing, the whole line was tried just now.
    if (!taken || *taken != 0) {
        const capture::LineTag whole = capture::tag_of(line.text);
        if (is_record_start(line.text, whole)) {
            prefix = Prefix{};
            line.tag = whole;
            return;
        }
        if (!taken)
            line.tag = whole;
    }
    // Most lines start with none that the reader knows, and learn none.
    std::optional<Prefix> learnt;
    if (may_carry_prefix(line.text))
        learnt = learnt_prefix(line.text);
    if (learnt && learnt != prefix) {
        prefix = std::move(learnt);
        take_off(*prefix->taken_from(line.text));
        line.tag = capture::tag_of(line.text);
        return;
    }
    if (taken)
        take_off(*taken);
    else if (prefix)
        line.foreign = true;
}

// A line after its prefix: held while it may go on in the next line (a
// terminal's wrap), else read.
void CaptureReader::State::take(Line &line)
{
    const std::size_t width = options.wrap_width;
    if (wrapping) {
        if (!line.overlong() && !line.foreign && !line.text.empty() && !is_listing_line(line)) {
            Line &joined = *wrapping;
            const bool full = is_width(line.text, width);
            if (!joined.overlong()) {
                joined.room.append(line.text.substr(0, CaptureReader::max_line_bytes - joined.text.size()));
                joined.text = joined.room;
            }
            joined.length += line.length;
            ++joined.pieces;
            joined.tag = capture::tag_of(joined.text);
            if (!full)
                flush_wrap();
            return;
        }
        flush_wrap();
    }
    if (width != 0 && !line.overlong() && is_width(line.text, width)) {
        wrapping = line; // held: lines are joined to it
        return;
    }
    step(line);
    drain();
}

void CaptureReader::State::flush_wrap()
{
    if (!wrapping)
        return;
    const Line line = std::move(*wrapping);
    wrapping.reset();
    step(line);
    drain();
}

CaptureReader::CaptureReader(RecordHandler on_record, ProblemHandler on_problem, CaptureOptions options)
    : state_(std::make_unique<State>())
{
    state_->on_record = std::move(on_record);
    state_->on_problem = std::move(on_problem);
    state_->options = options;
}

CaptureReader::~CaptureReader() = default;

void CaptureReader::feed(std::string_view line, std::size_t line_number)
{
    if (line_number == 1 && line.starts_with(byte_order_mark))
        line.remove_prefix(byte_order_mark.size());
    line = without_trailing_blanks(line);
    Line &held = state_->incoming;
    held.number = line_number;
    held.text = line.substr(0, max_line_bytes);
    held.held = false;
    held.length = line.size();
    held.foreign = false;
    held.pieces = 1;
    state_->condition(held);
    state_->take(held);
}

void CaptureReader::feed_overlong(std::size_t length, std::size_t line_number)
{
    Line line(line_number, std::max(length, max_line_bytes + 1));
    state_->take(line);
}

void CaptureReader::finish()
{
    state_->end_of_input();
}

void CaptureReader::recycle(CapturedFields &&fields)
{
    state_->spare_fields = std::move(fields);
    state_->spare_held = true;
}

std::size_t CaptureReader::held_bytes() const
{
    std::size_t bytes = state_->uuid_line.text.size() + (state_->wrapping ? state_->wrapping->text.size() : 0);
    for (const Line &line : state_->description)
        bytes += line.text.size();
    for (const Line &line : state_->pending)
        bytes += line.text.size();
    return bytes;
}

bool is_capture_line(std::string_view line)
{
    line = without_trailing_blanks(line);
    if (capture::banner_number(line) || capture::is_header(line) ||
        capture::is_record_line(line, capture::tag_of(line)))
        return true;
    return learnt_prefix(line).has_value();
}

} // namespace exlog::codec
