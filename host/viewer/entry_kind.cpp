/*
 * Gives an entry's row in entry_kind_table, testing its record's presence before its type, and its
 * type before its text.
 */
#include "viewer/entry_kind.h"

#include "exceptionlog.h"

namespace exlog::view {

std::size_t kind_of_entry(const nlohmann::ordered_json &entry)
{
    const auto record = entry.find("record");
    if (record == entry.end() || !record->is_object())
        return 6;
    const auto type = entry.find("data_type");
    if (type != entry.end() && type->is_number_integer() && type->get<std::int64_t>() == EXCEPTIONLOG_DATA_TYPE_REPORT)
        return 5;
    // "WARNING" gives 2; a text that is missing, not a string or not among the first four names
    // gives 4.
    const auto text = record->find("errtype_text");
    if (text != record->end() && text->is_string())
        for (std::size_t k = 0; k < 4; ++k)
            if (text->get_ref<const std::string &>() == entry_kind_table[k].name)
                return k;
    return 4;
}

} // namespace exlog::view
