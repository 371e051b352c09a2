/*
 * The plug-in seen from C: the shell's command and the viewer's callback,
 * with the types of the public header checked at compile time.
 */
#include "device_software.h"

#include <stddef.h>
#include <string.h>

#include "exceptionlog.h"

_Static_assert(sizeof(entry_stamp_t) == 8, "entry_stamp is two 32-bit words");
_Static_assert(offsetof(entry_stamp_t, usec) == 4, "usec follows sec");
_Static_assert(EXCEPTIONLOG_DATA_TYPE_LOG_RECORD == 1027, "data type of a log record");
_Static_assert(EXCEPTIONLOG_DATA_TYPE_REPORT == 1028, "data type of a report");

/* The shell keeps its commands as entry points of this type. */
typedef int32_t (*shell_command_fn)(void);

static const shell_command_fn show_exception_log = exceptionlog_cli;

int32_t device_shell_show_exception_log(void)
{
    return show_exception_log();
}

int32_t device_display_exception_log(void)
{
    return exceptionlog_display();
}

struct device_port_list device_port_list_of(uint64_t map)
{
    int32_t (*port_list)(uint64_t, char *) = get_port_num_string_from_bit_map;
    struct device_port_list list;
    memset(&list, 0x7F, sizeof list);
    list.length = port_list(map, list.text);
    return list;
}

void device_show_log_record(const void *record)
{
    void (*show)(const void *) = display_one_exception_log;
    show(record);
}

void device_show_report(const void *report)
{
    void (*show)(const void *) = display_one_exception_report;
    show(report);
}

/* The viewer hands its callback over as a pointer of this type. */
typedef int32_t (*entry_display_fn)(int32_t, const entry_stamp_t *, const void *);

static const entry_display_fn viewer_callback = exceptionlog_display_func;

int32_t device_view_entry(int32_t data_type, int32_t sec, int32_t usec, const void *data)
{
    entry_stamp_t stamp;
    stamp.sec = sec;
    stamp.usec = usec;
    return viewer_callback(data_type, &stamp, data);
}

int32_t device_view_entry_unstamped(int32_t data_type, const void *data)
{
    return viewer_callback(data_type, NULL, data);
}
