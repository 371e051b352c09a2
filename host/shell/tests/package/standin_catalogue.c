/* The catalogue of the installed stand-in from C: the sample that the
 * install put beside it, then a file that is not there, which changes
 * nothing. */
#include <stdio.h>

#include <exceptionlog/platform/linecard.h>
#include <exceptionlog_standin.h>

int main(void)
{
    char message[256];
    char name[80];
    const int32_t sample = exceptionlog_standin_load_catalogue(NULL, message, sizeof message);
    if (sample != 0) {
        fprintf(stderr, "the sample did not load (%d): %s\n", (int)sample, message);
        return 1;
    }
    lc_get_dev_name(16, name);
    printf("catalogue %s: device 16 is %s\n", exceptionlog_standin_catalogue_name(), name);
    const int32_t missing = exceptionlog_standin_load_catalogue("no-such-catalogue.json", message, sizeof message);
    printf("%d: %s\n", (int)missing, message);
    printf("still %s\n", exceptionlog_standin_catalogue_name());
    return 0;
}
