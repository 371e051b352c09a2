/*
 * Splits a capture into lines, feeds them to a codec::CaptureReader and gathers what its two
 * callbacks hand over. Each record or problem is turned into JSON by event_json as it arrives, so
 * events keeps the order across both kinds while records and problems hold them apart. File
 * reading and a scoped TZ serve the tests around that.
 */
#include "capture/tests/capture_reading.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace exlog::test {

CaptureReading read_capture(std::string_view text, codec::CaptureOptions options, Fields fields)
{
    CaptureReading reading;
    std::optional<codec::CapturedFields> handed_back;
    codec::CaptureReader reader(
        [&](codec::CaptureRecord &&record) {
            // The JSON and the ReadRecord must be made before the fields are moved out below.
            reading.events.push_back(event_json(record));
            reading.records.push_back(ReadRecord{record.layout, record.first_line, record.last_line,
                                                 record.log_number, record.stamp,
                                                 codec::captured_fields_json(record.fields), record.partial});
            if (fields == Fields::handed_back)
                handed_back = std::move(record.fields);
        },
        [&](codec::CaptureProblem &&problem) {
            reading.events.push_back(event_json(problem));
            reading.problems.push_back(std::move(problem));
        },
        options);
    std::size_t number = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        // Recycling waits until the callback has returned, just before the next line is fed;
        // fields taken during finish are not handed back.
        if (handed_back)
            reader.recycle(std::move(*handed_back));
        handed_back.reset();
        reader.feed(text.substr(at, end - at), ++number);
        reading.most_held = std::max(reading.most_held, reader.held_bytes());
        at = end + 1;
    }
    reader.finish();
    return reading;
}

nlohmann::ordered_json event_json(const codec::CaptureRecord &record)
{
    nlohmann::ordered_json event;
    event["line"] = record.first_line;
    event["last_line"] = record.last_line;
    event["layout"] = record.layout == codec::CaptureLayout::log_record ? "log_record" : "report";
    if (record.log_number)
        event["log_number"] = *record.log_number;
    // A stamp lacking sec or usec still gives an object, without that key.
    if (record.stamp) {
        nlohmann::ordered_json stamp = nlohmann::ordered_json::object();
        if (record.stamp->sec)
            stamp["sec"] = *record.stamp->sec;
        if (record.stamp->usec)
            stamp["usec"] = *record.stamp->usec;
        event["stamp"] = stamp;
    }
    if (record.partial)
        event["partial"] = true;
    event["record"] = codec::captured_fields_json(record.fields);
    return event;
}

nlohmann::ordered_json event_json(const codec::CaptureProblem &problem)
{
    nlohmann::ordered_json event;
    event["problem"] = problem.text();
    event["record_skipped"] = problem.record_skipped;
    if (problem.record_partial)
        event["record_partial"] = true;
    return event;
}

std::string file_text(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

ZoneScope::ZoneScope(const char *zone)
{
    // Copied into a string, since setenv may invalidate the pointer that getenv gave.
    if (const char *old = std::getenv("TZ"))
        saved_ = old;
    setenv("TZ", zone, 1);
    tzset();
}

ZoneScope::~ZoneScope()
{
    // A TZ that was set but empty is restored as empty; unset stays distinct.
    if (saved_)
        setenv("TZ", saved_->c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

} // namespace exlog::test
