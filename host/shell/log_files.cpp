#include "log_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <sys/stat.h>

#include "exception_log_record_layout.h"
#include "out_of_memory.h"
#include "record_encoder.h"
#include "record_json.h"

namespace exlog::shell {

namespace {

// "1 slot", "2 slots".
std::string count_of(std::size_t n, const char *thing)
{
    return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

std::string too_large(const std::string &path, long long size)
{
    return path + ": " + std::to_string(size) + " bytes is more than a log can be (at most " +
           std::to_string(max_log_file_bytes) + ")";
}

// The whole file, or an InputError once it holds more than a log can.
std::string read_file(const std::string &path)
{
    const std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file)
        throw InputError(path + ": cannot open: " + std::strerror(errno));
    struct stat status {};
    if (fstat(fileno(file.get()), &status) == 0 && S_ISREG(status.st_mode) &&
        static_cast<std::uintmax_t>(status.st_size) > max_log_file_bytes)
        throw InputError(too_large(path, static_cast<long long>(status.st_size)));
    std::string bytes;
    char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        // A device or a pipe tells no size: its reading stops at the bound.
        if (bytes.size() + n > max_log_file_bytes)
            throw InputError(path + ": more than " + std::to_string(max_log_file_bytes) +
                             " bytes, more than a log can be");
        bytes.append(chunk, n);
    }
    if (std::ferror(file.get()))
        throw InputError(path + ": cannot read: " + std::strerror(errno));
    return bytes;
}

} // namespace

std::vector<unsigned char> slots_from_json_file(const std::string &path)
{
    return host::read_naming_file<InputError>(path, [&] {
        const std::string text = read_file(path);
        try {
            return codec::encode_slots(codec::log_slots_from_json_text(text));
        } catch (const codec::JsonInputError &e) {
            throw InputError(path + ":" + e.what());
        }
    });
}

std::vector<unsigned char> slots_from_raw_file(const std::string &path)
{
    return host::read_naming_file<InputError>(path, [&] {
        const std::string bytes = read_file(path);
        const std::size_t slot = log_record::size;
        if (bytes.size() % slot != 0)
            throw InputError(path + ": " + count_of(bytes.size(), "byte") + (bytes.size() == 1 ? " is" : " are") +
                             " not a whole number of " + std::to_string(slot) + "-byte slots (" +
                             count_of(bytes.size() / slot, "slot") + " and " +
                             count_of(bytes.size() % slot, "byte") + " more)");
        return std::vector<unsigned char>(bytes.begin(), bytes.end());
    });
}

std::vector<std::string> slots_not_shown(const std::string &path, const std::vector<unsigned char> &slots)
{
    std::vector<std::string> notes;
    for (std::size_t at = 0; at + log_record::size <= slots.size(); at += log_record::size) {
        const unsigned in_use = read(slots.data() + at, log_record::in_use);
        if (in_use != 0 && in_use != log_record::in_use_mark)
            notes.push_back(path + ": slot " + std::to_string(at / log_record::size) + ": in_use is " +
                            std::to_string(in_use) + "; the show command shows a slot only when its in_use is 1" +
                            ", so it is not shown");
    }
    return notes;
}

} // namespace exlog::shell
