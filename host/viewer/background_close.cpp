#include "viewer/background_close.h"

#include <unistd.h>

namespace exlog::view {

BackgroundClose::BackgroundClose() : thread_([this] { run(); }) {}

BackgroundClose::~BackgroundClose()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
    }
    given_.notify_one();
    thread_.join();
}

void BackgroundClose::close(int fd)
{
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
