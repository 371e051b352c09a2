/*
 * C code of the device software that uses the plug-in through its public
 * header, the way the command shell and the viewer of stored entries do.
 * Compiled as C11; the tests call it from C++.
 */
#ifndef ABI_DEVICE_SOFTWARE_H
#define ABI_DEVICE_SOFTWARE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The port range list of a map, as a caller keeps it. */
struct device_port_list {
    int32_t length;
    char text[144];
};

/* The show command as the shell runs it, and the display call behind it. */
int32_t device_shell_show_exception_log(void);
int32_t device_display_exception_log(void);

struct device_port_list device_port_list_of(uint64_t map);

void device_show_log_record(const void *record);
void device_show_report(const void *report);

/* Has the viewer show one stored entry with the stamp sec.usec. */
int32_t device_view_entry(int32_t data_type, int32_t sec, int32_t usec, const void *data);
/* The same without a stamp. */
int32_t device_view_entry_unstamped(int32_t data_type, const void *data);

#ifdef __cplusplus
}
#endif

#endif /* ABI_DEVICE_SOFTWARE_H */
