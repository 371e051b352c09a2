#include "viewer/capture_source.h"

#include <algorithm>
#include <array>
#include <deque>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "capture/capture_text.h"
#include "capture/prompt.h"
#include "capture/terminal_line.h"
#include "standin/catalogue.h"
#include "exceptionlog.h"

namespace exlog::view {

namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
// The reader cuts blanks and tabs off a line's end; a carriage return ends
// a line here. The bytes of `text` up to its last that is neither (a plain
// scan: find_last_not_of would look each byte up among the two).
std::size_t without_blanks(std::string_view text)
{
    std::size_t end = text.size();
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    return end;
}

// What a line holds of a line: as many bytes as the reader may need, a
// byte-order mark on line 1 besides, and room for the escape codes, returns
// and backspaces of a terminal's log among them.
constexpr std::size_t held_line_bytes = 4 * (codec::CaptureReader::max_line_bytes + byte_order_mark.size());

// How the input's lines end, as its first line end tells: at line feeds
// (LF or CR LF), where a carriage return followed by more of the line is
// the terminal's return to the line's start; or at carriage returns alone.
enum class LineEnds { unknown, line_feeds, returns };

// The first carriage return or line feed: the line feed, then a carriage
// return before it (find_first_of would look each byte up among the two).
std::size_t line_end_in(std::string_view bytes)
{
    const std::size_t feed = bytes.find('\n');
    const std::size_t ret = bytes.substr(0, feed).find('\r');
    return ret != std::string_view::npos ? ret : feed;
}

} // namespace

struct CaptureEntries::State {
    State(codec::ByteSource &source, std::string name, bool head_has_line_feed, codec::CaptureOptions options);

    codec::ByteSource &source;
    std::string name;
    bool head_has_line_feed;
    std::size_t entries = 0;
    // What the lines read gave, in order, from `taken` on; emptied once all
    // is taken, its room kept.
    std::vector<CaptureItem> ready;
    std::size_t taken = 0;
    codec::CaptureReader reader;

    // As much as the JSON readers take at a time: fewer reads, and the
    // lines that span two chunks, copied, are fewer.
    std::array<char, std::size_t{64} << 10> chunk{};
    std::size_t at = 0;
    std::size_t end = 0;
    bool ended = false; // the source, and the reader fed its end

    // The line being split off.
    std::string line;           // its first held_line_bytes bytes
    std::size_t length = 0;     // all its bytes
    std::size_t content = 0;    // its bytes up to its last one that is not a blank
    bool after_cr = false;      // the last line ended with a carriage return
    bool pending_cr = false;    // a carriage return whose next byte tells what it is
    bool source_ended = false;
    LineEnds line_ends = LineEnds::unknown;
    std::size_t line_number = 0;
    std::string rendered;       // the line as the terminal showed it

    CapturedEntry spare_entry; // an entry handed back, its record given to the reader
    void take_record(codec::CaptureRecord &&record);
    void take_problem(codec::CaptureProblem &&problem);
    void read_line();
    void add(std::string_view bytes);
    void feed_line();
    void feed_bytes(std::string_view held, std::size_t content_end);
    void feed_scanned(std::string_view held, std::size_t content_end, codec::LineBytes bytes);

    // The devices that prompts named, by the line they stood on: a record
    // is given a few lines after its last, when a later prompt may have
    // been met already, so each goes by the last prompt before its first
    // line. Only the latest few are kept.
    std::deque<std::pair<std::size_t, std::string>> prompts;
    void note_prompt(std::string_view text);
    const std::string *device_before(std::size_t first_line) const;
};

CaptureEntries::State::State(codec::ByteSource &source_, std::string name_, bool head_has_line_feed_,
                             codec::CaptureOptions options)
    : source(source_), name(std::move(name_)), head_has_line_feed(head_has_line_feed_),
      reader([this](codec::CaptureRecord &&record) { take_record(std::move(record)); },
             [this](codec::CaptureProblem &&problem) { take_problem(std::move(problem)); }, options)
{
}

