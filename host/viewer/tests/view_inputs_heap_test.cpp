// The viewer's reading of JSON Lines of the common shape, and of a console
// capture, from the file through the selection to the sink: the heap that
// it takes does not grow with the entries, each read over the storage of
// the one before and passed on by reference. The heap is counted by heap_calls.cpp, which replaces
// the allocator of this executable.
#include <cstdio>
#include <fstream>
#include <iomanip>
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
void write_lines(std::ofstream &out, std::size_t entries)
{
    for (std::size_t i = 0; i < entries; ++i)
        out << R"({"data_type":"log","stamp":{"sec":)" << 1748736000 + i << R"(,"usec":0},"record":{"dev_id":)"
            << i % 65536 << R"(,"port_bit_map":[8,9],"description":"Port flapping\n","time_sec":1748736000}})" << '\n';
}

// The same records as the viewer's listing shows them, amid prompts.
void write_capture(std::ofstream &out, std::size_t entries)
{
    out << "Time zone: UTC\n\n";
    for (std::size_t i = 0; i < entries; ++i)
        out << "edge-1# show exception-log\n"
            << "Exception Log Record :  Sun Jun  1 00:00:0" << i % 10 << " 2025 (" << std::setw(6) << i % 1000 + 1
            << " us)\n\n"
            << "Device Id         : " << i % 65536 << "\n"
            << "Device Name       : Line card CPU\n"
            << "Device Error Code : 10123(H)\n"
            << "Device Error Type : Parity error\n"
            << "Device Error Name : Lookup table parity error\n"
            << "Device Instance   : 0\n"
            << "Sys Error         : Device not responding\n"
            << "Errtype           : CATASTROPHIC\n"
            << "PhyPortLayer      : Front-panel Ethernet\n"
            << "Port(s) Affected  : 8-9, 64\n"
            << "Error Description : Port " << i % 64 << " flapping:\n" << i << " transitions in 10 s\n"
            << "DSAP              : -1\n"
            << "UUID              : " << i << "\n"
            << "Time              : Sun Jun  1 00:00:00 2025\n"
            << "                    (" << i << " usecs " << std::hex << std::uppercase << i << std::dec
            << "(H) jiffies) \n \n";
}

struct Input {
    const char *name;
    const char *suffix;
    void (*write)(std::ofstream &, std::size_t);
};

class ViewInputsHeap : public testing::TestWithParam<Input> {};

heap::HeapCalls heap_of_reading(const Input &input, std::size_t entries)
{
    const std::string path = testing::TempDir() + "view_inputs_heap_" + std::to_string(entries) + input.suffix;
    {
        std::ofstream out(path);
        input.write(out, entries);
    }
    ViewOptions options;
    options.files = {path};
    options.jobs = 1;
    CountingSink sink;
    std::size_t messages = 0;
    Report report([&](const std::string &) { ++messages; });
    const heap::HeapCalls calls = heap::heap_calls_during([&] { view_inputs(options, sink, report); });
    EXPECT_EQ(sink.taken, entries);
    EXPECT_EQ(messages, 0U);
    std::remove(path.c_str());
    return calls;
}

TEST_P(ViewInputsHeap, TakesNoMoreHeapForMoreEntries)
{
    heap_of_reading(GetParam(), 10); // what is set up once, the time zone's rules among it
    const heap::HeapCalls few = heap_of_reading(GetParam(), 1000);
    const heap::HeapCalls many = heap_of_reading(GetParam(), 20000);
    EXPECT_EQ(many.total(), few.total()) << "1000 entries: " << few.describe() << "; 20000: " << many.describe();
}

INSTANTIATE_TEST_SUITE_P(Inputs, ViewInputsHeap,
                         testing::Values(Input{"json_lines", ".jsonl", write_lines},
                                         Input{"capture", ".txt", write_capture}),
                         [](const testing::TestParamInfo<Input> &info) { return std::string(info.param.name); });

} // namespace
} // namespace exlog::view
