#include "standin/catalogue.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include "standin/catalogue_json.h"
#include "common/regular_file.h"

namespace exlog::standin {

namespace {

// Every catalogue used, never freed: a text that a platform function gave
// out stays valid until the process ends, its exit included.
struct Used {
    std::mutex mutex;
    std::vector<std::unique_ptr<const Catalogue>> catalogues;
    std::atomic<const Catalogue *> current{nullptr};
};

Used &used()
{
    static Used *const instance = new Used; // kept to the end
    return *instance;
}

std::string too_large(const std::string &path, const std::string &size)
{
    return path + ": " + size + " bytes, more than a catalogue can be";
}

// The whole file, or a CatalogueError once it holds more than a catalogue
// can. Only a regular file is opened, without blocking (regular_file.h): a
// FIFO would hang the program until a writer came, and a device such as
// /dev/zero never ends.
std::string read_file(const std::string &path)
{
    const host::RegularFile file = host::RegularFile::open(path);
    if (file.other_kind() != nullptr)
        throw CatalogueError(file.is_directory() ? EISDIR : EINVAL,
                             path + ": " + file.other_kind() + ", not a regular file");
    if (!file.is_open())
        throw CatalogueError(file.error(), path + ": cannot open: " + std::strerror(file.error()));
    if (file.size() > max_catalogue_file_bytes)
        throw CatalogueError(EFBIG, too_large(path, std::to_string(file.size())) + " (at most " +
                                        std::to_string(max_catalogue_file_bytes) + ")");
    std::string bytes;
    char chunk[4096];
    for (;;) {
        const ssize_t n = read(file.descriptor(), chunk, sizeof chunk);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw CatalogueError(errno, path + ": cannot read: " + std::strerror(errno));
        }
        // A file that grows while it is read stops at the bound.
        if (bytes.size() + static_cast<std::size_t>(n) > max_catalogue_file_bytes)
            throw CatalogueError(EFBIG, too_large(path, "more than " + std::to_string(max_catalogue_file_bytes)));
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    return bytes;
}

} // namespace

CatalogueError::CatalogueError(int code_, const std::string &message)
    : std::runtime_error(message), code(code_ != 0 ? code_ : EIO)
{
}

const char *text_of(const Catalogue::Texts &texts, std::int64_t code)
{
    const auto found = texts.find(code);
    return found != texts.end() ? found->second.c_str() : nullptr;
}

Catalogue parse_catalogue(std::string_view text, const std::string &file)
{
    return catalogue_from_json_text(text, file);
}

Catalogue read_catalogue(const std::string &path)
{
    return parse_catalogue(read_file(path), path);
}

const Catalogue &use_catalogue(Catalogue catalogue)
{
    Used &u = used();
    const std::lock_guard lock(u.mutex);
    u.catalogues.push_back(std::make_unique<const Catalogue>(std::move(catalogue)));
    u.current.store(u.catalogues.back().get());
    return *u.catalogues.back();
}

const Catalogue *catalogue_in_use()
{
    return used().current.load();
}

std::string shipped_catalogue_path()
{
    // Where the dynamic loader found this library, without symbolic links,
    // so that the ".." of the way to the sample can be taken away.
    static const char anchor = 0;
    Dl_info info{};
    std::filesystem::path library = dladdr(&anchor, &info) != 0 && info.dli_fname != nullptr ? info.dli_fname : "";
    if (char *real = realpath(library.c_str(), nullptr); real != nullptr) {
        library = real;
        std::free(real);
        return (library.parent_path() / EXCEPTIONLOG_CATALOGUE_DIR_FROM_LIBRARY / "sample.json").lexically_normal();
    }
    return library.parent_path() / EXCEPTIONLOG_CATALOGUE_DIR_FROM_LIBRARY / "sample.json";
}

} // namespace exlog::standin
