// The viewer's JSON source over JSON Lines of the common shape: once the
// first entries are read into an entry, the next ones take no heap at all,
// each written over the storage of the one before. The heap is counted by
// heap_calls.cpp, which replaces the allocator of this executable.
#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "heap_calls.h"
#include "viewer/json_source.h"

namespace exlog::view {
namespace {

// JSON Lines of `entries` log records, made a line at a time as they are
// read, into a buffer of its own: the source takes no heap either.
class GeneratedLines final : public codec::ByteSource {
public:
    explicit GeneratedLines(std::size_t entries) : entries_(entries) {}

    std::size_t read(char *into, std::size_t size) override
    {
        std::size_t n = 0;
        while (n < size) {
            if (at_ == length_) {
                if (made_ == entries_)
                    break;
                make_line(made_++);
                at_ = 0;
            }
            const std::size_t part = std::min(size - n, length_ - at_);
            std::copy_n(line_.data() + at_, part, into + n);
            at_ += part;
            n += part;
        }
        return n;
    }

private:
    void make_line(std::size_t i)
    {
        const auto k = static_cast<unsigned long>(i);
        const int written = std::snprintf(
            line_.data(), line_.size(),
            R"({"data_type":"log","stamp":{"sec":%lu,"usec":%lu},"record":{"syserr_code":"0x40030001",)"
            R"("dev_id":%lu,"errtype":1,"port_bit_map":[8,%lu,64],"dsap":-1,"uuid":%lu,)"
            R"("description":"Port flapping: %lu transitions\n","time_sec":1748736000,"in_use":1}})"
            "\n",
            1748736000UL + k, k % 1000000, k % 65536, 9 + k % 55, k, k);
        length_ = static_cast<std::size_t>(std::max(written, 0));
    }

    std::size_t entries_;
    std::size_t made_ = 0;
    std::array<char, 512> line_{};
    std::size_t length_ = 0;
    std::size_t at_ = 0;
};

TEST(JsonSourceHeap, TakesNoHeapForEntriesOfTheCommonShapeOnceGoing)
{
    constexpr std::size_t entries = 20000;
    GeneratedLines source(entries);
    std::size_t messages = 0;
    Report report([&](const std::string &) { ++messages; });
    const std::unique_ptr<EntrySource> reader = json_source(source, "in.json", report);
    Entry entry;
    std::size_t count = 0;
    for (; count < 1000 && reader->next(entry); ++count) {
    }
    ASSERT_EQ(count, 1000U);
    const heap::HeapCalls rest = heap::heap_calls_during([&] {
        while (reader->next(entry))
            ++count;
    });
    EXPECT_EQ(count, entries);
    EXPECT_EQ(messages, 0U);
    EXPECT_EQ(entry.place, "in.json, entry " + std::to_string(entries));
    EXPECT_EQ(entry.size, 330U);
    EXPECT_EQ(rest.total(), 0U) << rest.describe();
}

} // namespace
} // namespace exlog::view
