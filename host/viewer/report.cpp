/*
 * Passes messages on as they come and keeps the highest status raised, so a later, milder one does
 * not lower it. The fault and empty flags belong to one input, from begin_input to end_input.
 */
#include "viewer/report.h"

#include <algorithm>

namespace exlog::view {

void Report::note(const std::string &place, const std::string &what, int status)
{
    say(place + ": " + what, status);
}

void Report::say(const std::string &message, int status)
{
    write_(message);
    raise(status);
}

void Report::raise(int status)
{
    status_ = std::max(status_, status);
}

void Report::begin_input()
{
    input_faulted_ = false;
    input_empty_ = false;
}

void Report::empty_input(const std::string &name)
{
    note(name, "empty: it holds no entry", some_not_shown);
    input_empty_ = true;
}

void Report::input_fault(const std::string &message)
{
    write_(message);
    input_faulted_ = true;
}

void Report::end_input(bool entries_given, bool all_skipped)
{
    // Skipped entries weigh most: a fault after one shown entry raises 1, but if every entry was
    // skipped it raises 2.
    if (all_skipped)
        raise(not_read);
    else if (input_faulted_)
        raise(entries_given ? some_not_shown : not_read);
    else if (!input_empty_)
        ++inputs_read_;
}

} // namespace exlog::view
