/*
 * Turns one named input into the plain sources within it and hands each to the caller's read
 * function. A directory is walked and an archive unpacked, each file or member going through
 * open_and_expand and expand, which come back to members while the content is still packed. A
 * fault is reported as an input of its own at the level where it is caught, so that the files or
 * members after it are still read.
 */
#include "viewer/input_sources.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

#include "common/out_of_memory.h"
#include "viewer/archive_input.h"
#include "viewer/entry.h"
#include "viewer/packing.h"

namespace exlog::view {

namespace {

using ReadSource = std::function<void(const Source &)>;

// A fault of the input itself, told as an input of its own: status 2 where
// nothing of it was read before, else 1.
void source_fault(Report &report, const std::string &message, bool some_read)
{
    report.begin_input();
    report.input_fault(message);
    report.end_input(some_read, false);
}

void empty_source(Report &report, const std::string &name)
{
    report.begin_input();
    report.empty_input(name);
    report.end_input(false, false);
}

class Expander {
public:
    // Both are held by reference, so the report and the function must outlive the expander.
    Expander(Report &report, const ReadSource &read) : report_(report), read_(read) {}

    // The input opened by `open`, or its fault.
    template <class Open>
    void open_and_expand(const std::string &name, Open open, const std::string &path_device, bool bundled, int depth)
    {
        std::unique_ptr<Input> input;
        try {
            input = host::read_naming_file<InputError>(name, open);
        } catch (const InputError &e) {
            source_fault(report_, e.what(), false);
            return;
        }
        expand(*input, path_device, bundled, depth);
    }

    void expand(Input &input, const std::string &path_device, bool bundled, int depth)
    {
        const Packing packing = packing_of(input.head());
        if (packing == Packing::none) {
            read_(Source{input, path_device, bundled});
            return;
        }
        // depth counts the packings already opened around this input. Were the limit 2, inputs at
        // depths 0 and 1 would be unpacked and a packed one at depth 2 refused; an unpacked one at
        // depth 2 has been read above.
        if (depth >= most_nested_packings) {
            source_fault(report_,
                         input.name() + ": packed (" + packing_name(packing) + ") within " + std::to_string(depth) +
                             " others: not opened",
                         false);
            return;
        }
        members(input, packing, path_device, bundled, depth);
    }

    void directory(const std::string &path, const std::string &beneath);

private:
    void members(Input &packed, Packing packing, const std::string &path_device, bool bundled, int depth);

