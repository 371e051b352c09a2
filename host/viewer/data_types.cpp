/*
 * Keeps one table of the data types with their names and sizes, which both the number lookup and
 * the two readers of a data type value search; a value that names no row goes on to the integer
 * readers.
 */
#include "viewer/data_types.h"

#include <string_view>

#include <nlohmann/json.hpp>

#include "exception_log_record_layout.h"
#include "exception_report_layout.h"
#include "exceptionlog.h"
#include "json/record_from_json.h"

namespace exlog::view {

namespace {

// A report is read only when whole, so its two sizes are the same; a log record needs just its
// first read_size bytes.
constexpr DataKind kinds[] = {
    {EXCEPTIONLOG_DATA_TYPE_LOG_RECORD, "log", "log record", log_record::read_size, log_record::size},
    {EXCEPTIONLOG_DATA_TYPE_REPORT, "report", "report", report::size, report::size},
};

} // namespace

const DataKind *kind_of(std::int32_t data_type)
{
    for (const DataKind &kind : kinds)
        if (kind.data_type == data_type)
            return &kind;
    return nullptr;
}

std::size_t held_bytes(std::int32_t data_type)
{
    const DataKind *kind = kind_of(data_type);
    return kind != nullptr ? kind->record_size : max_unknown_entry_bytes;
}

namespace {

const DataKind *kind_named(std::string_view name)
{
    for (const DataKind &kind : kinds)
        if (name == kind.name)
            return &kind;
    return nullptr;
}

} // namespace

std::int32_t data_type_from_json(const nlohmann::json &value)
{
    // A text that is no name in the table is not refused here: "0x403" goes on to json_integer()
    // and gives 1027.
    if (value.is_string())
        if (const DataKind *kind = kind_named(value.get_ref<const std::string &>()))
            return kind->data_type;
    return codec::json_integer<std::int32_t>(value);
}

std::int32_t data_type_from_member(const codec::MemberValue &value)
{
    if (value.is_string())
        if (const DataKind *kind = kind_named(value.text))
            return kind->data_type;
    return codec::member_integer<std::int32_t>(value);
}

} // namespace exlog::view
