// display_one_exception_report: fourteen fields, the time on two lines.
#include <cstdio>
#include <cstring>

#include "calendar_time.h"
#include <exceptionlog/platform/error_catalogues.h>
#include "exception_report_layout.h"
#include "exceptionlog.h"
#include "line_card_names.h"
#include "port_lists.h"
#include "record_displays.h"
#include "text_copy.h"

namespace exlog {

namespace {

constexpr std::size_t name_capacity = 256;

} // namespace

void render_report(const unsigned char *rep)
{
    using namespace report;
    // One buffer serves the two names and the two port lists in turn. It is
    // sized for the longest 512-port list; a name keeps its 256-byte bound.
    char text[compact_list_capacity];
    static_assert(sizeof text >= name_capacity);

    std::printf("UUID              : %d\n", int{read(rep, uuid)});
    const std::uint16_t id = read(rep, dev_id);
    std::printf("Device Id         : %d\n", int{id});
    std::printf("Device Name       : %s\n", device_name(id, text, name_capacity));
    std::printf("Device Inst       : %d\n", int{read(rep, dev_inst)});
    std::printf("Exception Type    : %s\n", exception_type_text(read(rep, exception_type)));
    std::printf("Error Type        : %s\n", error_type_text(read(rep, error_type)));
    std::printf("Dev Error Code    : %d\n", int{read(rep, dev_err_code)});

    const std::uint32_t code = read(rep, syserr_code);
    std::printf("Syserr Code       : %#x\n", static_cast<unsigned>(code));
    std::printf("Syserr String     : %s\n", text_or_empty(syserr2str(code)));

    const std::uint8_t layer = read(rep, phy_port_layer);
    std::printf("PhyPortLayer      : %s\n", phy_layer_name(layer, text, name_capacity));
    write_512_port_list(rep, port_bit_map, text);
    std::printf("Port(s) Affected  : %s\n", text);
    write_port_range_list(read(rep, inband_port_bit_map), text);
    std::printf("Inband port(s)    : %s\n", text);

    // The precision bounds the read to the field when it holds no NUL.
    std::printf("Error Description : %.*s\n", static_cast<int>(description.size),
                text_at(rep, description));
    std::printf("Time              : %s, %ld usec\n", calendar_text(read(rep, time_sec)),
                long{read(rep, time_usec)});
}

} // namespace exlog

extern "C" void display_one_exception_report(const void *report) noexcept
{
    exlog::render_report(static_cast<const unsigned char *>(report));
}
