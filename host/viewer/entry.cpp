/*
 * Answers questions about an entry from its data type and bytes: its name in messages, whether it
 * is long enough to decode, whether its slot is in use, and its record's own time. Lengths are
 * checked before the bytes are decoded.
 */
#include "viewer/entry.h"

#include "viewer/data_types.h"
#include "record/log_slots.h"
#include "record/record_decoder.h"

namespace exlog::view {

std::string where(const Entry &entry)
{
    return entry.slot ? entry.place + ": slot " + std::to_string(*entry.slot) : entry.place;
}

std::string too_short(const Entry &entry)
{
    // A captured entry has no bytes, so the length test below would wrongly call it too short.
    if (entry.captured)
        return {};
    const DataKind *kind = kind_of(entry.data_type);
    if (kind == nullptr || entry.bytes.size() >= kind->min_size)
        return {};
    return std::to_string(entry.bytes.size()) + " bytes, fewer than the " + std::to_string(kind->min_size) +
           " that a " + kind->title + " (data type " + std::to_string(entry.data_type) + ") needs";
}

bool is_shown_slot(const Entry &entry)
{
    return entry.slot && entry.bytes.size() > log_record::in_use.offset &&
           codec::slot_in_use(entry.bytes.data()) == log_record::in_use_mark;
}

entry_stamp_t record_time(std::int32_t data_type, const std::vector<unsigned char> &bytes)
{
    const DataKind *kind = kind_of(data_type);
    if (kind == nullptr || bytes.size() < kind->min_size)
        return {0, 0};
    if (data_type == EXCEPTIONLOG_DATA_TYPE_LOG_RECORD) {
        const codec::LogRecordFields f = codec::decode_log_record(bytes.data());
        return {f.time_sec, f.time_usec};
    }
    // The table of kinds has two rows, so what is left is a report; a third kind needs its own
    // branch above.
    const codec::ReportFields f = codec::decode_report(bytes.data());
    return {f.time_sec, f.time_usec};
}

} // namespace exlog::view
