// exceptionlog_display_func: one stored entry under its time stamp header.
#include <cstdio>

#include "calendar_time.h"
#include "exceptionlog.h"
#include "record_displays.h"
#include "text_copy.h"

namespace exlog {

namespace {

constexpr std::int32_t invalid_argument = -22;
constexpr std::size_t calendar_text_size = 26;

// The time of the header line: "<calendar text> [(usec us) ]".
void print_stamp(const entry_stamp_t &stamp)
{
    char when[calendar_text_size];
    // The limit of 25 leaves the last byte of when for the terminator; a null calendar text copies
    // as empty.
    const std::size_t length =
        copy_text(when, sizeof when, calendar_text(stamp.sec), calendar_text_size - 1);
    // The header goes on after the time, so a newline kept here would break it in two.
    drop_final_newline(when, length);
    if (stamp.usec != 0)
        std::printf("%s (%6d us) ", when, int{stamp.usec});
    else
        std::printf("%s ", when);
}

// The header is printed before the arguments are checked, so a rejected call still shows it. When
// both pointers are null, only the stamp is reported.
std::int32_t display_stored_entry(std::int32_t data_type, const entry_stamp_t *stamp, const void *data)
{
    std::printf("\nException Log Record :  ");
    if (stamp != nullptr)
        print_stamp(*stamp);
    std::puts("\n"); // ends the header line and leaves an empty one

    if (stamp == nullptr) {
        std::puts("Null stamp ptr passed to exceptionlog_display_func");
        return invalid_argument;
    }
    if (data == nullptr) {
        std::puts("Null data ptr passed to exceptionlog_display_func");
        return invalid_argument;
    }
    // No size comes with data: the caller must supply a whole record of the kind that data_type
    // names, since the renderers get the bare pointer. An unknown type prints its number and
    // leaves the bytes unread.
    const auto *entry = static_cast<const unsigned char *>(data);
    switch (data_type) {
    case EXCEPTIONLOG_DATA_TYPE_LOG_RECORD:
        render_log_record(entry);
        return 0;
    case EXCEPTIONLOG_DATA_TYPE_REPORT:
        render_report(entry);
        return 0;
    default:
        std::printf("Unknown data type: %d\n", int{data_type});
        return invalid_argument;
    }
}

} // namespace

} // namespace exlog

extern "C" int32_t exceptionlog_display_func(int32_t data_type, const entry_stamp_t *stamp,
                                             const void *data) noexcept
{
    return exlog::display_stored_entry(data_type, stamp, data);
}
