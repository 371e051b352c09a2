// Every fuzz target prints through the plug-in; the text goes nowhere, so
// that runs are fast, and times are UTC, so that a run never depends on the
// machine's zone.
#include <cstdio>
#include <cstdlib>
#include <ctime>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (std::freopen("/dev/null", "w", stdout) == nullptr)
        std::abort();
    setenv("TZ", "UTC", 1);
    tzset();
    return 0;
}
