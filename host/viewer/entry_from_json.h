// An entry of a JSON input: the object that a person writes, or that the
// viewer's --json wrote, read back into the entry that it gives.
#pragma once

#include <string>

#include "viewer/entry.h"
#include "json/json_entry.h"

namespace exlog::view {

// The entry of a JSON value that JsonStream gave, as the `number`th entry
// of the input `name`. A value that is no entry comes back as an entry
// whose `unreadable` names the place and the fault.
//
// Members: data_type, then the record as fields by name or a text of hex,
// and the stamp, which may be left out (the record's own time). Also those
// that --json writes: source and entry, which name where it came from and
// are taken as they are; bytes (a text of hex) in place of record; skipped,
// slot and log (a slot's stamp, if given, is its record's time); and in the
// record, the members derived from its fields
// (texts, UTC times, ports shown), as stamp.utc is from stamp.sec. Each
// derived member must be what the fields give: one that disagrees with
// them makes the entry unreadable. An entry with a line is one that --json
// gave for a console capture's record: it is read back as such
// (codec::captured_record_from_json), its members as it gives them.
Entry entry_from_json(const std::string &name, const codec::JsonEntry &json);

} // namespace exlog::view