void CaptureEntries::State::take_record(codec::CaptureRecord &&record)
{
    // An entry handed back gives its room.
    ready.emplace_back();
    CaptureItem &item = ready.back();
    CapturedEntry &entry = item.entry;
    entry = std::move(spare_entry);
    entry.source.assign(name);
    entry.number = ++entries;
    const std::string *device = device_before(record.first_line);
    entry.has_device = device != nullptr;
    if (device != nullptr)
        entry.device.assign(*device);
    else
        entry.device.clear();
    entry.data_type = record.layout == codec::CaptureLayout::log_record ? EXCEPTIONLOG_DATA_TYPE_LOG_RECORD
                                                                        : EXCEPTIONLOG_DATA_TYPE_REPORT;
    // A header whose stamp does not read at all gives no stamp.
    entry.has_stamp = record.stamp && (record.stamp->sec || record.stamp->usec);
    entry.stamp_sec = record.stamp ? record.stamp->sec : std::nullopt;
    entry.stamp_usec = record.stamp ? record.stamp->usec : std::nullopt;
    entry.log = record.log_number;
    entry.line = record.first_line;
    entry.partial = record.partial;
    const standin::Catalogue *catalogue = standin::catalogue_in_use();
    entry.has_catalogue = catalogue != nullptr;
    if (catalogue != nullptr)
        entry.catalogue.assign(catalogue->name);
    else
        entry.catalogue.clear();
    entry.record = std::move(record.fields);
}

void CaptureEntries::State::take_problem(codec::CaptureProblem &&problem)
{
    CaptureItem item;
    item.is_note = true;
    item.note = name + ":" + problem.text();
    item.record_skipped = problem.record_skipped || problem.record_partial;
    item.record_partial = problem.record_partial;
    ready.push_back(std::move(item));
}

void CaptureEntries::State::note_prompt(std::string_view text)
{
    const std::optional<std::string_view> device = codec::prompt_device(text);
    if (!device || (!prompts.empty() && prompts.back().second == *device))
        return;
    constexpr std::size_t kept = 16;
    if (prompts.size() == kept)
        prompts.pop_front();
    prompts.emplace_back(line_number, std::string(*device));
}

const std::string *CaptureEntries::State::device_before(std::size_t first_line) const
{
    for (auto prompt = prompts.rbegin(); prompt != prompts.rend(); ++prompt)
        if (prompt->first < first_line)
            return &prompt->second;
    return nullptr;
}

void CaptureEntries::State::add(std::string_view bytes)
{
    if (const std::size_t kept = without_blanks(bytes); kept != 0)
        content = length + kept;
    if (line.size() < held_line_bytes)
        line.append(bytes.substr(0, held_line_bytes - line.size()));
    length += bytes.size();
}

// The line split off, then ready for the next.
void CaptureEntries::State::feed_line()
{
    feed_bytes(line, content);
    line.clear();
    length = 0;
    content = 0;
}

// A line (its first held_line_bytes bytes, `content_end` of all its bytes up
// to its last that is not a blank), as the terminal showed it, to the
// reader; a pager's prompt left on a line of its own is not text of the
// listing, and is not fed.
void CaptureEntries::State::feed_bytes(std::string_view held, std::size_t content_end)
{
    // A line cut at held_line_bytes is not rendered, and names no prompt
    // (it is longer than the reader holds).
    feed_scanned(held, content_end,
                 content_end <= held.size() ? codec::line_bytes(held.substr(0, content_end))
                                            : codec::LineBytes{false, true});
}

// The same, where `bytes` tells what its bytes up to content_end hold (or
// more of them).
void CaptureEntries::State::feed_scanned(std::string_view held, std::size_t content_end, codec::LineBytes bytes)
{
    ++line_number;
    const std::size_t mark = line_number == 1 && held.starts_with(byte_order_mark) ? byte_order_mark.size() : 0;
    std::string_view text = held.substr(0, std::min(content_end, held.size()));
    std::size_t shown = content_end - mark;
    if (content_end <= held.size() && bytes.needs_rendering) {
        // Blanks after a return overwrite what stood there: the line is
        // rendered with them, and cut after.
        const std::size_t limit = codec::CaptureReader::max_line_bytes + mark + 1;
        const std::size_t rendered_length = codec::render_terminal_line(held, rendered, limit);
        text = std::string_view(rendered).substr(0, without_blanks(rendered));
        shown = (rendered_length > rendered.size() ? rendered_length : text.size()) - std::min(mark, text.size());
    }
    // A line without a '#' or a '>' is no prompt; one rendered is looked at
    // as shown.
    if (shown <= codec::CaptureReader::max_line_bytes && (bytes.prompt_mark || bytes.needs_rendering))
        note_prompt(text.substr(std::min(mark, text.size())));
    if (shown > codec::CaptureReader::max_line_bytes)
        reader.feed_overlong(shown, line_number);
    else if (!codec::is_pager_prompt(text.substr(mark)))
        reader.feed(text, line_number);
}

