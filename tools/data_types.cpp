/*
 * Keeps the table of data types that can be rendered, and looks a type up by its number or by the
 * name or integer that JSON gives.
 */
#include "data_types.h"

#include <nlohmann/json.hpp>

#include "exception_log_record_layout.h"
#include "exception_report_layout.h"
#include "exceptionlog.h"
#include "record_json.h"

namespace exlog::view {

namespace {

constexpr DataKind kinds[] = {
    {EXCEPTIONLOG_DATA_TYPE_LOG_RECORD, "log", "log record", log_record::read_size},
    {EXCEPTIONLOG_DATA_TYPE_REPORT, "report", "report", report::size},
};

} // namespace

const DataKind *kind_of(std::int32_t data_type)
{
    for (const DataKind &kind : kinds)
        if (kind.data_type == data_type)
            return &kind;
    return nullptr;
}

std::int32_t data_type_from_json(const nlohmann::json &value)
{
    if (value.is_string())
        for (const DataKind &kind : kinds)
            if (value.get_ref<const std::string &>() == kind.name)
                return kind.data_type;
    // A text that is none of the names comes here too, so "0x403" is read as 1027.
    return codec::json_integer<std::int32_t>(value);
}

} // namespace exlog::view
