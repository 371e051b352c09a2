// Every expected text of the suite is in UTC.
#include <cstdlib>
#include <ctime>

#include <gmock/gmock.h>

int main(int argc, char **argv)
{
    setenv("TZ", "UTC", 1);
    tzset();
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
