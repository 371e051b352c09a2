// Descriptors closed on a thread of their own: the last close of a large
// temporary file frees its pages, which would hold up the parent's copying
// of the next one (parallel_inputs.h). The thread is started once the
// workers are forked, and ends when every descriptor given is closed.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace exlog::view {

class BackgroundClose {
public:
    BackgroundClose();
    ~BackgroundClose();
    BackgroundClose(const BackgroundClose &) = delete;
    BackgroundClose &operator=(const BackgroundClose &) = delete;

    void close(int fd);

private:
    void run();

    std::mutex mutex_;
    std::condition_variable given_;
    std::vector<int> fds_;
    bool ending_ = false;
    std::thread thread_; // none where it could not be started
};

} // namespace exlog::view
