// The line-card service and the error catalogues of the stand-in platform,
// answered from the catalogue in use (catalogue.h).
#include <cstdio>

#include "standin/catalogue.h"
#include <exceptionlog/platform/error_catalogues.h>
#include <exceptionlog/platform/linecard.h>

namespace {

using exlog::standin::Catalogue;

constexpr std::size_t name_capacity = 80; // the service writes at most 79 characters

// The text of code in one table of the catalogue in use, or null.
const char *known(Catalogue::Texts Catalogue::*table, std::int64_t code)
{
    const Catalogue *catalogue = exlog::standin::catalogue_in_use();
    return catalogue != nullptr ? exlog::standin::text_of(catalogue->*table, code) : nullptr;
}

int32_t write_name(const char *known_name, const char *unknown_format, int32_t code, char *name)
{
    if (name == nullptr)
        return -1;
    if (known_name != nullptr)
        std::snprintf(name, name_capacity, "%s", known_name);
    else
        std::snprintf(name, name_capacity, unknown_format, int{code});
    return 0;
}

const char *text_or(const char *text, const char *unknown)
{
    return text != nullptr ? text : unknown;
}

} // namespace

extern "C" {

int32_t lc_get_dev_name(int32_t dev_id, char *name)
{
    return write_name(known(&Catalogue::device_names, dev_id), "Unknown device %d", dev_id, name);
}

int32_t lc_get_portphylayer_name(int32_t layer, char *name)
{
    return write_name(known(&Catalogue::phy_layer_names, layer), "Unknown layer %d", layer, name);
}

const char *get_err_type_str(int32_t index)
{
    return text_or(known(&Catalogue::error_type_texts, index), "Unknown error type");
}

const char *deverrcode_to_str(uint32_t code)
{
    return text_or(known(&Catalogue::device_error_names, code), "Unknown device error");
}

const char *syserr2str(uint32_t code)
{
    return text_or(known(&Catalogue::system_error_texts, code), "Unknown system error");
}

} // extern "C"
