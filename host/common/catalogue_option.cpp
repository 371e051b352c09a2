/*
 * Picks one catalogue path, an explicit file before the environment variable before the shipped
 * sample, then loads it.
 */
#include "common/catalogue_option.h"

#include <cstdlib>

namespace exlog::host {

const standin::Catalogue &use_catalogue_option(const std::optional<std::string> &file)
{
    std::string path;
    if (file) {
        path = *file;
    } else if (const char *named = std::getenv(catalogue_variable); named != nullptr) {
        path = named;
        if (path.empty())
            throw CatalogueOptionError(std::string(catalogue_variable) + " is set but empty: it names no catalogue file");
    } else {
        path = standin::shipped_catalogue_path();
    }
    // Reading comes first, so a file that fails to read throws before use_catalogue is called.
    return standin::use_catalogue(standin::read_catalogue(path));
}

} // namespace exlog::host
