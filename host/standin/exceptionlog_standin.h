/*
 * Stand-in of the device's platform: its catalogue of texts and its
 * exception logger service, from C.
 *
 * libexceptionlog_standin.so provides every platform function that the
 * plug-in calls. On the device the exception logger service always runs; in
 * the stand-in it runs only while started, on a thread of its own. Until it
 * is started, the plug-in's request finds nobody at the logger's address,
 * and exceptionlog_cli prints "Failed to send request to Exp logger: 113"
 * and returns 1. The names that it shows (devices, layers, errors, opcodes)
 * come from a catalogue file, one per release of the device software; the
 * sample installed with the stand-in serves when no other is loaded.
 *
 *     unsigned char slot[EXCEPTIONLOG_STANDIN_SLOT_SIZE] = {0};
 *     slot[5] = 16;   // dev_id 16
 *     slot[160] = 1;  // in use
 *     char why[256];
 *     if (exceptionlog_standin_load_catalogue("lc-4.2.json", why, sizeof why) != 0)
 *         fprintf(stderr, "%s\n", why);   // lc-4.2.json:3:5: ...
 *     exceptionlog_standin_start_logger(slot, sizeof slot);
 *     exceptionlog_cli();
 *     exceptionlog_standin_stop_logger();
 *
 * Errors come back as negated errno values.
 */
#ifndef EXCEPTIONLOG_STANDIN_H
#define EXCEPTIONLOG_STANDIN_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define EXCEPTIONLOG_STANDIN_NOEXCEPT noexcept
extern "C" {
#else
#define EXCEPTIONLOG_STANDIN_NOEXCEPT
#endif

/* One slot of the logger: an exception log record of 330 bytes, in the
 * device's big-endian layout; byte 160 is its in-use flag. */
#define EXCEPTIONLOG_STANDIN_SLOT_SIZE 330

/* Reads the catalogue file at `path` (NULL: the sample installed with the
 * stand-in, share/exceptionlog/catalogues/sample.json) and makes it the one
 * whose texts the line-card service, the error catalogues and the
 * transport's opcode names give; a code that it lacks gets an "Unknown ..."
 * text. Returns 0; -EBUSY while a logger service runs (load it before the
 * start); the negated errno value of a file that cannot be opened or read;
 * -EFBIG for one too large; -EINVAL for one that is not a catalogue, or
 * that is a FIFO, a device or a socket (never opened); -EISDIR for a
 * directory; -ENOMEM. Unless `message` is NULL, a message of at most `size`
 * bytes with its NUL is written there: "" on success, else "FILE: what" or
 * "FILE:LINE:COLUMN: what". Texts that an earlier catalogue gave out stay
 * valid. */
int32_t exceptionlog_standin_load_catalogue(const char *path, char *message, size_t size) EXCEPTIONLOG_STANDIN_NOEXCEPT;

/* The name of the catalogue in use ("sample" for the sample), or NULL
 * before one is loaded. Valid for the life of the process. */
const char *exceptionlog_standin_catalogue_name(void) EXCEPTIONLOG_STANDIN_NOEXCEPT;

/* Starts the exception logger service with a copy of `size` bytes of
 * slots, in use or not, which it sends whole in answer to each log
 * request; NULL and 0 give a log without slots. When no catalogue was
 * loaded, the sample is loaded first. Returns 0; -EINVAL when size is not
 * a whole number of slots, or slots is NULL and size is not 0;
 * -EADDRINUSE when a logger service runs already; -ENOMEM or -EAGAIN when
 * the memory or the thread for it cannot be had; the errors of
 * exceptionlog_standin_load_catalogue(NULL, ...) when the sample cannot be
 * loaded. */
int32_t exceptionlog_standin_start_logger(const void *slots, size_t size) EXCEPTIONLOG_STANDIN_NOEXCEPT;

/* Stops the service that exceptionlog_standin_start_logger started: its
 * queue is unbound and its thread has ended when this returns. Returns 0,
 * or -ESRCH when none runs. One still running when the process exits is
 * stopped then. */
int32_t exceptionlog_standin_stop_logger(void) EXCEPTIONLOG_STANDIN_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif
