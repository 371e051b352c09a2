/*
 * Turns the byte chunks of an input into entries, pulled one at a time by next(). ByteChunks gives
 * the bytes and marks where an entry starts; ChunkReader holds one chunk ahead of the two entry
 * sources, which find an entry's end by seeing the next one's start. RecordEntries gathers all
 * chunks of an entry into one record, while SlotEntries cuts them into slots and keeps its place
 * in a chunk between calls. Faults, '*' runs and skipping are asked of the ByteChunks itself, so
 * the moment of each such call relative to peek() and take() matters.
 */
#include "viewer/bytes_source.h"

#include <algorithm>

#include "viewer/data_types.h"
#include "record/log_slots.h"

namespace exlog::view {

namespace {

// "1 byte", "2 bytes".
std::string bytes_count(std::uint64_t n)
{
    return std::to_string(n) + (n == 1 ? " byte" : " bytes");
}

class BinaryChunks final : public ByteChunks {
public:
    explicit BinaryChunks(codec::ByteSource &input) : input_(input) {}

    // Fills the chunk with one read, cut to what came. The first call gives a chunk even when
    // nothing was read, which makes an empty input one entry with no bytes; after that an empty
    // read is the end.
    bool next(codec::HexChunk &chunk) override
    {
        chunk.bytes.resize(codec::HexStream::max_chunk_bytes);
        const std::size_t n = input_.read(reinterpret_cast<char *>(chunk.bytes.data()), chunk.bytes.size());
        chunk.bytes.resize(n);
        chunk.starts_entry = first_;
        chunk.line = 0;
        const bool given = n > 0 || first_;
        first_ = false;
        return given;
    }

private:
    codec::ByteSource &input_;
    bool first_ = true;
};

// Reads a chunk ahead: an entry ends where the next begins.
class ChunkReader {
public:
    explicit ChunkReader(std::unique_ptr<ByteChunks> chunks) : chunks_(std::move(chunks)) {}

    // The chunk read ahead, or null at the end.
    const codec::HexChunk *peek()
    {
        // Once next() has told the end it is not asked again, however often the callers peek.
        if (!ahead_ && !ended_) {
            ahead_ = chunks_->next(chunk_);
            ended_ = !ahead_;
        }
        return ahead_ ? &chunk_ : nullptr;
    }
    // Only marks the chunk as used. The next peek() overwrites it, so a pointer from an earlier
    // peek() must not be read past that.
    void take() { ahead_ = false; }
    ByteChunks &chunks() { return *chunks_; }

private:
    std::unique_ptr<ByteChunks> chunks_;
    codec::HexChunk chunk_;
    bool ahead_ = false;
    bool ended_ = false;
};

class RecordEntries final : public EntrySource {
public:
    RecordEntries(std::unique_ptr<ByteChunks> chunks, std::string name, std::int32_t data_type,
                  std::optional<entry_stamp_t> stamp)
        : chunks_(std::move(chunks)), name_(std::move(name)), data_type_(data_type), stamp_(stamp),
          held_(held_bytes(data_type))
    {
    }

    bool next(Entry &entry) override
    {
        while (chunks_.peek() != nullptr) {
            // A fault before the entry's first bytes broke off the one before.
            chunks_.chunks().take_break();
            entry = Entry{};
            entry.source = name_;
            entry.number = ++number_;
            entry.data_type = data_type_;
            for (bool first = true; const codec::HexChunk *chunk = chunks_.peek(); first = false) {
                if (chunk->starts_entry && !first)
                    break;
                // Only what still fits under held_ is kept, while size counts everything: with
                // held_ at 100 and 90 bytes kept, a chunk of 32 adds 10 to bytes and 32 to size.
                const std::size_t keep = std::min(chunk->bytes.size(), held_ - std::min(held_, entry.bytes.size()));
                entry.bytes.insert(entry.bytes.end(), chunk->bytes.begin(),
                                   chunk->bytes.begin() + static_cast<std::ptrdiff_t>(keep));
                entry.size += chunk->bytes.size();
                chunks_.take();
                // With bytes full, the rest of a run needs only counting. This stands before the
                // next peek(), while the run's chunk is still the last one read.
                if (entry.bytes.size() == held_)
                    entry.size += chunks_.chunks().skip_run();
            }
            // Asked after the loop, whose last peek() has read up to the next entry or the end and
            // so has met such a fault. The entry's number stays used.
            if (chunks_.chunks().take_break())
                continue; // broken off where the fault was told
            // Peeking past the first entry tells whether a second follows: the place is "NAME" if
            // none does, else "NAME, entry 1".
            const bool alone = number_ == 1 && chunks_.peek() == nullptr;
            entry.place = alone ? name_ : name_ + ", entry " + std::to_string(number_);
            entry.stamp = stamp_ ? *stamp_ : record_time(data_type_, entry.bytes);
            return true;
        }
        return false;
    }

private:
    ChunkReader chunks_;
    std::string name_;
    std::int32_t data_type_;
    std::optional<entry_stamp_t> stamp_;
    std::size_t held_;
    std::size_t number_ = 0;
};

class SlotEntries final : public EntrySource {
public:
    SlotEntries(std::unique_ptr<ByteChunks> chunks, std::string name, Report &report, SlotPieceStart start = {})
        : chunks_(std::move(chunks)), name_(std::move(name)), report_(report), start_(start)
    {
    }

