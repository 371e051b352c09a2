/*
 * Descriptors given to close() queue up under mutex_, and one thread takes the whole queue at a
 * time and closes it outside the lock. The destructor sets ending_ under that lock, wakes the
 * thread and joins it.
 */
#include "viewer/background_close.h"

#include <system_error>

#include <unistd.h>

namespace exlog::view {

BackgroundClose::BackgroundClose()
{
    // Where no thread can be started (a tight limit of memory), each is
    // closed at once instead.
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error &) {
    }
}

BackgroundClose::~BackgroundClose()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
    }
    given_.notify_one();
    if (thread_.joinable())
        thread_.join();
}

void BackgroundClose::close(int fd)
{
    if (!thread_.joinable()) {
        ::close(fd);
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        fds_.push_back(fd);
    }
    given_.notify_one();
}

void BackgroundClose::run()
{
    std::vector<int> closing;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            given_.wait(lock, [this] { return ending_ || !fds_.empty(); });
            // Tested instead of ending_, so that descriptors still queued when the end is told are
            // closed before the thread returns.
            if (fds_.empty())
                return;
            closing.swap(fds_);
        }
        for (const int fd : closing)
            ::close(fd);
        closing.clear();
    }
}

} // namespace exlog::view
