// The entries of binary and hex inputs: their bytes come a chunk at a
// time, and an entry is a record, or with --type slots a whole log read a
// slot at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "viewer/entry_source.h"
#include "hex/hex_stream.h"

namespace exlog::view {

// The bytes of the entries of an input, a chunk at a time; the input's
// first chunk starts an entry, as does each where a new one begins.
class ByteChunks {
public:
    virtual ~ByteChunks() = default;
    // The next chunk; false at the end of the input.
    virtual bool next(codec::HexChunk &chunk) = 0;
    // Whether a fault broke off an entry since it was asked last.
    virtual bool take_break() { return false; }
    // Passes over the rest of a '*' run that the last chunk came from, and
    // gives how many bytes that was (HexStream::skip_run).
    virtual std::uint64_t skip_run() { return 0; }
    // The bytes of that run still to come (HexStream::run_left).
    virtual std::uint64_t run_left() const { return 0; }
    // Passes over the rest of the entry (HexStream::skip_entry).
    virtual void skip_entry() {}
};

// A binary input: one entry, its bytes as they are, from the first chunk,
// which an empty input gives too (with no bytes).
std::unique_ptr<ByteChunks> binary_chunks(codec::ByteSource &input);

// Hex text: the entries that HexStream finds in it (several dumps pasted
// one after another are several entries). A line that cannot be read is
// the report's input fault, and its entry is broken off there: it is not
// shown, though it keeps its number. An input without a line of hex gives
// one entry with no bytes, as an empty binary input does.
std::unique_ptr<ByteChunks> hex_chunks(Input &input, Report &report);

// One entry of the data type for each entry of the chunks. It holds the
// first held_bytes(data_type) bytes and counts the rest, a '*' run at once.
// An input of one entry names it by the input's name alone, an input of
// more "NAME, entry N". Its stamp is `stamp` or else its record's own time.
std::unique_ptr<EntrySource> record_entries(std::unique_ptr<ByteChunks> chunks, const std::string &name,
                                            std::int32_t data_type, std::optional<entry_stamp_t> stamp);

// The slots of a log of 330-byte slots for each entry of the chunks, one
// entry per slot, in use or not; slots in use are numbered from 0 as the
// show command numbers them. Bytes after a log's last whole slot are
// reported (status 1), never given as a slot; so is the rest of a log
// past codec::max_log_slots, which a '*' run may stand for. The first log
// is named by the input's name, later ones "NAME, entry N".
std::unique_ptr<EntrySource> slot_entries(std::unique_ptr<ByteChunks> chunks, const std::string &name,
                                          Report &report);

// Where a piece of a binary log begins: the index of its first slot, and
// the slots in use before it, so that its slots and banners are numbered
// as the whole log's.
struct SlotPieceStart {
    std::uint64_t first_slot = 0;
    std::int32_t shown_before = 0;
};

// The slots of a piece of one log, cut at a slot's end.
std::unique_ptr<EntrySource> slot_piece_entries(std::unique_ptr<ByteChunks> chunks, const std::string &name,
                                                Report &report, SlotPieceStart start);

} // namespace exlog::view
