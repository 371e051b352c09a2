#include "log_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "exception_log_record_layout.h"
#include "record_encoder.h"
#include "record_json.h"

namespace exlog::shell {

namespace {

std::string read_file(const std::string &path)
{
    const std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file)
        throw InputError(path + ": cannot open: " + std::strerror(errno));
    std::string bytes;
    char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0)
        bytes.append(chunk, n);
    if (std::ferror(file.get()))
        throw InputError(path + ": cannot read: " + std::strerror(errno));
    return bytes;
}

} // namespace

std::vector<unsigned char> slots_from_json_file(const std::string &path)
{
    const std::string text = read_file(path);
    try {
        std::vector<unsigned char> slots;
        for (const codec::LogRecordFields &fields : codec::log_slots_from_json_text(text)) {
            const codec::LogRecordBytes record = codec::encode(fields);
            slots.insert(slots.end(), record.begin(), record.end());
        }
        return slots;
    } catch (const codec::JsonInputError &e) {
        throw InputError(path + ":" + e.what());
    }
}

std::vector<unsigned char> slots_from_raw_file(const std::string &path)
{
    const std::string bytes = read_file(path);
    const std::size_t slot = log_record::size;
    if (bytes.size() % slot != 0)
        throw InputError(path + ": " + std::to_string(bytes.size()) + " bytes are not a whole number of " +
                         std::to_string(slot) + "-byte slots (" + std::to_string(bytes.size() / slot) +
                         " slots and " + std::to_string(bytes.size() % slot) + " bytes more)");
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

} // namespace exlog::shell
