// The log the stand-in's exception logger holds when no file is given.
#pragma once

#include <vector>

namespace exlog::shell {

// Eight slots of 330 bytes: records of several devices, in use and free,
// with port maps, descriptions with and without newlines, and times before
// and after 1970.
std::vector<unsigned char> sample_slots();

} // namespace exlog::shell
