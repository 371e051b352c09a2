// What --version prints for the host programs, GNU style.
#pragma once

#include <string>
#include <string_view>

namespace exlog::host {

// "exceptionlog-view (exceptionlog) 1.0.0", then the system the build is
// for and, in a build from a git checkout, the revision it was built from:
// "Built for x86_64 Linux from git revision f521162-dirty".
std::string version_text(std::string_view program);

} // namespace exlog::host
