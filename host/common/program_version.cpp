#include "common/program_version.h"

#include "git_revision.h" // generated at build time: EXCEPTIONLOG_GIT_REVISION

namespace exlog::host {

std::string version_text(std::string_view program)
{
    std::string text(program);
    text += " (" EXCEPTIONLOG_PROJECT_NAME ") " EXCEPTIONLOG_PROJECT_VERSION "\n";
    text += "Built for " EXCEPTIONLOG_BUILT_FOR;
    // cppcheck-suppress knownConditionTrueFalse ; it is known to the build that made the header
    if (const std::string_view revision = EXCEPTIONLOG_GIT_REVISION; !revision.empty()) {
        text += " from git revision ";
        text += revision;
    }
    text += '\n';
    return text;
}

} // namespace exlog::host
