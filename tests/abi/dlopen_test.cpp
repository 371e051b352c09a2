// The plug-in loaded as the shell loads it: dlopen with every reference
// bound at once, the entry points found by name. This executable is not
// linked against the plug-in; it only provides the platform functions.
#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <string>

#include <gmock/gmock.h>

#include "exceptionlog.h"
#include "fake_platform.h"
#include "stdout_capture.h"

namespace {

using exlog::test::capture_stdout;
using exlog::test::fake;

// Tests of one suite share a single load of the library. Each suite built on this fixture opens it
// before its first test and closes it after its last.
class LoadedPlugin : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // RTLD_NOW makes the load itself fail if the process lacks a function that the plug-in
        // refers to; lazy binding would put that off until the function is first called.
        handle_ = dlopen(EXCEPTIONLOG_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        // The text is copied at once, because a later dl call may replace what dlerror returned.
        if (handle_ == nullptr)
            load_error_ = dlerror();
    }

    static void TearDownTestSuite()
    {
        if (handle_ != nullptr)
            dlclose(handle_);
        handle_ = nullptr;
    }

    void SetUp() override
    {
        // A fatal failure here skips the test body, so the tests can use handle_ without checking
        // it.
        ASSERT_NE(handle_, nullptr) << "dlopen(" << EXCEPTIONLOG_LIBRARY << ", RTLD_NOW): " << load_error_;
        exlog::test::reset_fake();
    }

    // The entry point of that name, with the type that the header declares.
    template <class Function> static Function *entry(const char *name)
    {
        void *address = dlsym(handle_, name);
        // Copying the bytes avoids a direct cast from an object pointer to a function pointer. A
        // name that is not found comes back null, which the callers assert on.
        Function *function = nullptr;
        if (address != nullptr)
            std::memcpy(&function, &address, sizeof function);
        return function;
    }

    static void *handle_;
    static std::string load_error_;
};

void *LoadedPlugin::handle_ = nullptr;
std::string LoadedPlugin::load_error_;

class ExportedName : public LoadedPlugin, public testing::WithParamInterface<const char *> {};

TEST_P(ExportedName, IsDefinedByThePlugin)
{
    void *address = dlsym(handle_, GetParam());
    ASSERT_NE(address, nullptr) << dlerror();
    // dlsym also searches the libraries that the plug-in depends on, so an address alone does not
    // prove who defines the name; dladdr tells which file holds it.
    Dl_info info{};
    ASSERT_NE(dladdr(address, &info), 0);
    EXPECT_THAT(info.dli_fname, testing::EndsWith("/libexceptionlog.so"));
    EXPECT_STREQ(info.dli_sname, GetParam());
}

INSTANTIATE_TEST_SUITE_P(EntryPoints, ExportedName,
                         testing::Values("exceptionlog_cli", "exceptionlog_display",
                                         "get_port_num_string_from_bit_map", "display_one_exception_log",
                                         "display_one_exception_report", "exceptionlog_display_func"),
                         [](const auto &info) { return std::string(info.param); });

// The plug-in's own C++ functions stay hidden, and it defines none of the
// platform functions: those must come from the process.
class HiddenName : public LoadedPlugin, public testing::WithParamInterface<const char *> {};

TEST_P(HiddenName, IsNotFound)
{
    // A lookup through handle_ covers the plug-in and its dependencies but not the executable, so
    // the platform functions that this process provides do not turn up here.
    EXPECT_EQ(dlsym(handle_, GetParam()), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Internals, HiddenName,
                         testing::Values("_ZN5exlog17render_log_recordEPKh", // exlog::render_log_record
                                         "_ZN5exlog13render_reportEPKh",     // exlog::render_report
                                         "_ZN5exlog13calendar_textEi",       // exlog::calendar_text
                                         "mts_bind", "mts_recv", "lc_get_dev_name", "syserr2str",
                                         "deverrcode_to_str"));

TEST_F(LoadedPlugin, ItsPlatformCallsReachTheLoadingProcess)
{
    auto *display = entry<decltype(exceptionlog_display)>("exceptionlog_display");
    ASSERT_NE(display, nullptr);
    // With the bind failing, the call list must end at the error query: no send, receive or unbind
    // may follow.
    fake().bind_result = -1;
    fake().errnos = {7};
    std::int32_t result = -1;
    const std::string out = capture_stdout([&] { result = display(); });
    EXPECT_EQ(out, "Failed to get mts queue handle for Exp logger CLI: 7\n");
    EXPECT_EQ(result, 1);
    EXPECT_THAT(fake().calls, testing::ElementsAre("mts_bind(2, -1, Exp logger CLI)", "mts_errno_get(-1)"));
}

TEST_F(LoadedPlugin, EntryPointsWorkThroughTheirAddresses)
{
    auto *port_list = entry<decltype(get_port_num_string_from_bit_map)>("get_port_num_string_from_bit_map");
    ASSERT_NE(port_list, nullptr);
    char text[144];
    // Bits 0, 2 and 63 stand for ports 1, 3 and 64. The returned length, 8, leaves out the
    // terminating NUL.
    EXPECT_EQ(port_list(0x8000000000000005, text), 8);
    EXPECT_STREQ(text, "1, 3, 64");

    auto *display_func = entry<decltype(exceptionlog_display_func)>("exceptionlog_display_func");
    ASSERT_NE(display_func, nullptr);
    const entry_stamp_t stamp{0, 0};
    std::int32_t result = 0;
    capture_stdout([&] { result = display_func(1027, &stamp, nullptr); });
    EXPECT_EQ(result, -22);
}

} // namespace
