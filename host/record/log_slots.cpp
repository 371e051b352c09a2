/*
 * Words the reason a slot with a stray in_use byte is left out of the listing, and returns an
 * empty string otherwise.
 */
#include "record/log_slots.h"

namespace exlog::codec {

std::string why_slot_not_shown(const unsigned char *slot)
{
    const unsigned in_use = slot_in_use(slot);
    if (in_use == 0 || in_use == log_record::in_use_mark)
        return {};
    return "in_use is " + std::to_string(in_use) + "; the show command shows a slot only when its in_use is 1" +
           ", so it is not shown";
}

} // namespace exlog::codec
