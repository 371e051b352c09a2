// The line-card service and the error catalogues of the stand-in platform.
#include <cstdio>

#include "catalogue_texts.h"
#include <exceptionlog/platform/error_catalogues.h>
#include <exceptionlog/platform/linecard.h>

namespace {

constexpr std::size_t name_capacity = 80; // the service writes at most 79 characters

int32_t write_name(const char *known, const char *unknown_format, int32_t code, char *name)
{
    if (name == nullptr)
        return -1;
    if (known != nullptr)
        std::snprintf(name, name_capacity, "%s", known);
    else
        std::snprintf(name, name_capacity, unknown_format, int{code});
    return 0;
}

} // namespace

using namespace exlog::standin;

extern "C" {

int32_t lc_get_dev_name(int32_t dev_id, char *name)
{
    return write_name(text_of(device_names, static_cast<std::uint32_t>(dev_id)), unknown_device_format, dev_id,
                      name);
}

int32_t lc_get_portphylayer_name(int32_t layer, char *name)
{
    return write_name(text_of(phy_layer_names, static_cast<std::uint32_t>(layer)), unknown_layer_format, layer,
                      name);
}

const char *get_err_type_str(int32_t index)
{
    return index >= 0 && index < 16 ? error_type_texts[index] : unknown_error_type;
}

const char *deverrcode_to_str(uint32_t code)
{
    const char *text = text_of(device_error_names, code);
    return text != nullptr ? text : unknown_device_error;
}

const char *syserr2str(uint32_t code)
{
    const char *text = text_of(system_error_texts, code);
    return text != nullptr ? text : unknown_system_error;
}

} // extern "C"
