// Text from records, catalogues and file names put into an HTML page as
// text: the characters that HTML reads as markup are written as character
// references, in element content and in quoted attribute values alike.
#pragma once

#include <string>
#include <string_view>

namespace exlog::view {

// Appends `text` to `out` with & < > " ' escaped. Bytes that are not UTF-8
// (a description's raw bytes) become U+FFFD, as --json shows them, so that
// the page is valid UTF-8; NUL and the other C0 controls but tab and line
// feed are written as U+FFFD too, which HTML does not allow as text.
void append_html(std::string &out, std::string_view text);

std::string html(std::string_view text);

} // namespace exlog::view
