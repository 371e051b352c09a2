// The catalogue of texts that the shell stand-in and the viewer use, as
// their --catalogue option and the environment choose it.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "standin/catalogue.h"

namespace exlog::host {

// The environment variable that names a catalogue file for scripts.
inline constexpr char catalogue_variable[] = "EXCEPTIONLOG_CATALOGUE";

// A catalogue named by an empty text; each program reports it as its own
// usage error.
class CatalogueOptionError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Reads the catalogue file given (--catalogue), else the one that
// EXCEPTIONLOG_CATALOGUE names, else the sample installed with the
// stand-in, and makes it the catalogue in use; returns it. Throws
// CatalogueOptionError for a variable that is set but empty, and
// standin::CatalogueError for a file that cannot be read or is not a
// catalogue: nothing falls back to another catalogue. Call it before the
// logger service's thread starts.
const standin::Catalogue &use_catalogue_option(const std::optional<std::string> &file);

} // namespace exlog::host
