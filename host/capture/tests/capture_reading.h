// Shared by the tests of the capture reader: a text read line by line into
// its records and problems, each also as one JSON object (the form of the
// expected *.records.jsonl files), and a time zone set for a scope.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "capture/capture_text.h"

namespace exlog::test {

// A record as the reader gave it, its fields as their JSON object
// (codec::captured_fields_json).
struct ReadRecord {
    codec::CaptureLayout layout = codec::CaptureLayout::log_record;
    std::size_t first_line = 0;
    std::size_t last_line = 0;
    std::optional<std::int32_t> log_number;
    std::optional<codec::CaptureStamp> stamp;
    nlohmann::ordered_json fields;
    bool partial = false;
};

struct CaptureReading {
    std::vector<ReadRecord> records;
    std::vector<codec::CaptureProblem> problems;
    std::vector<nlohmann::ordered_json> events; // both, in the order the reader gave them
    std::size_t most_held = 0;                  // the most bytes the reader held between two lines
};

// How the records' fields go once taken: kept alone, or copied and handed
// back to the reader (CaptureReader::recycle) with their values, as the
// viewer hands back an entry once it is shown.
enum class Fields { kept, handed_back };

// Feeds text split at its line feeds (a final line feed ends the last
// line), numbered from 1, then finishes.
CaptureReading read_capture(std::string_view text, codec::CaptureOptions options = {}, Fields fields = Fields::kept);

// {"line", "last_line", "layout", "log_number" or "stamp": {"sec", "usec"},
// "partial": true where it broke off, "record": fields} and {"problem":
// "LINE:COLUMN: message", "record_skipped": bool, "record_partial": true
// where its record is given partial}.
nlohmann::ordered_json event_json(const codec::CaptureRecord &record);
nlohmann::ordered_json event_json(const codec::CaptureProblem &problem);

// A whole file's bytes; throws std::runtime_error when it cannot be read.
std::string file_text(const std::string &path);

// TZ set (and tzset called) for the life of the object, then put back.
class ZoneScope {
public:
    explicit ZoneScope(const char *zone);
    ~ZoneScope();
    ZoneScope(const ZoneScope &) = delete;
    ZoneScope &operator=(const ZoneScope &) = delete;

private:
    std::optional<std::string> saved_;
};

} // namespace exlog::test
