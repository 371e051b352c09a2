#include "catalogue.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include <dlfcn.h>
#include <limits.h>
#include <sys/stat.h>

#include "catalogue_json.h"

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

// The whole file, or a CatalogueError once it holds more than a catalogue can.
std::string read_file(const std::string &path)
{
    const std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file)
        throw CatalogueError(errno, path + ": cannot open: " + std::strerror(errno));
    struct stat status {};
    if (fstat(fileno(file.get()), &status) == 0 && S_ISREG(status.st_mode) &&
        static_cast<std::uintmax_t>(status.st_size) > max_catalogue_file_bytes)
        throw CatalogueError(EFBIG, too_large(path, std::to_string(status.st_size)) + " (at most " +
                                        std::to_string(max_catalogue_file_bytes) + ")");
    std::string bytes;
    char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        // A device or a pipe tells no size: its reading stops at the bound.
        if (bytes.size() + n > max_catalogue_file_bytes)
            throw CatalogueError(EFBIG, too_large(path, "more than " + std::to_string(max_catalogue_file_bytes)));
        bytes.append(chunk, n);
    }
    if (std::ferror(file.get()))
        throw CatalogueError(errno, path + ": cannot read: " + std::strerror(errno));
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
