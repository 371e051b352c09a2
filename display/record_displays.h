// The renderers behind the exported display functions, for the library's own
// callers.
#pragma once

namespace exlog {

void render_log_record(const unsigned char *record);
void render_report(const unsigned char *report);

} // namespace exlog
