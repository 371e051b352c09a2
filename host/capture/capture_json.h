// A record read from a console capture, read back from the --json object
// that the viewer gave it (capture_text.h names its members): saved capture
// JSON can be filtered and merged later as the capture itself could. Host
// code only.
#pragma once

#include <nlohmann/json.hpp>

#include "capture/capture_text.h"

namespace exlog::codec {

// The record's members, each checked as the capture reader reads its line
// (a number within its field's range, a text, ports in increasing order),
// the derived ones (error_type_index, time_utc) against what they come from,
// and given back in the order the capture reader gives them. Members left
// out stay out. Throws RecordJsonError naming the member.
CapturedFields captured_record_from_json(CaptureLayout layout, const nlohmann::json &record);

} // namespace exlog::codec
