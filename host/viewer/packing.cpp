/*
 * Tells how a file is packed from its first bytes alone, and takes a device's name from a file's
 * name or path. A head that is too short for a test fails it, so it ends as none rather than as a
 * fault. The names returned are views into the caller's text and last only as long as it does.
 */
#include "viewer/packing.h"

#include <cstddef>
#include <cstdint>

namespace exlog::view {

namespace {

bool starts_with(std::string_view head, std::size_t at, std::string_view magic)
{
    return head.size() >= at + magic.size() && head.substr(at, magic.size()) == magic;
}

// A tar header's check sum: the sum of its 512 bytes with the 8 of the sum
// itself taken for blanks, written in octal at byte 148.
bool tar_sum_adds_up(std::string_view header)
{
    if (header.size() < 512)
        return false;
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < 512; ++i)
        sum += i >= 148 && i < 156 ? ' ' : static_cast<unsigned char>(header[i]);
    std::uint32_t written = 0;
    std::size_t i = 148;
    while (i < 156 && header[i] == ' ')
        ++i;
    // Blanks may lead the number, and the first byte that is no octal digit ends it; a field
    // without digits never matches, even where the sum is 0.
    const std::size_t first_digit = i;
    for (; i < 156 && header[i] >= '0' && header[i] <= '7'; ++i)
        written = written * 8 + static_cast<std::uint32_t>(header[i] - '0');
    return i > first_digit && written == sum;
}

// The digit after BZh is the block size, 1 to 9. The six bytes after it start a block or, where
// nothing was compressed, end the stream.
bool is_bzip2(std::string_view head)
{
    if (!starts_with(head, 0, "BZh") || head.size() < 10 || head[3] < '1' || head[3] > '9')
        return false;
    return starts_with(head, 4, "\x31\x41\x59\x26\x53\x59") || starts_with(head, 4, "\x17\x72\x45\x38\x50\x90");
}

// A gzip header takes at least 10 bytes, and the top three bits of its flags are reserved as zero.
bool is_gzip(std::string_view head)
{
    return starts_with(head, 0, "\x1F\x8B\x08") && head.size() >= 10 &&
           (static_cast<unsigned char>(head[3]) & 0xE0) == 0;
}

// Something must stand before the dot: r1.gz gives r1, but .gz stays whole.
std::string_view without_suffix(std::string_view name, std::string_view suffix)
{
    if (name.size() > suffix.size() + 1 && name.ends_with(suffix) && name[name.size() - suffix.size() - 1] == '.')
        return name.substr(0, name.size() - suffix.size() - 1);
    return name;
}

template <std::size_t N> bool strip_one_of(std::string_view &name, const std::string_view (&suffixes)[N])
{
    for (const std::string_view suffix : suffixes)
        if (const std::string_view shorter = without_suffix(name, suffix); shorter.size() < name.size()) {
            name = shorter;
            return true;
        }
    return false;
}

constexpr std::string_view packing_suffixes[] = {"gz", "xz", "zst", "bz2"};
constexpr std::string_view archive_suffixes[] = {"tar", "tgz", "txz", "tbz2", "tzst", "zip"};

} // namespace

Packing packing_of(std::string_view head)
{
    if (is_gzip(head))
        return Packing::gzip;
    // The length is given because the magic ends in a NUL, at which a plain literal would be cut.
    if (starts_with(head, 0, std::string_view("\xFD" "7zXZ\0", 6)))
        return Packing::xz;
    if (starts_with(head, 0, "\x28\xB5\x2F\xFD"))
        return Packing::zstd;
    if (is_bzip2(head))
        return Packing::bzip2;
    // The second magic is the end record, with which a zip without members starts.
    if (starts_with(head, 0, "PK\x03\x04") || starts_with(head, 0, "PK\x05\x06"))
        return Packing::zip;
    if (starts_with(head, 257, "ustar") && tar_sum_adds_up(head))
        return Packing::tar;
    return Packing::none;
}

const char *packing_name(Packing packing)
{
    switch (packing) {
    case Packing::gzip:
        return "gzip";
    case Packing::xz:
        return "xz";
    case Packing::zstd:
        return "zstd";
    case Packing::bzip2:
        return "bzip2";
    case Packing::zip:
        return "zip";
    case Packing::tar:
        return "tar";
    case Packing::none:
        break;
    }
    return "none";
}

// Packings come off first, however many: r1.log.gz gives r1.log, then r1. After an archive suffix
// nothing more is cut, so core.sw1.tar.gz keeps its dot as core.sw1. A name whose only dot leads
// it stays whole.
std::string_view device_of_file_name(std::string_view name)
{
    while (strip_one_of(name, packing_suffixes)) {
    }
    if (strip_one_of(name, archive_suffixes))
        return name;
    const std::size_t dot = name.rfind('.');
    return dot != std::string_view::npos && dot > 0 ? name.substr(0, dot) : name;
}

// The topmost directory names the device: ./r1/logs/a.txt gives r1. Without a directory the file's
// name does, so /r1.log gives r1 too.
std::string_view device_of_path(std::string_view path)
{
    while (path.starts_with("./"))
        path.remove_prefix(2);
    while (path.starts_with('/'))
        path.remove_prefix(1);
    const std::size_t slash = path.find('/');
    if (slash != std::string_view::npos)
        return path.substr(0, slash);
    return device_of_file_name(path);
}

} // namespace exlog::view
