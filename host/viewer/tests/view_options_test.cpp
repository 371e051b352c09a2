// The options of the sinks and of the selection as parse_options reads
// them; their usage errors are rows of viewer cases (CMakeLists.txt).
#include "viewer/view_options.h"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using exlog::view::parse_options;
using exlog::view::ViewOptions;

ViewOptions parsed(std::vector<const char *> args)
{
    args.insert(args.begin(), "exceptionlog-view");
    return parse_options(static_cast<int>(args.size()), args.data());
}

TEST(ViewOptions, NoSelectionAndNoSinkByDefault)
{
    const ViewOptions o = parsed({"x.json"});
    EXPECT_FALSE(o.csv);
    EXPECT_TRUE(o.csv_header);
    EXPECT_FALSE(o.summary);
    EXPECT_FALSE(o.tail);
    EXPECT_FALSE(o.jobs);
    EXPECT_FALSE(o.since);
    EXPECT_FALSE(o.until);
    EXPECT_TRUE(o.dev_ids.empty());
}

TEST(ViewOptions, Csv)
{
    EXPECT_TRUE(parsed({"--csv"}).csv);
    const ViewOptions o = parsed({"--no-header", "--csv", "x.json"});
    EXPECT_TRUE(o.csv);
    EXPECT_FALSE(o.csv_header);
    EXPECT_EQ(o.files, std::vector<std::string>{"x.json"});
}

TEST(ViewOptions, Summary)
{
    EXPECT_TRUE(parsed({"--summary"}).summary);
    const ViewOptions o = parsed({"--summary", "--json"});
    EXPECT_TRUE(o.summary);
    EXPECT_TRUE(o.json);
}

TEST(ViewOptions, Tail)
{
    EXPECT_EQ(parsed({"--tail", "5"}).tail, 5u);
    EXPECT_EQ(parsed({"--tail=0"}).tail, 0u);
    EXPECT_EQ(parsed({"--tail", "0x10"}).tail, 16u);
    EXPECT_EQ(parsed({"--tail", "2147483647"}).tail, 2147483647u);
}

TEST(ViewOptions, Jobs)
{
    EXPECT_EQ(parsed({"--jobs", "8"}).jobs, 8u);
    EXPECT_EQ(parsed({"-j1"}).jobs, 1u);
    EXPECT_EQ(parsed({"-j", "128", "x.json"}).jobs, 128u);
}

TEST(ViewOptions, SinceAndUntilInTheFormsOfStamp)
{
    const ViewOptions o = parsed({"--since", "2025-06-30T23:59:59Z", "--until=2038-01-19T03:14:07Z"});
    EXPECT_EQ(o.since, 1751327999);
    EXPECT_EQ(o.until, 2147483647);
    EXPECT_EQ(parsed({"--since", "-2147483648"}).since, std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(parsed({"--until", "0"}).until, 0);
    // One second is a range of its own.
    const ViewOptions same = parsed({"--since", "7", "--until", "7"});
    EXPECT_EQ(same.since, 7);
    EXPECT_EQ(same.until, 7);
}

TEST(ViewOptions, DevIdGivenAgainAddsADevice)
{
    EXPECT_EQ(parsed({"--dev-id", "32", "--dev-id=0", "--dev-id", "65535", "--dev-id", "32"}).dev_ids,
              (std::vector<std::uint16_t>{32, 0, 65535, 32}));
    EXPECT_EQ(parsed({"--dev-id", "0x20"}).dev_ids, std::vector<std::uint16_t>{32});
}

} // namespace

// The GNU forms of a command line: a short option's value attached or in
// the next argument, short flags bundled, a long option's value after "="
// or in the next argument, and "--" before operands only.
TEST(ViewOptions, DeviceNamesTheInputsAfterIt)
{
    const ViewOptions o = parsed({"a", "--device", "sw-1", "b", "c", "--device=", "d", "--device=sw-2", "e"});
    EXPECT_EQ(o.files, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(o.file_devices, (std::vector<std::string>{"", "sw-1", "sw-1", "", "sw-2"}));
    // Standard input, given no file, takes the last.
    EXPECT_EQ(parsed({"--device", "sw-3"}).file_devices, std::vector<std::string>{"sw-3"});
    EXPECT_THROW(parsed({"--device", "\xff", "a"}), exlog::view::UsageError);
}

TEST(ViewOptions, GnuForms)
{
    EXPECT_EQ(parsed({"-tlog"}).data_type, 1027);
    EXPECT_EQ(parsed({"-t", "log"}).data_type, 1027);
    EXPECT_EQ(parsed({"--type=log"}).data_type, 1027);
    EXPECT_EQ(parsed({"--type", "log"}).data_type, 1027);
    EXPECT_TRUE(parsed({"-tslots"}).slots);
    // Bundled: a flag, then an option that takes the rest as its value, or
    // else the next argument.
    const ViewOptions bundled = parsed({"-htlog", "x.bin"});
    EXPECT_TRUE(bundled.help);
    EXPECT_EQ(bundled.data_type, 1027);
    EXPECT_EQ(bundled.files, std::vector<std::string>{"x.bin"});
    const ViewOptions bundled_apart = parsed({"-ht", "report", "-s5"});
    EXPECT_EQ(bundled_apart.data_type, 1028);
    EXPECT_EQ(bundled_apart.stamp_sec, 5);
    EXPECT_EQ(parsed({"-fhex"}).format, exlog::view::InputFormat::hex);
    // After "--" every argument is a file, "-x" and "--json" too.
    const ViewOptions operands = parsed({"--json", "--", "-x", "--json", "-"});
    EXPECT_EQ(operands.files, (std::vector<std::string>{"-x", "--json", "-"}));
    EXPECT_EQ(parsed({"-"}).files, std::vector<std::string>{"-"});
}
