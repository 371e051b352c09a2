// The C entry points that start and stop the stand-in's exception logger
// service on the transport that the platform functions reach.
#include "exceptionlog_standin.h"

#include <cerrno>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "exception_logger.h"

namespace {

using exlog::standin::ExceptionLogger;
using exlog::standin::transport;

static_assert(EXCEPTIONLOG_STANDIN_SLOT_SIZE == exlog::standin::slot_size);

struct StartedLogger {
    std::mutex mutex;
    std::optional<ExceptionLogger> logger;
};

// Made after the transport, so that at exit a service still running is
// stopped before the transport goes.
StartedLogger &started()
{
    transport();
    static StartedLogger instance;
    return instance;
}

} // namespace

extern "C" {

int32_t exceptionlog_standin_start_logger(const void *slots, size_t size) noexcept
{
    if (size % exlog::standin::slot_size != 0 || (slots == nullptr && size != 0))
        return -EINVAL;
    StartedLogger &s = started();
    const std::lock_guard lock(s.mutex);
    if (s.logger)
        return -EADDRINUSE;
    try {
        const auto *bytes = static_cast<const unsigned char *>(slots);
        s.logger.emplace(transport(), std::vector<unsigned char>(bytes, bytes + size));
        return 0;
    } catch (const std::bad_alloc &) {
        return -ENOMEM;
    } catch (const std::system_error &) {
        return -EAGAIN; // the service's thread
    } catch (const std::runtime_error &) {
        return -EADDRINUSE; // a logger of the program's own holds the address
    } catch (...) {
        return -EINVAL;
    }
}

int32_t exceptionlog_standin_stop_logger(void) noexcept
{
    StartedLogger &s = started();
    const std::lock_guard lock(s.mutex);
    if (!s.logger)
        return -ESRCH;
    s.logger.reset();
    return 0;
}

} // extern "C"
