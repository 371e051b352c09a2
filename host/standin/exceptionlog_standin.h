/*
 * Stand-in of the device's platform: starting and stopping its exception
 * logger service from C.
 *
 * libexceptionlog_standin.so provides every platform function that the
 * plug-in calls. On the device the exception logger service always runs; in
 * the stand-in it runs only while started, on a thread of its own. Until it
 * is started, the plug-in's request finds nobody at the logger's address,
 * and exceptionlog_cli prints "Failed to send request to Exp logger: 113"
 * and returns 1.
 *
 *     unsigned char slot[EXCEPTIONLOG_STANDIN_SLOT_SIZE] = {0};
 *     slot[5] = 16;   // dev_id 16
 *     slot[160] = 1;  // in use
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

/* Starts the exception logger service with a copy of `size` bytes of
 * slots, in use or not, which it sends whole in answer to each log
 * request; NULL and 0 give a log without slots. Returns 0; -EINVAL when
 * size is not a whole number of slots, or slots is NULL and size is not 0;
 * -EADDRINUSE when a logger service runs already; -ENOMEM or -EAGAIN when
 * the memory or the thread for it cannot be had. */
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
