// What makes two entries the same record of the same device, as
// --new-since compares them (new_since.h): a 128-bit hash of the device's
// name and the record, so that an input's records are held in 16 bytes
// each, whatever their size.
//
// An entry with bytes is its data type and the bytes that hold its fields
// (the renderer's, min_size of its layout), a log record's in_use taken as
// 0: a record that stayed in its slot through a later listing of the ring,
// and the same record exported as JSON, are the same. An entry of a data
// type without a layout is all of its bytes and their count. A console
// capture's record is its data type and the members of its "record", which
// are what its text carries, in any order (a capture's --json read back is
// the same as the capture). A skipped entry has none.
//
// A log record or report with bytes is compared with a capture's record by
// what a capture of its listing would carry (carried_fields.h), in the
// process's zone and catalogue: carried_identity_of.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>

#include "viewer/entry.h"

namespace exlog::view {

struct EntryIdentity {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    auto operator<=>(const EntryIdentity &) const = default;
};

std::optional<EntryIdentity> identity_of(const Entry &entry);

// For a log record or report with bytes, the identity that a console
// capture of its listing has; for a capture's record, its identity; none
// for other entries.
std::optional<EntryIdentity> carried_identity_of(const Entry &entry);

// A 128-bit hash of byte strings added one after another; each string's
// length goes in with it, so that ("ab", "c") and ("a", "bc") differ. The
// same bytes give the same hash on every machine.
class IdentityHash {
public:
    IdentityHash &add(std::string_view bytes);
    IdentityHash &add(std::uint64_t number);
    EntryIdentity result() const;

private:
    void word(std::uint64_t w);

    std::uint64_t a_ = 0x9e3779b97f4a7c15U;
    std::uint64_t b_ = 0xc2b2ae3d27d4eb4fU;
    std::uint64_t words_ = 0;
};

} // namespace exlog::view
