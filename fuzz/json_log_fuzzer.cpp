// The shell stand-in's JSON log reader on any file: it gives whole 330-byte
// slots or an InputError that names the file on one short line, and nothing
// else.
#include "exception_log_record_layout.h"
#include "fuzz_platform.h"
#include "log_files.h"
#include "memory_file.h"
#include "reader_message.h"

using namespace exlog;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string &path = fuzz::memory_file_with(data, size);
    try {
        const std::vector<unsigned char> slots = shell::slots_from_json_file(path);
        require(slots.size() % log_record::size == 0, "the slots are not whole records");
    } catch (const shell::InputError &e) {
        require(std::string(e.what()).rfind(path + ":", 0) == 0, "an error that does not name the file");
        require(fuzz::is_one_short_line(e.what()), "an error that is not one short line");
    }
    return 0;
}
