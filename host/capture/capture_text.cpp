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
using nlohmann::ordered_json;

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
constexpr std::string_view not_shown = "; not shown";

// A line as the reader holds it: trailing blanks cut off, and no more than
// max_line_bytes of it kept.
struct Line {
    std::size_t number = 0;
    std::string text;
    std::size_t length = 0; // of the whole line

    bool overlong() const { return length > CaptureReader::max_line_bytes; }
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
    const std::size_t end = text.find_last_not_of(" \t\r");
    return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

const LineShape &first_spec(CaptureLayout layout)
{
    return capture::layout_of(layout).head.front();
}

// Whether a line is the first field of a record of this layout, with a
// value that reads: only then does it start a record where none is open.
bool starts_record(CaptureLayout layout, const Line &line)
{
    ordered_json ignored;
    return !line.overlong() && capture::read_line(first_spec(layout), line.text, ignored).result == LineRead::read;
}

// The best reason why no split of a description leaves a valid tail: the
// candidate that got furthest into the tail, the first of them on a tie.
struct Failure {
    int matched = -1;
    std::size_t line = 0;
    std::size_t column = 1;
    std::string what;
};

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

struct CaptureReader::State {
    RecordHandler on_record;
    ProblemHandler on_problem;

    Phase phase = Phase::idle;
    // The lines that follow a record that was skipped, or a record's line
    // met where none was open, belong to what was reported already.
    bool in_fragment = false;

    // The record being read.
    const Layout *layout = nullptr;
    std::size_t next = 0; // its head line that is due
    CaptureRecord record;
    std::vector<CaptureProblem> notes; // time-zone notes, given before it
    Line uuid_line;                    // in after_uuid
    // In description: the description's first line (its value alone) and
    // every line after it, up to the line last fed.
    std::vector<Line> description;
    // Lines to read again after a record ended or broke off among them.
    std::deque<Line> pending;

    void step(const Line &line);
    void idle_line(const Line &line);
    void after_uuid_line(const Line &line);
    void after_header_line(const Line &line);
    void head_line(const Line &line);
    void description_line(const Line &line);
    void decide(bool at_end);
    void commit(std::size_t split);
    void end_of_input();

