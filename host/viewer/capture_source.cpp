#include "viewer/capture_source.h"

#include <algorithm>
#include <array>
#include <deque>
#include <string_view>
#include <utility>

#include "capture/capture_text.h"
#include "standin/catalogue.h"
#include "exceptionlog.h"
#include "text/utc_text.h"

namespace exlog::view {

namespace {

using nlohmann::ordered_json;

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
// The reader cuts these off a line's end; a carriage return ends a line here.
constexpr std::string_view blanks = " \t";

// What a line holds of a line: as many bytes as the reader may need, a
// byte-order mark on line 1 besides.
constexpr std::size_t held_line_bytes = codec::CaptureReader::max_line_bytes + byte_order_mark.size();

ordered_json stamp_json(const codec::CaptureStamp &stamp)
{
    ordered_json j = ordered_json::object();
    if (stamp.sec)
        j["sec"] = *stamp.sec;
    if (stamp.usec)
        j["usec"] = *stamp.usec;
    if (stamp.sec)
        j["utc"] = codec::utc_text(*stamp.sec);
    return j;
}

} // namespace

struct CaptureEntries::State {
    State(codec::ByteSource &source, std::string name, codec::CaptureOptions options);

    codec::ByteSource &source;
    std::string name;
    std::size_t entries = 0;
    std::deque<CaptureItem> ready;
    codec::CaptureReader reader;

    std::array<char, 4096> chunk{};
    std::size_t at = 0;
    std::size_t end = 0;
    bool ended = false; // the source, and the reader fed its end

    // The line being split off.
    std::string line;           // its first held_line_bytes bytes
    std::size_t length = 0;     // all its bytes
    std::size_t content = 0;    // its bytes up to its last one that is not a blank
    bool after_cr = false;      // the last line ended with a carriage return
    std::size_t line_number = 0;

    void take_record(codec::CaptureRecord &&record);
    void take_problem(codec::CaptureProblem &&problem);
    void read_line();
    void add(std::string_view bytes);
    void feed_line();
};

CaptureEntries::State::State(codec::ByteSource &source_, std::string name_, codec::CaptureOptions options)
    : source(source_), name(std::move(name_)),
      reader([this](codec::CaptureRecord &&record) { take_record(std::move(record)); },
             [this](codec::CaptureProblem &&problem) { take_problem(std::move(problem)); }, options)
{
}

void CaptureEntries::State::take_record(codec::CaptureRecord &&record)
{
    ordered_json j;
    j["source"] = name;
    j["entry"] = ++entries;
    j["data_type"] = record.layout == codec::CaptureLayout::log_record ? EXCEPTIONLOG_DATA_TYPE_LOG_RECORD
                                                                       : EXCEPTIONLOG_DATA_TYPE_REPORT;
    if (record.stamp)
        if (ordered_json stamp = stamp_json(*record.stamp); !stamp.empty())
            j["stamp"] = std::move(stamp);
    if (record.log_number)
        j["log"] = *record.log_number;
    j["line"] = record.first_line;
    if (record.partial)
        j["partial"] = true;
    if (const standin::Catalogue *catalogue = standin::catalogue_in_use(); catalogue != nullptr)
        j["catalogue"] = catalogue->name;
    j["record"] = std::move(record.fields);
    CaptureItem item;
    item.entry = std::move(j);
    ready.push_back(std::move(item));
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

void CaptureEntries::State::add(std::string_view bytes)
{
    if (const std::size_t last = bytes.find_last_not_of(blanks); last != std::string_view::npos)
        content = length + last + 1;
    if (line.size() < held_line_bytes)
        line.append(bytes.substr(0, held_line_bytes - line.size()));
    length += bytes.size();
}

void CaptureEntries::State::feed_line()
{
    ++line_number;
    const std::size_t mark = line_number == 1 && line.starts_with(byte_order_mark) ? byte_order_mark.size() : 0;
    if (content - mark <= codec::CaptureReader::max_line_bytes)
        reader.feed(std::string_view(line).substr(0, content), line_number);
    else
        reader.feed_overlong(content - mark, line_number);
    line.clear();
    length = 0;
    content = 0;
}

// Feeds the next line to the reader, or its end.
void CaptureEntries::State::read_line()
{
    for (;;) {
        if (at == end) {
            at = 0;
            end = source.read(chunk.data(), chunk.size());
            if (end == 0) {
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
        const std::string_view rest(chunk.data() + at, end - at);
        const std::size_t stop = rest.find_first_of("\r\n");
        if (stop == std::string_view::npos) {
            add(rest);
            at = end;
            continue;
        }
        add(rest.substr(0, stop));
        after_cr = rest[stop] == '\r';
        at += stop + 1;
        feed_line();
        return;
    }
}

CaptureEntries::CaptureEntries(codec::ByteSource &source, std::string name, codec::CaptureOptions options)
    : state_(std::make_unique<State>(source, std::move(name), options))
{
}

CaptureEntries::~CaptureEntries() = default;

bool CaptureEntries::next(CaptureItem &item)
{
    while (state_->ready.empty() && !state_->ended)
        state_->read_line();
    if (state_->ready.empty())
        return false;
    item = std::move(state_->ready.front());
    state_->ready.pop_front();
    return true;
}

} // namespace exlog::view
