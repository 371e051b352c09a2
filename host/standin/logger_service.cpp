// The C entry points of the stand-in: its catalogue, and the exception
// logger service on the transport that the platform functions reach.
#include "standin/exceptionlog_standin.h"

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "standin/catalogue.h"
#include "standin/exception_logger.h"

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

void put_message(char *message, size_t size, const char *text)
{
    if (message != nullptr && size > 0)
        std::snprintf(message, size, "%s", text);
}

// Reads and uses a catalogue; the caller holds the started logger's mutex.
int32_t load_catalogue(const char *path, char *message, size_t size) noexcept
{
    try {
        const std::string file = path != nullptr ? std::string(path) : exlog::standin::shipped_catalogue_path();
        exlog::standin::use_catalogue(exlog::standin::read_catalogue(file));
        put_message(message, size, "");
        return 0;
    } catch (const exlog::standin::CatalogueError &e) {
        put_message(message, size, e.what());
        return -e.code;
    } catch (const std::bad_alloc &) {
        put_message(message, size, "out of memory");
        return -ENOMEM;
    } catch (...) {
        put_message(message, size, "the catalogue cannot be read");
        return -EINVAL;
    }
}

} // namespace

extern "C" {

int32_t exceptionlog_standin_load_catalogue(const char *path, char *message, size_t size) noexcept
{
    try {
        StartedLogger &s = started();
        const std::lock_guard lock(s.mutex);
        if (s.logger) {
            put_message(message, size, "a logger service runs: a catalogue is loaded before it starts");
            return -EBUSY;
        }
        return load_catalogue(path, message, size);
    } catch (...) { // the mutex
        put_message(message, size, "the catalogue cannot be loaded now");
        return -EAGAIN;
    }
}

const char *exceptionlog_standin_catalogue_name(void) noexcept
{
    const exlog::standin::Catalogue *catalogue = exlog::standin::catalogue_in_use();
    return catalogue != nullptr ? catalogue->name.c_str() : nullptr;
}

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
    } catch (const exlog::standin::CatalogueError &e) { // the sample's
        return -e.code;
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
