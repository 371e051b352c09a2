/*
 * Keeps one constant table of injectable failures and answers from it by name, as a list of names
 * or as --help lines. Every function reads the same rows, so a new row reaches look-up, messages
 * and help together. The span and pointers handed out refer to static storage and stay valid for
 * the whole run.
 */
#include "shell/failures.h"

#include <algorithm>

namespace exlog::shell {

namespace {

using standin::LoggerAnswer;
namespace error = standin::mts_errno;

constexpr Failure rows[] = {
    {"bind", "no queue can be bound (error 24)", error::too_many_queues, 0, false, LoggerAnswer::log, false},
    {"send", "the logger is not there (error 113)", 0, 0, true, LoggerAnswer::log, false},
    {"timeout", "the logger does not answer: the receive\nwaits out its bound (error 62)", 0, 0, false,
     LoggerAnswer::none, false},
    {"recv-error", "the receive fails (error 5)", 0, error::io_error, false, LoggerAnswer::log, false},
    {"opcode", "the answer has opcode N (default 7010)", 0, 0, false, LoggerAnswer::other_opcode, true},
    {"null-payload", "the answer carries no payload", 0, 0, false, LoggerAnswer::no_payload, false},
};

constexpr std::size_t name_column = 14;

std::string shown_name(const Failure &f)
{
    std::string name = f.name;
    if (f.takes_opcode)
        name += "[=N]";
    return name;
}

} // namespace

std::span<const Failure> failures()
{
    return rows;
}

const Failure *failure_named(std::string_view name)
{
    for (const Failure &f : rows)
        if (name == f.name)
            return &f;
    return nullptr;
}

std::string failure_names()
{
    std::string names;
    for (const Failure &f : rows) {
        if (!names.empty())
            names += ", ";
        names += shown_name(f);
    }
    return names;
}

std::string failure_help(std::size_t indent)
{
    std::string help;
    for (const Failure &f : rows) {
        std::string name = shown_name(f);
        // At least one space follows the name, even one too long for the column. "opcode[=N]" has
        // 10 characters and gets 4 spaces to reach 14.
        name.resize(std::max(name.size() + 1, name_column), ' ');
        help.append(indent, ' ');
        help += name;
        // After a '\n' inside the text the next line is padded to the help column, so both lines
        // of "timeout" align.
        for (const char *c = f.help; *c != '\0'; ++c) {
            help += *c;
            if (*c == '\n')
                help.append(indent + name_column, ' ');
        }
        help += '\n';
    }
    return help;
}

} // namespace exlog::shell
