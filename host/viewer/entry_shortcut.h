// An entry of the shape that entries take almost always, read straight
// from its text into the Entry that entry_from_json gives for it, with no
// JSON value of the entry built: data_type, stamp (sec, usec) and record
// (its fields by name), each once and the record after the data type, ASCII
// on one line. Anything else (another member, a derived one, a \u escape, a
// fraction, a fault of any kind) it leaves to JsonStream and
// entry_from_json, which read it as they always do and say what is wrong.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "json/json_stream.h"
#include "json/member_value.h"
#include "record/record_encoder.h"
#include "viewer/entry.h"

namespace exlog::view {

class EntryShortcut final : public codec::JsonStream::Shortcut {
public:
    // For the entries of the input `name`.
    explicit EntryShortcut(std::string name);

    // Where the next entry that it takes goes, and whether it took the one
    // offered since.
    void fill(Entry &entry)
    {
        entry_ = &entry;
        taken_ = false;
    }
    bool taken() const { return taken_; }

    std::size_t take(std::string_view line, std::size_t number) override;

private:
    class Text;
    std::size_t read(std::string_view line, std::size_t number);
    bool read_stamp(Text &in, entry_stamp_t &stamp);
    static bool read_integer(Text &in, codec::MemberValue &value);
    bool read_value(Text &in, codec::MemberValue &value);
    template <class Fields> bool read_record(Text &in, Fields &fields);

    std::string name_;
    Entry *entry_ = nullptr;
    bool taken_ = false;
    // Kept from entry to entry, so that entries of the same shape cost no
    // allocation to read: the value of a member as it is read, what it
    // needs beside the text (an array's items, a text with escapes
    // decoded), and the fields of each layout.
    codec::MemberValue value_;
    std::vector<codec::MemberValue> ports_;
    std::string decoded_;
    codec::LogRecordFields log_record_;
    codec::ReportFields report_;
    // What a record's fields are before its members are read.
    const codec::LogRecordFields blank_log_record_;
    const codec::ReportFields blank_report_{};
};

} // namespace exlog::view
