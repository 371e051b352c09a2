/* The show command from C on the installed stand-in platform: the logger
 * service started with one slot in use, the command run, the service
 * stopped; then the command finds no logger. */
#include <stdio.h>
#include <string.h>

#include <exceptionlog.h>
#include <exceptionlog_standin.h>

int main(void)
{
    unsigned char slot[EXCEPTIONLOG_STANDIN_SLOT_SIZE];
    memset(slot, 0, sizeof slot);
    slot[5] = 16;  /* dev_id 16 */
    slot[160] = 1; /* in use */
    if (exceptionlog_standin_start_logger(slot, sizeof slot) != 0) {
        fputs("the logger service did not start\n", stderr);
        return 2;
    }
    const int32_t shown = exceptionlog_cli();
    if (exceptionlog_standin_stop_logger() != 0) {
        fputs("the logger service did not stop\n", stderr);
        return 2;
    }
    fflush(stdout);
    const int32_t without_logger = exceptionlog_cli();
    return shown == 0 && without_logger == 1 ? 0 : 1;
}
