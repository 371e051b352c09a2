// The reader of a catalogue file's JSON text (the format in catalogue.h),
// built into the stand-in library with its JSON library kept to itself.
#pragma once

#include <string>
#include <string_view>

#include "standin/catalogue.h"

namespace exlog::standin {

// Throws CatalogueError (EINVAL) naming `file`, the line and the column.
Catalogue catalogue_from_json_text(std::string_view text, const std::string &file);

} // namespace exlog::standin
