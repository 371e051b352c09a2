/*
 * Exception-log plug-in: the functions it exports.
 *
 * The device's command shell calls exceptionlog_cli for the show command; a
 * viewer of stored log entries calls exceptionlog_display_func for one entry.
 * Everything prints on standard output. Records are big-endian byte arrays:
 * an exception log record is 330 bytes (bytes 0 to 169 are read), an
 * exception report is read from bytes 0 to 231.
 */
#ifndef EXCEPTIONLOG_H
#define EXCEPTIONLOG_H

#include <stdint.h>

/* The version of the plug-in that this header declares; the project's
 * version in CMake, which a test holds these to. */
#define EXCEPTIONLOG_VERSION_MAJOR 1
#define EXCEPTIONLOG_VERSION_MINOR 0
#define EXCEPTIONLOG_VERSION_PATCH 0
#define EXCEPTIONLOG_VERSION "1.0.0"

#if defined(__GNUC__)
#define EXCEPTIONLOG_API __attribute__((visibility("default")))
#else
#define EXCEPTIONLOG_API
#endif

/* No exception leaves the plug-in. */
#ifdef __cplusplus
#define EXCEPTIONLOG_NOEXCEPT noexcept
#else
#define EXCEPTIONLOG_NOEXCEPT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Time stamp of a stored entry, in the processor's own byte order. */
typedef struct entry_stamp {
    int32_t sec;  /* seconds since 1970-01-01 00:00:00 UTC */
    int32_t usec; /* microseconds; shown only when not 0 */
} entry_stamp_t;

/* Stored-entry data types. */
#define EXCEPTIONLOG_DATA_TYPE_LOG_RECORD 1027
#define EXCEPTIONLOG_DATA_TYPE_REPORT 1028

/* Show command: the shell's entry point. Returns what exceptionlog_display
 * returns. */
EXCEPTIONLOG_API int32_t exceptionlog_cli(void) EXCEPTIONLOG_NOEXCEPT;

/* Asks the exception logger service for its log and prints every in-use
 * record. Returns 0 once an answer was walked, 1 when the exchange failed. */
EXCEPTIONLOG_API int32_t exceptionlog_display(void) EXCEPTIONLOG_NOEXCEPT;

/* Writes the port range list of a 64-bit map (bit 0 is port 1), such as
 * "1, 3-4, 64", into buf, which must hold at least 144 bytes. Returns the
 * length of the text. */
EXCEPTIONLOG_API int32_t get_port_num_string_from_bit_map(uint64_t map, char *buf) EXCEPTIONLOG_NOEXCEPT;

/* Prints one exception log record (at least 170 readable bytes). */
EXCEPTIONLOG_API void display_one_exception_log(const void *record) EXCEPTIONLOG_NOEXCEPT;

/* Prints one exception report (at least 232 readable bytes). */
EXCEPTIONLOG_API void display_one_exception_report(const void *report) EXCEPTIONLOG_NOEXCEPT;

/* Prints a stored entry under its time stamp header. Returns 0, or -22 for
 * a null stamp, a null entry or an unknown data type. */
EXCEPTIONLOG_API int32_t exceptionlog_display_func(int32_t data_type, const entry_stamp_t *stamp,
                                                   const void *data) EXCEPTIONLOG_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* EXCEPTIONLOG_H */
