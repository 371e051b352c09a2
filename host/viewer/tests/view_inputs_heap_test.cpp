// The viewer's reading of JSON Lines of the common shape, from the file
// through the selection to the sink: the heap that it takes does not grow
// with the entries, each read over the storage of the one before and passed
// on by reference. The heap is counted by heap_calls.cpp, which replaces
// the allocator of this executable.
#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "heap_calls.h"
#include "viewer/pipeline.h"

namespace exlog::view {
namespace {

class CountingSink final : public EntrySink {
public:
    void take(const Entry &) override { ++taken; }
    void finish(bool) override {}
    std::size_t taken = 0;
};

// A file of `entries` log records as JSON Lines.
std::string write_lines(std::size_t entries)
{
    const std::string path = testing::TempDir() + "view_inputs_heap_" + std::to_string(entries) + ".jsonl";
    std::ofstream out(path);
    for (std::size_t i = 0; i < entries; ++i)
        out << R"({"data_type":"log","stamp":{"sec":)" << 1748736000 + i << R"(,"usec":0},"record":{"dev_id":)"
            << i % 65536 << R"(,"port_bit_map":[8,9],"description":"Port flapping\n","time_sec":1748736000}})" << '\n';
    return path;
}

heap::HeapCalls heap_of_reading(std::size_t entries)
{
    ViewOptions options;
    options.files = {write_lines(entries)};
    options.jobs = 1;
    CountingSink sink;
    std::size_t messages = 0;
    Report report([&](const std::string &) { ++messages; });
    const heap::HeapCalls calls = heap::heap_calls_during([&] { view_inputs(options, sink, report); });
    EXPECT_EQ(sink.taken, entries);
    EXPECT_EQ(messages, 0U);
    std::remove(options.files[0].c_str());
    return calls;
}

TEST(ViewInputsHeap, TakesNoMoreHeapForMoreEntries)
{
    const heap::HeapCalls few = heap_of_reading(1000);
    const heap::HeapCalls many = heap_of_reading(20000);
    EXPECT_EQ(many.total(), few.total()) << "1000 entries: " << few.describe() << "; 20000: " << many.describe();
}

} // namespace
} // namespace exlog::view