    bool next(Entry &entry) override
    {
        while (!slots_.whole()) {
            const codec::HexChunk *chunk = chunks_.peek();
            // A nonzero at_ means this chunk's start was dealt with on an earlier round, so its
            // starts_entry must not begin the log again.
            if (chunk == nullptr || (chunk->starts_entry && at_ == 0 && logs_ > 0)) {
                end_log();
                if (chunk == nullptr)
                    return false;
            }
            if (at_ == 0 && (chunk->starts_entry || logs_ == 0))
                begin_log();
            if (passing_over_) {
                chunks_.take();
                continue;
            }
            if (slots_.slots() == codec::max_log_slots || chunks_.chunks().run_left() > slots_.room()) {
                // A '*' run that would bring a hex log so far is not walked.
                report_.note(log_place(), "more than " + std::to_string(codec::max_log_slots) +
                                              " slots, more than a log can be; the rest of it is passed over",
                             some_not_shown);
                chunks_.chunks().skip_entry();
                slots_.drop_partial();
                at_ = 0;
                passing_over_ = true;
                continue;
            }
            // A slot may span chunks and a chunk may hold several slots: from a slot's start, 1000
            // bytes give three slots of 330, and the last 10 begin a fourth.
            at_ += slots_.take(chunk->bytes.data() + at_, chunk->bytes.size() - at_);
            if (at_ == chunk->bytes.size()) {
                chunks_.take();
                at_ = 0;
            }
        }
        entry = Entry{};
        entry.source = name_;
        entry.number = logs_;
        entry.place = log_place();
        entry.data_type = EXCEPTIONLOG_DATA_TYPE_LOG_RECORD;
        entry.bytes.assign(slots_.slot(), slots_.slot() + codec::slot_size);
        entry.size = codec::slot_size;
        entry.stamp = record_time(entry.data_type, entry.bytes);
        entry.slot = slots_.slots();
        // Only slots in use take a number: in use, free, in use gives log numbers 0, none and 1
        // for slots 0, 1 and 2.
        if (codec::slot_in_use(slots_.slot()) == log_record::in_use_mark)
            entry.log_number = shown_++;
        slots_.next_slot();
        return true;
    }

private:
    // A log's slots are given before it is known whether another log follows, so the first one
    // goes by the name alone, unlike a first record.
    std::string log_place() const { return logs_ <= 1 ? name_ : name_ + ", entry " + std::to_string(logs_); }

    void begin_log()
    {
        ++logs_;
        // The start applies to the first log only: with first_slot 100 and shown_before 40, its
        // first slot is 100 and its first in use is 40. Later logs count from 0.
        slots_.restart(logs_ == 1 ? start_.first_slot : 0);
        shown_ = logs_ == 1 ? start_.shown_before : 0;
        pending_end_ = true;
        passing_over_ = false;
    }

    // The bytes after the log's last whole slot, which no slot holds;
    // nothing where a fault, told already, broke the log off.
    void end_log()
    {
        // next() comes here again if called after the end of the input; the leftover bytes are
        // told once.
        if (!pending_end_)
            return;
        pending_end_ = false;
        // Taken before the returns below, so that this log's fault is not held against the next.
        const bool broken = chunks_.chunks().take_break();
        const std::size_t after = slots_.partial_bytes();
        slots_.drop_partial();
        if (after == 0 || broken || passing_over_)
            return;
        // A log of 1000 bytes read from slot 0 leaves "10 bytes after its last whole slot (slot
        // 2)", as slots() is then 3.
        const std::string what =
            slots_.slots() == 0
                ? bytes_count(after) + ", fewer than the 330 of a slot; not shown"
                : bytes_count(after) + " after its last whole slot (slot " + std::to_string(slots_.slots() - 1) +
                      "), fewer than the 330 of a slot; not shown";
        report_.note(log_place(), what, some_not_shown);
    }

    ChunkReader chunks_;
    std::string name_;
    Report &report_;
    SlotPieceStart start_;    // of the first log
    codec::SlotReader slots_; // of the log being read
    std::size_t at_ = 0;      // in the chunk read ahead
    std::size_t logs_ = 0;
    std::int32_t shown_ = 0;
    bool pending_end_ = false;
    bool passing_over_ = false; // the rest of a log past max_log_slots
};

} // namespace

std::unique_ptr<ByteChunks> binary_chunks(codec::ByteSource &input)
{
    return std::make_unique<BinaryChunks>(input);
}

std::unique_ptr<EntrySource> record_entries(std::unique_ptr<ByteChunks> chunks, const std::string &name,
                                            std::int32_t data_type, std::optional<entry_stamp_t> stamp)
{
    return std::make_unique<RecordEntries>(std::move(chunks), name, data_type, stamp);
}

std::unique_ptr<EntrySource> slot_entries(std::unique_ptr<ByteChunks> chunks, const std::string &name,
                                          Report &report)
{
    return std::make_unique<SlotEntries>(std::move(chunks), name, report);
}

// The chunks must begin with the first byte of slot start.first_slot, since no bytes are passed
// over to reach it.
std::unique_ptr<EntrySource> slot_piece_entries(std::unique_ptr<ByteChunks> chunks, const std::string &name,
                                                Report &report, SlotPieceStart start)
{
    return std::make_unique<SlotEntries>(std::move(chunks), name, report, start);
}

} // namespace exlog::view
