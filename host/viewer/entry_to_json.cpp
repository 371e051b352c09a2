/*
 * Gives an entry as a JSON tree or as text by handing a different writer to
 * members::entry_members, which keeps the choice of members out of this code. The names of derived
 * members are picked out of the record tables at compile time, and is_derived_member searches
 * them.
 */
#include "viewer/entry_to_json.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string>
#include <vector>

#include "viewer/entry_members.h"
#include "viewer/json_builder.h"
#include "viewer/json_text_writer.h"
#include "record/record_fields.h"

namespace exlog::view {

namespace {

using nlohmann::ordered_json;

// The members that entry_members.h derives from the fields.
template <const auto &Members> constexpr auto derived_names()
{
    // Counted in a pass of its own because the array's size must be a constant before the names
    // can be filled in.
    constexpr std::size_t count = static_cast<std::size_t>(
        std::count_if(Members.begin(), Members.end(), [](const codec::RecordMember &m) { return m.is_derived; }));
    std::array<std::string_view, count> names{};
    std::size_t n = 0;
    for (const codec::RecordMember &m : Members)
        if (m.is_derived)
            names[n++] = m.name;
    return names;
}
constexpr auto log_record_derived = derived_names<codec::log_record_members>();
constexpr auto report_derived = derived_names<codec::report_members>();

} // namespace

ordered_json record_to_json(std::int32_t data_type, const unsigned char *bytes)
{
    JsonBuilder r;
    // record_members is called between open and close, whereas entry_members below is called
    // without them.
    r.open();
    members::record_members(r, data_type, bytes);
    r.close();
    return r.take();
}

bool is_derived_member(std::int32_t data_type, std::string_view name)
{
    // Any data type other than the log record's is looked up among the report's names.
    if (data_type == EXCEPTIONLOG_DATA_TYPE_LOG_RECORD)
        return std::find(std::begin(log_record_derived), std::end(log_record_derived), name) !=
               std::end(log_record_derived);
    return std::find(std::begin(report_derived), std::end(report_derived), name) != std::end(report_derived);
}

ordered_json entry_to_json(const Entry &entry, const std::string &skipped)
{
    JsonBuilder j;
    members::entry_members(j, entry, skipped);
    return j.take();
}

void write_entry_json(std::string &out, const Entry &entry, const std::string &skipped)
{
    JsonTextWriter j(out);
    members::entry_members(j, entry, skipped);
}

} // namespace exlog::view
