// A plug-in whose show command returns a result that an exit status cannot
// hold: cut to its low 8 bits, 256 would read as success.
#include <cstdint>

extern "C" __attribute__((visibility("default"))) std::int32_t exceptionlog_cli()
{
    return 256;
}
