// The shell stand-in's JSON log reader on any file: it gives whole 330-byte
// slots or an InputError that names the file, and nothing else; each slot
// that the show command would hide is named in the file.
#include "exception_log_record_layout.h"
#include "fuzz_platform.h"
#include "shell/log_files.h"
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
        for (const std::string &note : shell::slots_not_shown(path, slots))
            require(note.rfind(path + ": slot ", 0) == 0, "a slot not shown that is not named in its file");
    } catch (const shell::InputError &e) {
        require(std::string(e.what()).rfind(path + ":", 0) == 0, "an error that does not name the file");
        require(fuzz::is_one_short_line(e.what()), "an error that is not one short line");
    }
    return 0;
}
