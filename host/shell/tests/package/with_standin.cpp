// The plug-in on the installed stand-in platform: one slot in use.
#include <vector>

#include "exception_logger.h"
#include "exceptionlog.h"
#include "message_transport.h"

int main()
{
    std::vector<unsigned char> slots(exlog::standin::slot_size, 0);
    slots[5] = 16; // dev_id 16
    slots[160] = 1;
    exlog::standin::ExceptionLogger logger(exlog::standin::transport(), slots);
    return exceptionlog_cli();
}
