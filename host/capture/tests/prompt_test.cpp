// The device that a console's prompt names, and the lines that name none.
#include "capture/prompt.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

// The texts are owned strings rather than views because some rows are built from temporaries, such
// as std::string(64, 'n') + "#", which are gone before the tests run.
struct PromptRow {
    const char *name;
    std::string line;
    std::optional<std::string> device;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PromptRow; a failure then prints the row's name instead of its raw bytes.
void PrintTo(const PromptRow &row, std::ostream *os)
{
    *os << row.name;
}

class Prompt : public testing::TestWithParam<PromptRow> {};

TEST_P(Prompt, NamesItsDeviceOrNone)
{
    const std::optional<std::string_view> device = exlog::codec::prompt_device(GetParam().line);
    // The view is copied into a string so that both sides have one type; a row that expects none
    // passes only when no device is returned.
    EXPECT_EQ(device ? std::optional<std::string>(*device) : std::nullopt, GetParam().device);
}

// Rows come in near pairs that pin a boundary: 64 characters name a device and 65 name none,
// "switch# show" does and "switch#show" does not. The row names become test names, so they must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, Prompt,
    testing::Values(PromptRow{"enable_mode_with_a_command", "switch# show exception-log", "switch"},
                    PromptRow{"enable_mode_alone", "switch#", "switch"},
                    PromptRow{"user_mode", "edge-1>", "edge-1"},
                    PromptRow{"config_mode", "core-2(config)#", "core-2"},
                    PromptRow{"interface_mode_with_a_command", "core-2(config-if)# end", "core-2"},
                    PromptRow{"dots_and_underscores", "router.lab_1# show clock", "router.lab_1"},
                    PromptRow{"a_name_of_64", std::string(64, 'n') + "#", std::string(64, 'n')},
                    PromptRow{"a_name_past_64", std::string(65, 'n') + "#", std::nullopt},
                    PromptRow{"a_shell_prompt", "[admin@jump ~]$ ssh edge-3", std::nullopt},
                    PromptRow{"a_label_line", "Device Name       : edge-1", std::nullopt},
                    PromptRow{"text_glued_to_the_mark", "switch#show", std::nullopt},
                    PromptRow{"a_comparison_in_text", "queue>3 dropped", std::nullopt},
                    PromptRow{"a_name_starting_with_a_dash", "-x# y", std::nullopt},
                    PromptRow{"a_mode_not_closed", "core-2(config# end", std::nullopt},
                    PromptRow{"indented", " switch# ", std::nullopt},
                    PromptRow{"empty", "", std::nullopt}),
    [](const testing::TestParamInfo<PromptRow> &info) { return std::string(info.param.name); });

} // namespace