    Report &report_;
    const ReadSource &read_;
};

void Expander::members(Input &packed, Packing packing, const std::string &path_device, bool bundled, int depth)
{
    // Declared outside the try so that the handler can ask whether members were reached before the
    // fault; it is null when the archive could not be opened.
    std::unique_ptr<ArchiveMembers> archive;
    bool any_file = false;
    try {
        archive = host::read_naming_file<InputError>(
            packed.name(), [&] { return std::make_unique<ArchiveMembers>(packed, packed.name(), packing); });
        for (ArchiveMembers::Member member; archive->next(member);) {
            // A member without a path goes by the name of its container; others read as
            // "bundle.tar:dir/file".
            const std::string name = member.path.empty() ? packed.name() : packed.name() + ":" + member.path;
            if (!member.regular) {
                report_.say(name + ": " + member.kind + ", not read", all_shown);
                // any_file stays false here, so an archive that holds nothing but such members is
                // also reported as empty.
                continue;
            }
            any_file = true;
            // The outermost archive's path names the device: a fleet's
            // bundle holds each device's part under the device's name.
            const std::string device =
                !path_device.empty() || member.path.empty() ? path_device : std::string(device_of_path(member.path));
            // The member's bytes are fetched inside the callback, so an InputError from them is
            // reported for that member alone and the loop goes on to the next.
            open_and_expand(
                name, [&] { return std::make_unique<Input>(name, archive->bytes(name)); },
                device, bundled || !member.path.empty(), depth + 1);
        }
    } catch (const InputError &e) {
        source_fault(report_, e.what(), archive && archive->count() > 0);
        return;
    }
    if (!any_file)
        empty_source(report_, packed.name());
}

// The names in a directory, in byte order, but hidden ones (.git, an
// editor's or a desktop's own files), as ls leaves them out.
std::vector<std::string> names_in(const std::string &path)
{
    DIR *dir = opendir(path.c_str());
    if (dir == nullptr)
        throw InputError(path + ": cannot open: " + std::strerror(errno));
    std::vector<std::string> names;
    // readdir returns null both at the end and on failure, and only errno tells them apart. It is
    // cleared again after each name, since storing the name may set it.
    errno = 0;
    while (const dirent *entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with('.'))
            names.emplace_back(name);
        errno = 0;
    }
    // Kept before closedir, which may change errno.
    const int fault = errno;
    closedir(dir);
    if (fault != 0)
        throw InputError(path + ": cannot read: " + std::strerror(fault));
    // Makes the order independent of the file system; by bytes, "log10" comes before "log2".
    std::sort(names.begin(), names.end());
    return names;
}

std::string joined(const std::string &directory, const std::string &name)
{
    return directory.ends_with('/') ? directory + name : directory + "/" + name;
}

// path is what gets opened, and beneath is the same place relative to the directory first named:
// for "logs/a" under "logs" it is "a". The device is told from the relative path, so the name of
// the starting directory plays no part in it.
void Expander::directory(const std::string &path, const std::string &beneath)
{
    std::vector<std::string> names;
    try {
        names = host::read_naming_file<InputError>(path, [&] { return names_in(path); });
    } catch (const InputError &e) {
        source_fault(report_, e.what(), false);
        return;
    }
    // Only the directory first named is reported as empty, also when all its names are hidden; an
    // empty one beneath it is passed over.
    if (names.empty() && beneath.empty())
        empty_source(report_, path);
    for (const std::string &name : names) {
        const std::string file = joined(path, name);
        const std::string relative = beneath.empty() ? name : beneath + "/" + name;
        struct stat about {};
        // A link to a directory is not followed: it may lead back up.
        if (lstat(file.c_str(), &about) == 0 && S_ISDIR(about.st_mode)) {
            directory(file, relative);
            continue;
        }
        // Unlike lstat, this follows links: a link to a regular file is read, and one whose target
        // is gone is reported as a fault.
        if (stat(file.c_str(), &about) != 0) {
            source_fault(report_, file + ": cannot open: " + std::strerror(errno), false);
            continue;
        }
        if (!S_ISREG(about.st_mode)) {
            report_.say(file + ": " + (S_ISDIR(about.st_mode) ? "a link to a directory" : "no regular file") +
                            ", not read",
                        all_shown);
            continue;
        }
        // Depth starts at 0 for each file, since levels of directories do not count as packings.
        open_and_expand(
            file, [&] { return std::make_unique<Input>(file); },
            std::string(device_of_path(relative)), true, 0);
    }
}

// Follows links, so a link to a directory is expanded when named directly, though not when found
// during the walk. A failed stat gives false, which leaves the fault to be told when the input is
// opened.
bool is_directory(const std::string &file)
{
    struct stat about {};
    return file != "-" && stat(file.c_str(), &about) == 0 && S_ISDIR(about.st_mode);
}

} // namespace

void for_each_source(const std::string &file, Report &report, const ReadSource &read)
{
    Expander expander(report, read);
    if (is_directory(file)) {
        expander.directory(file, "");
        return;
    }
    const std::string name = file == "-" ? std::string("standard input") : file;
    std::unique_ptr<Input> input;
    try {
        input = host::read_naming_file<InputError>(name, [&] { return std::make_unique<Input>(file); });
    } catch (const InputError &e) {
        source_fault(report, e.what(), false);
        return;
    }
    // No device is told from the name of a directly named file; for an archive, members fills it
    // in from the path of the member.
    expander.expand(*input, "", false, 0);
}

} // namespace exlog::view
