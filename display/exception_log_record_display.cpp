// display_one_exception_log: fifteen lines per record, one per field.
#include <cstdio>

#include "calendar_time.h"
#include <exceptionlog/platform/error_catalogues.h>
#include "exception_log_record_layout.h"
#include "exceptionlog.h"
#include "line_card_names.h"
#include "port_lists.h"
#include "record_displays.h"
#include "text_copy.h"

namespace exlog {

namespace {

constexpr std::size_t name_buffer_size = 80;
constexpr std::size_t text_buffer_size = 256;
constexpr std::size_t error_type_max = 31;
constexpr std::size_t error_name_max = 127;

} // namespace

// Prints straight to standard output in a fixed order. name and text are reused from line to line,
// so each must be printed before the next call fills it.
void render_log_record(const unsigned char *rec)
{
    using namespace log_record;
    char name[name_buffer_size];
    char text[text_buffer_size];

    const std::uint16_t id = read(rec, dev_id);
    std::printf("Device Id         : %d\n", int{id});
    std::printf("Device Name       : %s\n", device_name(id, name, sizeof name));

    const std::uint32_t code = read(rec, dev_err_code);
    std::printf("Device Error Code : %x(H)\n", static_cast<unsigned>(code));
    // The type comes from bits 8 to 11 alone, the name from the whole code: 0x1A05 has the type
    // index 10.
    copy_text(text, sizeof text, get_err_type_str(error_type_index(code)), error_type_max);
    std::printf("Device Error Type : %s\n", text);
    copy_text(text, sizeof text, deverrcode_to_str(code), error_name_max);
    std::printf("Device Error Name : %s\n", text);

    std::printf("Device Instance   : %d\n", int{read(rec, dev_inst)});
    std::printf("Sys Error         : %s\n", text_or_empty(syserr2str(read(rec, syserr_code))));
    std::printf("Errtype           : %s\n", errtype_text(read(rec, errtype)));

    const std::uint8_t layer = read(rec, phy_port_layer);
    std::printf("PhyPortLayer      : %s\n", phy_layer_name(layer, name, sizeof name));
    // Layers other than 3 give an empty map. On layer 3, bit 0 of the field moves to bit 7, which
    // stands for port 8 in the list.
    write_port_range_list(ports_from_port_bit_map(layer, read(rec, port_bit_map)), text);
    std::printf("Port(s) Affected  : %s\n", text);

    // A description that fills its field has no NUL and is shown whole.
    const std::size_t length =
        copy_text(text, sizeof text, text_at(rec, description), description.size);
    // The format below adds its own newline, so one at the end of the description would leave a
    // blank line.
    drop_final_newline(text, length);
    std::printf("Error Description : %s\n", text);

    std::printf("DSAP              : %d\n", int{read(rec, dsap)});
    std::printf("UUID              : %d\n", int{read(rec, uuid)});
    // ctime's newline ends the time line; the space after it opens the next.
    std::printf("Time              : %s ", calendar_text(read(rec, time_sec)));
    // long{} matches %ld, as the field is 32 bits wide and long may be wider.
    std::printf("                   (%ld usecs %X(H) jiffies) \n ", long{read(rec, time_usec)},
                static_cast<unsigned>(read(rec, jiffies)));
}

} // namespace exlog

// C entry point: record must point to at least the first 170 bytes of a record. With noexcept, an
// exception ends the program instead of passing into a C caller.
extern "C" void display_one_exception_log(const void *record) noexcept
{
    exlog::render_log_record(static_cast<const unsigned char *>(record));
}
