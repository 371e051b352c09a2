// --tail with the inputs read side by side (parallel_inputs.h): the last N
// of the entries that the tail may hold, in listing order, each as a range
// of a worker's output with the events in it (work_events.h), or as an
// entry that the parent read itself. Each range keeps its file open until
// it is dropped, so the files of at most N items stay open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <variant>
#include <vector>

#include <unistd.h>

#include "viewer/background_close.h"
#include "viewer/entry.h"
#include "viewer/work_events.h"

namespace exlog::view {

// A descriptor, closed with the last of its holders, on the thread of
// `closing` where one is given.
class OpenFile {
public:
    OpenFile(int fd, BackgroundClose *closing) : fd_(fd), closing_(closing) {}
    ~OpenFile()
    {
        if (closing_ != nullptr)
            closing_->close(fd_);
        else
            ::close(fd_);
    }
    OpenFile(const OpenFile &) = delete;
    OpenFile &operator=(const OpenFile &) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
    BackgroundClose *closing_;
};

struct HeldRange {
    std::shared_ptr<OpenFile> file;
    std::uint64_t from = 0;
    std::uint64_t to = 0;
    std::vector<WorkEvent> events; // at offsets from `from` to `to`
    bool captured = false;
};

class HeldTail {
public:
    explicit HeldTail(std::size_t size) : size_(size) {}

    template <class Item> void hold(Item item)
    {
        if (size_ == 0)
            return;
        if (held_.size() == size_)
            held_.pop_front();
        held_.emplace_back(std::move(item));
    }

    // Gives each held item to on_range or on_entry, in their order.
    template <class OnRange, class OnEntry> void finish(OnRange &&on_range, OnEntry &&on_entry)
    {
        for (; !held_.empty(); held_.pop_front()) {
            if (auto *range = std::get_if<HeldRange>(&held_.front()))
                on_range(*range);
            else
                on_entry(std::get<Entry>(held_.front()));
        }
    }

private:
    std::size_t size_;
    std::deque<std::variant<HeldRange, Entry>> held_;
};

} // namespace exlog::view
