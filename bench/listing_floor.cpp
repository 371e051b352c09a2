// The floor of the viewer's listing of JSON Lines, as a program that
// scripts/bench-viewer.sh times beside the viewer: what any reader of the
// same entries must pay at the least. It walks every value of each line
// with simdjson's on-demand parser (the fastest parser on the build
// machine) and prints each entry's record through the plug-in, as the
// listing does, from a log of the same records already encoded (SLOTS, 330
// bytes each, mapped into memory). It prints what the viewer prints for ENTRIES, when each
// entry's stamp is its record's own time, as the script's entries have it.
//
//   exceptionlog-listing-floor ENTRIES.jsonl SLOTS
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <simdjson.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/catalogue_option.h"
#include "common/standard_output.h"
#include "record/log_slots.h"
#include "shell/plugin_loader.h"
#include "viewer/listing.h"
#include "viewer/report.h"
#include "viewer/time_zone.h"

namespace {

using namespace exlog;

// Touches every value, so that the parser cannot pass over any.
std::uint64_t walk(simdjson::ondemand::value value)
{
    std::uint64_t sum = 0;
    switch (value.type()) {
    case simdjson::ondemand::json_type::object:
        for (auto member : value.get_object()) {
            sum += member.unescaped_key().value().size();
            sum += walk(member.value());
        }
        break;
    case simdjson::ondemand::json_type::array:
        for (auto item : value.get_array())
            sum += walk(item.value());
        break;
    case simdjson::ondemand::json_type::number:
        sum += static_cast<std::uint64_t>(value.get_double().value());
        break;
    case simdjson::ondemand::json_type::string:
        sum += value.get_string().value().size();
        break;
    case simdjson::ondemand::json_type::boolean:
        sum += value.get_bool().value() ? 1 : 0;
        break;
    case simdjson::ondemand::json_type::null:
        break;
    }
    return sum;
}

// A file read a block at a time.
class File {
public:
    explicit File(const char *path) : file_(std::fopen(path, "rb"), std::fclose), path_(path)
    {
        if (!file_)
            throw std::runtime_error(path_ + ": cannot open");
    }
    std::size_t read(char *into, std::size_t size)
    {
        const std::size_t n = std::fread(into, 1, size, file_.get());
        if (n < size && std::ferror(file_.get()))
            throw std::runtime_error(path_ + ": cannot read");
        return n;
    }

private:
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> file_;
    std::string path_;
};

// A file mapped into memory whole: the records are there to print, at
// next to no cost of reading them.
class MappedFile {
public:
    explicit MappedFile(const char *path)
    {
        const int fd = open(path, O_RDONLY);
        struct stat st {};
        if (fd < 0 || fstat(fd, &st) != 0)
            throw std::runtime_error(std::string(path) + ": cannot open");
        size_ = static_cast<std::size_t>(st.st_size);
        if (size_ > 0)
            data_ = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
        close(fd);
        if (data_ == MAP_FAILED)
            throw std::runtime_error(std::string(path) + ": cannot map");
    }
    ~MappedFile()
    {
        if (data_ != nullptr)
            munmap(data_, size_);
    }
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;
    const unsigned char *data() const { return static_cast<const unsigned char *>(data_); }
    std::size_t size() const { return size_; }

private:
    void *data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: exceptionlog-listing-floor ENTRIES.jsonl SLOTS\n");
        return 2;
    }
    try {
        const std::string zone = view::use_time_zone(std::nullopt);
        const std::string catalogue = host::use_catalogue_option(std::nullopt).name;
        view::Report report([](const std::string &line) { std::fprintf(stderr, "%s\n", line.c_str()); });
        view::Listing listing(report, zone + "; catalogue: " + catalogue, shell::default_plugin_path(argv[0]), false);

        File entries(argv[1]);
        const MappedFile slots(argv[2]);
        std::size_t slot = 0;
        // Whole lines of the entries in a buffer with the parser's padding
        // after them.
        constexpr std::size_t block = std::size_t{1} << 20;
        std::vector<char> text(block + simdjson::SIMDJSON_PADDING);
        std::size_t held = 0;
        simdjson::ondemand::parser parser;
        std::uint64_t sum = 0;
        view::Entry entry;
        entry.data_type = EXCEPTIONLOG_DATA_TYPE_LOG_RECORD;
        entry.size = codec::slot_size;
        for (;;) {
            const std::size_t got = entries.read(text.data() + held, block - held);
            held += got;
            std::size_t at = 0;
            for (;;) {
                const char *line = text.data() + at;
                const void *feed = std::memchr(line, '\n', held - at);
                if (feed == nullptr && (got > 0 || at == held))
                    break;
                const std::size_t length = feed == nullptr ? held - at
                                                           : static_cast<std::size_t>(static_cast<const char *>(feed) - line);
                simdjson::ondemand::document document;
                simdjson::ondemand::value value;
                if (parser.iterate(line, length, text.size() - at).get(document) != simdjson::SUCCESS ||
                    document.get_value().get(value) != simdjson::SUCCESS)
                    throw std::runtime_error(std::string(argv[1]) + ": not JSON Lines");
                sum += walk(value);
                at += feed == nullptr ? length : length + 1;
                if ((slot + 1) * codec::slot_size > slots.size())
                    throw std::runtime_error(std::string(argv[2]) + ": fewer slots than entries");
                entry.bytes.assign(slots.data() + slot * codec::slot_size, slots.data() + (slot + 1) * codec::slot_size);
                ++slot;
                entry.stamp = view::record_time(entry.data_type, entry.bytes);
                listing.take(entry);
            }
            std::memmove(text.data(), text.data() + at, held - at);
            held -= at;
            if (got == 0)
                break;
        }
        listing.finish(true);
        volatile std::uint64_t kept = sum; // the values walked are used
        (void)kept;
        host::flush_standard_output();
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "exceptionlog-listing-floor: %s\n", e.what());
        return 2;
    }
}