    void begin(CaptureLayout layout_kind);
    void stray(const Line &line);
    void problem(std::size_t line, std::size_t column, std::string message, bool skipped = true) const;
    void skip_record(std::size_t line, std::size_t column, const std::string &what);
    std::string record_name() const;
    std::size_t column_in(const Line &line, std::size_t byte) const;
    void read_again(std::vector<Line>::iterator first, std::vector<Line>::iterator last);
    void drain();
};

void CaptureReader::State::problem(std::size_t line, std::size_t column, std::string message, bool skipped) const
{
    on_problem(CaptureProblem{line, column, std::move(message), skipped});
}

std::size_t CaptureReader::State::column_in(const Line &line, std::size_t byte) const
{
    return column_of(std::string_view(line.text).substr(0, std::min(byte, line.text.size())));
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

void CaptureReader::State::begin(CaptureLayout layout_kind)
{
    layout = &capture::layout_of(layout_kind);
    record.layout = layout_kind;
    record.fields = ordered_json::object();
    next = 0;
    phase = Phase::head;
    in_fragment = false;
}

void CaptureReader::State::stray(const Line &line)
{
    if (!in_fragment)
        problem(line.number, 1,
                shown(line) + " is a line of a record whose first lines are missing" + std::string(not_shown));
    in_fragment = !capture::is_last_record_line(line.text);
}

void CaptureReader::State::read_again(std::vector<Line>::iterator first, std::vector<Line>::iterator last)
{
    pending.insert(pending.begin(), std::make_move_iterator(first), std::make_move_iterator(last));
}

void CaptureReader::State::drain()
{
    while (!pending.empty()) {
        const Line line = std::move(pending.front());
        pending.pop_front();
        step(line);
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
    if (line.overlong())
        return; // other text: no line of a record is that long
    if (const std::optional<std::int32_t> number = capture::banner_number(line.text)) {
        record = CaptureRecord{};
        record.first_line = line.number;
        record.log_number = number;
        notes.clear();
        begin(CaptureLayout::log_record); // its Device Id line is due
        return;
    }
    if (const capture::HeaderRead header = capture::read_header(line.text); header.is_header) {
        record = CaptureRecord{};
        record.first_line = line.number;
        if (header.stamped)
            record.stamp = CaptureStamp{header.sec, header.usec};
        notes.clear();
        for (const capture::HeaderNote &note : header.notes)
            notes.push_back(CaptureProblem{line.number, column_in(line, note.column_byte), note.message, false});
        phase = Phase::after_header;
        in_fragment = false;
        return;
    }
    if (starts_record(CaptureLayout::log_record, line)) {
        record = CaptureRecord{};
        record.first_line = line.number;
        notes.clear();
        begin(CaptureLayout::log_record);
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
    if (capture::is_record_line(line.text))
        stray(line);
}

void CaptureReader::State::after_uuid_line(const Line &line)
{
    phase = Phase::idle;
    const Line uuid = std::exchange(uuid_line, Line{});
    ordered_json ignored;
    if (!line.overlong() && capture::read_line(capture::layout_of(CaptureLayout::report).head[1], line.text,
                                               ignored).result == LineRead::read) {
        record = CaptureRecord{};
        record.first_line = uuid.number;
        notes.clear();
        begin(CaptureLayout::report);
        head_line(uuid);
        head_line(line);
        return;
    }
    stray(uuid);
    idle_line(line);
}

void CaptureReader::State::after_header_line(const Line &line)
{
    if (line.text.empty() && !line.overlong())
        return; // the empty line under the header
    for (const CaptureLayout kind : {CaptureLayout::log_record, CaptureLayout::report}) {
        if (!line.overlong() && capture::labeled_value(line.text, first_spec(kind).label)) {
            begin(kind);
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
        skip_record(line.number, 1, capture::due_line_name(shape) + " due, found " + shown(line));
        return;
    }
    if (shape.kind == Kind::description) {
        const std::optional<std::string_view> value = capture::labeled_value(line.text, shape.label);
        if (value) {
            description.clear();
            description.push_back(Line{line.number, std::string(*value), value->size()});
            phase = Phase::description;
            return;
        }
    }
    const LineRead read =
        shape.kind == Kind::description ? LineRead{} : capture::read_line(shape, line.text, record.fields);
    switch (read.result) {
    case LineRead::other_line:
        skip_record(line.number, 1, capture::due_line_name(shape) + " due, found " + shown(line));
        idle_line(line); // it may start a record
        return;
    case LineRead::bad_value:
        skip_record(line.number, column_in(line, read.column_byte), read.message);
        return;
    case LineRead::read:
        ++next;
        return;
    }
}

void CaptureReader::State::description_line(const Line &line)
{
    description.push_back(line);
    decide(false);
}

// Tries every split of the lines held: description[0, k) the description,
// then the tail's lines. A split whose description outgrows its field is no
// candidate; one whose tail has not been fed in full is waited for, unless
// the input has ended. Once none is waited for, the longest split with a
// valid tail is the record; with none, the record broke off.
void CaptureReader::State::decide(bool at_end)
{
    const std::span<const LineShape> tail = layout->tail;
    const std::size_t held = description.size();
    std::size_t size = description[0].text.size();
    std::size_t valid = 0;
    bool waiting = false;
    Failure best;
    const auto failed = [&best](int matched, std::size_t line, std::size_t column, std::string what) {
        if (matched > best.matched)
            best = Failure{matched, line, column, std::move(what)};
    };
    for (std::size_t k = 1; k <= held; ++k) {
        if (k > 1) {
            if (description[k - 1].overlong())
                break;
            size += 1 + description[k - 1].text.size();
        }
        if (size > layout->description_size)
            break;
        int matched = 0;
        bool broke = false;
        ordered_json scratch;
        for (std::size_t j = 0; j < tail.size() && k + j < held; ++j) {
            const Line &line = description[k + j];
            const LineRead read =
                line.overlong() ? LineRead{} : capture::read_line(tail[j], line.text, scratch);
            if (read.result == LineRead::read) {
                ++matched;
                continue;
            }
            if (read.result == LineRead::bad_value)
                failed(matched, line.number, column_in(line, read.column_byte), read.message);
            else
                failed(matched, line.number, 1, capture::due_line_name(tail[j]) + " due, found " + shown(line));
            broke = true;
            break;
        }
        if (broke)
            continue;
        if (static_cast<std::size_t>(matched) == tail.size())
            valid = k;
        else if (at_end)
            failed(matched, 0, 1, capture::due_line_name(tail[static_cast<std::size_t>(matched)]));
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
        skip_record(description[0].number, 1 + capture::value_offset,
                    "its description has " + std::to_string(description[0].length) + " bytes, more than the " +
                        std::to_string(layout->description_size) + " of its field");
    } else if (best.line == 0) {
        skip_record(record.first_line, 1, "the input ends before its " + best.what);
    } else {
        skip_record(best.line, best.column, best.what);
    }
    read_again(description.begin() + 1, description.end());
    description.clear();
}

void CaptureReader::State::commit(std::size_t split)
{
    std::string text;
    for (std::size_t i = 0; i < split; ++i) {
        if (i > 0)
            text += '\n';
        text += description[i].text;
    }
    record.fields["description"] = std::move(text);
    const std::span<const LineShape> tail = layout->tail;
    for (std::size_t j = 0; j < tail.size(); ++j) {
        const Line &line = description[split + j];
        const LineRead read = capture::read_line(tail[j], line.text, record.fields);
        if (!read.message.empty())
            notes.push_back(CaptureProblem{line.number, column_in(line, read.column_byte), read.message, false});
    }
    record.last_line = description[split + tail.size() - 1].number;

    ordered_json fields = ordered_json::object();
    for (const char *key : layout->key_order)
        if (const auto member = record.fields.find(key); member != record.fields.end())
            fields[key] = std::move(*member);
    record.fields = std::move(fields);

    for (CaptureProblem &note : notes)
        on_problem(std::move(note));
    notes.clear();
    phase = Phase::idle;
    in_fragment = false;
    on_record(std::move(record));
    record = CaptureRecord{};
    read_again(description.begin() + static_cast<std::ptrdiff_t>(split + tail.size()), description.end());
    description.clear();
}

void CaptureReader::State::end_of_input()
{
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
            skip_record(record.first_line, 1, "the input ends before its " + capture::due_line_name(layout->head[next]));
            break;
        case Phase::description:
            decide(true);
            break;
        }
        drain();
    }
}

CaptureReader::CaptureReader(RecordHandler on_record, ProblemHandler on_problem)
    : state_(std::make_unique<State>())
{
    state_->on_record = std::move(on_record);
    state_->on_problem = std::move(on_problem);
}

CaptureReader::~CaptureReader() = default;

void CaptureReader::feed(std::string_view line, std::size_t line_number)
{
    if (line_number == 1 && line.starts_with(byte_order_mark))
        line.remove_prefix(byte_order_mark.size());
    line = without_trailing_blanks(line);
    state_->step(Line{line_number, std::string(line.substr(0, max_line_bytes)), line.size()});
    state_->drain();
}

void CaptureReader::feed_overlong(std::size_t length, std::size_t line_number)
{
    state_->step(Line{line_number, std::string(), std::max(length, max_line_bytes + 1)});
    state_->drain();
}

void CaptureReader::finish()
{
    state_->end_of_input();
}

std::size_t CaptureReader::held_bytes() const
{
    std::size_t bytes = state_->uuid_line.text.size();
    for (const Line &line : state_->description)
        bytes += line.text.size();
    for (const Line &line : state_->pending)
        bytes += line.text.size();
    return bytes;
}

bool is_capture_line(std::string_view line)
{
    line = without_trailing_blanks(line);
    return capture::banner_number(line) || capture::read_header(line).is_header || capture::is_record_line(line);
}

} // namespace exlog::codec
