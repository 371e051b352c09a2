/*
 * Passes the zone to the host programs' shared routine and rethrows its TimeZoneError as the
 * viewer's UsageError.
 */
#include "viewer/time_zone.h"

#include "common/time_zone_option.h"
#include "viewer/view_options.h"

namespace exlog::view {

std::string use_time_zone(const std::optional<std::string> &zone)
{
    try {
        return host::use_time_zone(zone);
    } catch (const host::TimeZoneError &e) {
        throw UsageError(e.what());
    }
}

} // namespace exlog::view