// Feeds the next line to the reader, or its end.
void CaptureEntries::State::read_line()
{
    for (;;) {
        if (at == end) {
            at = 0;
            end = source_ended ? 0 : source.read(chunk.data(), chunk.size());
            if (end == 0) {
                source_ended = true;
                if (pending_cr) {
                    pending_cr = false;
                    feed_line();
                    return;
                }
                if (length > 0)
                    feed_line();
                reader.finish();
                ended = true;
                return;
            }
        }
        if (after_cr) {
            after_cr = false;
            if (chunk[at] == '\n') {
                ++at;
                continue;
            }
        }
        if (pending_cr) {
            // CR LF, or CR before CR, ends the line; CR before more text is
            // the terminal's return where the lines end at line feeds.
            pending_cr = false;
            const char next = chunk[at];
            if (next == '\n') {
                ++at;
                if (line_ends == LineEnds::unknown)
                    line_ends = LineEnds::line_feeds;
            } else if (line_ends == LineEnds::line_feeds && next != '\r') {
                add("\r");
                continue;
            } else if (line_ends == LineEnds::unknown) {
                line_ends = next != '\r' && head_has_line_feed ? LineEnds::line_feeds : LineEnds::returns;
                if (line_ends == LineEnds::line_feeds) {
                    add("\r");
                    continue;
                }
            }
            feed_line();
            return;
        }
        const std::string_view rest(chunk.data() + at, end - at);
        if (length == 0) {
            // Most lines: whole in the chunk, ended by a line feed, with no
            // carriage return, which one pass over them tells with what
            // else they hold.
            const std::size_t feed = rest.find('\n');
            if (feed != std::string_view::npos) {
                const std::string_view whole = rest.substr(0, feed);
                const codec::LineBytes bytes = codec::line_bytes(whole);
                if (!bytes.needs_rendering) {
                    at += feed + 1;
                    if (line_ends == LineEnds::unknown)
                        line_ends = LineEnds::line_feeds;
                    feed_scanned(whole, without_blanks(whole), bytes);
                    return;
                }
            }
        }
        const std::size_t stop = line_end_in(rest);
        if (length == 0 && stop != std::string_view::npos && rest[stop] == '\n') {
            // A whole line in the chunk, ended by a line feed: read where it lies.
            const std::string_view whole = rest.substr(0, stop);
            at += stop + 1;
            if (line_ends == LineEnds::unknown)
                line_ends = LineEnds::line_feeds;
            feed_bytes(whole, without_blanks(whole));
            return;
        }
        if (stop == std::string_view::npos) {
            add(rest);
            at = end;
            continue;
        }
        add(rest.substr(0, stop));
        at += stop + 1;
        if (rest[stop] == '\r') {
            if (line_ends != LineEnds::returns) {
                pending_cr = true;
                continue;
            }
            after_cr = true;
        } else if (line_ends == LineEnds::unknown) {
            line_ends = LineEnds::line_feeds;
        }
        feed_line();
        return;
    }
}

CaptureEntries::CaptureEntries(codec::ByteSource &source, std::string name, std::string_view head,
                               codec::CaptureOptions options)
    : state_(std::make_unique<State>(source, std::move(name), head.find('\n') != std::string_view::npos, options))
{
}

CaptureEntries::~CaptureEntries() = default;

void CaptureEntries::recycle(CapturedEntry &&entry)
{
    state_->reader.recycle(std::move(entry.record));
    state_->spare_entry = std::move(entry);
}

bool CaptureEntries::next(CaptureItem &item)
{
    State &s = *state_;
    if (s.taken == s.ready.size()) {
        s.ready.clear();
        s.taken = 0;
    }
    while (s.ready.empty() && !s.ended)
        s.read_line();
    if (s.ready.empty())
        return false;
    item = std::move(s.ready[s.taken++]);
    return true;
}

} // namespace exlog::view
