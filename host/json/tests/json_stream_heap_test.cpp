// The streaming JSON reader over a long input: what it holds does not grow
// with the number of entries. The input is made as it is read, so that it
// is never whole in memory either; the heap is counted by heap_calls.cpp,
// which replaces the allocator of this executable.
#include <algorithm>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "heap_calls.h"
#include "json/json_stream.h"

namespace exlog::codec {
namespace {

using nlohmann::json;

// JSON Lines of `entries` log records, made a line at a time as they are read.
class GeneratedLines final : public ByteSource {
public:
    explicit GeneratedLines(std::size_t entries) : entries_(entries) {}

    std::size_t read(char *into, std::size_t size) override
    {
        std::size_t n = 0;
        while (n < size) {
            if (at_ == line_.size()) {
                if (made_ == entries_)
                    break;
                line_ = line(made_++);
                at_ = 0;
            }
            const std::size_t part = std::min(size - n, line_.size() - at_);
            line_.copy(into + n, part, at_);
            at_ += part;
            n += part;
        }
        return n;
    }

    static std::string line(std::size_t i)
    {
        const std::string n = std::to_string(i);
        return "{\"dev_id\": " + std::to_string(i % 65536) + ", \"errtype\": 3, \"description\": \"port " + n +
               " down\", \"port_bit_map\": [8, 9, 12], \"jiffies\": 1.5e3, \"time_sec\": 1700000000}\n";
    }

private:
    std::size_t entries_;
    std::size_t made_ = 0;
    std::string line_;
    std::size_t at_ = 0;
};

TEST(JsonStreamHeap, HoldsNoMoreForTwoHundredThousandEntriesThanForAThousand)
{
    constexpr std::size_t entries = 200000;
    GeneratedLines source(entries);
    std::optional<JsonStream> stream;
    JsonEntry entry;
    std::size_t count = 0;
    // The reader made, its buffer taken, and its first entries read.
    const heap::HeapCalls first = heap::heap_calls_during([&] {
        stream.emplace(source);
        for (; count < 1000 && stream->next(entry); ++count) {
        }
    });
    ASSERT_EQ(count, 1000U);
    // The rest: each entry takes the place of the one before it.
    const heap::HeapCalls rest = heap::heap_calls_during([&] {
        while (stream->next(entry))
            ++count;
    });
    EXPECT_EQ(count, entries);
    EXPECT_EQ(entry.number(), entries);
    EXPECT_EQ(entry.value()["description"], "port " + std::to_string(entries - 1) + " down");
    EXPECT_EQ(entry.position(json::json_pointer("/jiffies")).line, entries);
    EXPECT_EQ(entry.number_text(json::json_pointer("/jiffies")), "1.5e3");

    EXPECT_GT(first.peak_bytes, 0);
    EXPECT_LT(first.peak_bytes, 256 << 10) << "a buffer and one entry";
    EXPECT_LE(rest.peak_bytes, first.peak_bytes) << "what the reader holds grew with the entries";
}

} // namespace
} // namespace exlog::codec
