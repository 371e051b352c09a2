/*
 * Turns a log file, JSON or raw, into one flat vector of slot bytes, and describes the slots in
 * such a vector that need a note. Both readers follow the same path: open the file, take it in
 * piece by piece, test the size bound before anything is appended, and report failures as
 * InputError with the path in front. The vector therefore never grows past max_log_bytes, even
 * when the input has no end.
 */
#include "shell/log_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#include <sys/stat.h>

#include "text/byte_source.h"
#include "exception_log_record_layout.h"
#include "record/log_slots.h"
#include "common/out_of_memory.h"
#include "record/record_encoder.h"
#include "json/record_from_json.h"

namespace exlog::shell {

namespace {

using codec::slot_size;

using File = std::unique_ptr<std::FILE, int (*)(std::FILE *)>;

// "1 slot", "2 slots".
std::string count_of(std::uint64_t n, const char *thing)
{
    return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

File open_file(const std::string &path)
{
    // unique_ptr does not call its deleter on a null pointer, so a failed open never reaches
    // fclose.
    File file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file)
        throw InputError(path + ": cannot open: " + std::strerror(errno));
    return file;
}

// A regular raw file tells its size: one larger than a log is refused
// unread. (The text of a JSON log may be larger than its slots.)
void check_raw_size(const std::string &path, std::FILE *file)
{
    struct stat status {};
    // Where fstat fails or the file is not a regular one, nothing is refused here; the reading
    // loop applies the same bound again. A file of exactly max_log_bytes passes.
    if (fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode) &&
        static_cast<std::uintmax_t>(status.st_size) > max_log_bytes)
        throw InputError(path + ": " + std::to_string(status.st_size) + " bytes is more than a log can be (at most " +
                         std::to_string(max_log_bytes) + ")");
}

std::string cannot_read(const std::string &path, int error)
{
    return path + ": cannot read: " + std::strerror(error);
}

} // namespace

std::vector<unsigned char> slots_from_json_file(const std::string &path)
{
    return host::read_naming_file<InputError>(path, [&] {
        const File file = open_file(path);
        codec::FileSource source(file.get());
        std::vector<unsigned char> slots;
        try {
            // The callback runs once per record and checks the bound before encoding, so a full
            // log is accepted and the first record beyond it throws. That InputError is not a
            // system_error and passes the handler for read errors unchanged.
            codec::read_log_slots(source, [&](const codec::LogRecordFields &fields) {
                if (slots.size() == max_log_bytes)
                    throw InputError(path + ": more than " + std::to_string(max_log_slots) +
                                     " slots, more than a log can be");
                const auto bytes = codec::encode(fields);
                slots.insert(slots.end(), bytes.begin(), bytes.end());
            });
        } catch (const codec::JsonInputError &e) {
            throw InputError(path + ":" + e.what());
        } catch (const std::system_error &e) {
            throw InputError(cannot_read(path, e.code().value()));
        }
        return slots;
    });
}

std::vector<unsigned char> slots_from_raw_file(const std::string &path)
{
    return host::read_naming_file<InputError>(path, [&] {
        const File file = open_file(path);
        check_raw_size(path, file.get());
        codec::SlotReader reader;
        std::vector<unsigned char> slots;
        // A full chunk of 65536 bytes is 198 slots of 330 bytes and 196 bytes over, so slots
        // straddle chunks. One reader must serve the whole loop to join the pieces.
        unsigned char chunk[64 << 10];
        std::size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
            // A device or a pipe tells no size: its reading stops at the bound.
            if (n > reader.room())
                throw InputError(path + ": more than " + std::to_string(max_log_bytes) +
                                 " bytes, more than a log can be");
            reader.read(chunk, n,
                        [&](const unsigned char *slot) { slots.insert(slots.end(), slot, slot + slot_size); });
        }
        // fread gives 0 at the end and on an error alike. The error is tested first, so that a
        // broken read is not reported as a file of the wrong size.
        if (std::ferror(file.get()))
            throw InputError(cannot_read(path, errno));
        // A file of 700 bytes gives "700 bytes are not a whole number of 330-byte slots (2 slots
        // and 40 bytes more)". An empty file has no partial slot and yields an empty vector.
        if (reader.partial_bytes() != 0)
            throw InputError(path + ": " + count_of(reader.bytes(), "byte") + (reader.bytes() == 1 ? " is" : " are") +
                             " not a whole number of " + std::to_string(slot_size) + "-byte slots (" +
                             count_of(reader.slots(), "slot") + " and " + count_of(reader.partial_bytes(), "byte") +
                             " more)");
        return slots;
    });
}

std::vector<std::string> slots_not_shown(const std::string &path, const std::vector<unsigned char> &slots)
{
    std::vector<std::string> notes;
    // Only whole slots are visited, so the pointer passed on has a full record behind it. Offset
    // 990 is reported as slot 3.
    for (std::size_t at = 0; at + log_record::size <= slots.size(); at += log_record::size)
        if (const std::string why = codec::why_slot_not_shown(slots.data() + at); !why.empty())
            notes.push_back(path + ": slot " + std::to_string(at / log_record::size) + ": " + why);
    return notes;
}

} // namespace exlog::shell
