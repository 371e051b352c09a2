// What the shell stand-in does when memory runs out: a log file that cannot
// be read for it is named, and a logger that cannot copy its log for an
// answer says so and leaves the request unanswered. The executable replaces
// operator new with one that refuses any allocation above a bound while a
// test asks it to.
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <new>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "standin/exception_logger.h"
#include "shell/log_files.h"
#include "standin/message_transport.h"

namespace {

std::atomic<std::size_t> largest_allocation{std::numeric_limits<std::size_t>::max()};

} // namespace

// The other forms of operator new and every operator delete of the C++
// library come down to these two and free().
void *operator new(std::size_t size)
{
    if (size > largest_allocation.load())
        throw std::bad_alloc();
    if (void *p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void *operator new[](std::size_t size)
{
    return ::operator new(size);
}

namespace exlog {
namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;

constexpr std::size_t file_bytes = 330 * 3000; // about 1 MB

// Allocations above 64 KiB fail while it lives.
class ScarceMemory {
public:
    ScarceMemory() { largest_allocation = 64 << 10; }
    ~ScarceMemory() { largest_allocation = std::numeric_limits<std::size_t>::max(); }
    ScarceMemory(const ScarceMemory &) = delete;
    ScarceMemory &operator=(const ScarceMemory &) = delete;
};

std::string file_of(const std::string &name, const std::string &content)
{
    const std::string path = testing::TempDir() + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

TEST(OutOfMemory, WhileALogFileIsReadNamesTheFile)
{
    std::string json = "[";
    while (json.size() < file_bytes)
        json += R"({"in_use": 0},)";
    json += "{}]";
    const std::string paths[] = {file_of("scarce.raw", std::string(file_bytes, '\0')),
                                 file_of("scarce.json", json)};
    for (const std::string &path : paths) {
        try {
            const ScarceMemory scarce;
            if (path.ends_with(".raw"))
                shell::slots_from_raw_file(path);
            else
                shell::slots_from_json_file(path);
            ADD_FAILURE() << path << " read";
        } catch (const shell::InputError &e) {
            EXPECT_EQ(e.what(), path + ": out of memory while reading it");
        }
        std::filesystem::remove(path);
    }
}

TEST(OutOfMemory, ForTheLoggersAnswerLeavesTheRequestUnanswered)
{
    standin::Transport t{[](const std::string &) {}};
    t.set_receive_bound(20ms);
    standin::ExceptionLogger logger(t, std::vector<unsigned char>(file_bytes));
    std::uint32_t descriptor[6] = {1, 0, 0x400, 0, 0, 0xF};
    std::uint32_t options[10] = {1, 0, 3};
    const std::int32_t qh = t.bind(2, -1, descriptor, "Exp logger CLI");
    mts_msg_t msg{};
    testing::internal::CaptureStderr();
    {
        const ScarceMemory scarce;
        ASSERT_EQ(t.send(qh, bytes_of(standin::logger_address), 7008, 0, 0, 0, 0, 0), 0);
        EXPECT_EQ(t.recv(qh, &msg, options), -1);
    }
    EXPECT_EQ(t.errno_of(qh), standin::mts_errno::timed_out);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "stand-in exception logger: out of memory for an answer of 3000 slots; the request is not answered\n");
    t.unbind(qh, 0);
}

} // namespace
} // namespace exlog
