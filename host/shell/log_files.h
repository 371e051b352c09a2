// The logger's slots from the files that a person gives the shell stand-in.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "record/log_slots.h"

namespace exlog::shell {

// A file that cannot be read or is not a log; the message begins with the
// file's name and, where it helps, the line and column.
class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A log holds at most codec::max_log_slots (log_slots.h), as many as the
// logger's answer can carry: a file of more, or a device that never ends,
// is an InputError once it passes them.
using codec::max_log_bytes;
using codec::max_log_slots;

// The slots, 330 bytes each, encoded from a JSON log as it is read.
std::vector<unsigned char> slots_from_json_file(const std::string &path);

// The slots of a raw file, whose size must be a multiple of 330.
std::vector<unsigned char> slots_from_raw_file(const std::string &path);

// Both read their file as it comes, holding the slots alone, and throw
// InputError "PATH: out of memory while reading it" where the slots need
// more memory than is left.

// What a person is told of the slots of a log file that the show command
// does not show although they are not free: one line per slot whose in_use
// is neither 0 nor 1 (the show command shows a slot only when it is 1),
// "PATH: slot 3: in_use is 2; ...", slots counted from 0.
std::vector<std::string> slots_not_shown(const std::string &path, const std::vector<unsigned char> &slots);

} // namespace exlog::shell
