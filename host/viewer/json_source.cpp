/*
 * Turns the values of a JSON stream into entries, one for each call of next. The stream is handed
 * the shortcut, which can fill the caller's entry directly; a value that it does not take is left
 * in json_ and goes through entry_from_json, and a slot without a number is then numbered here.
 * For a piece of JSON Lines, read_as_whole means something only once next has returned false, as
 * its counts grow with the reading.
 */
#include "viewer/json_source.h"

#include <cstdint>

#include "viewer/entry_from_json.h"
#include "viewer/entry_shortcut.h"
#include "json/json_stream.h"

namespace exlog::view {

namespace {

codec::JsonStream::Options stream_options(const std::optional<JsonLinesStart> &start)
{
    codec::JsonStream::Options options;
    if (start) {
        options.lines_after = true;
        options.first_line = start->first_line;
        options.values_before = start->values_before;
    }
    return options;
}

class JsonEntries final : public JsonLinesPiece {
public:
    JsonEntries(codec::ByteSource &bytes, std::string name, Report &report, std::optional<JsonLinesStart> start = {})
        : name_(std::move(name)), report_(report), stream_(bytes, stream_options(start)), shortcut_(name_), first_(!start),
          values_before_(start ? start->values_before : 0)
    {
    }

    bool read_as_whole(std::size_t lines_with_values) const override
    {
        // The stream's count takes in the values before the piece, so they are taken off: with 40
        // before it and 100 counted, 60 lines must hold values.
        return stream_.form() == codec::JsonStream::Form::lines && !numbered_by_before_ &&
               stream_.values_read() - values_before_ == lines_with_values;
    }

    bool next(Entry &entry) override
    {
        while (!stopped_) {
            try {
                shortcut_.fill(entry);
                if (!stream_.next(json_, shortcut_))
                    return false;
            } catch (const codec::JsonInputError &e) {
                // A fault gives no entry: the loop tries the next value where the stream can
                // continue, else stopped_ makes this and each later call return false.
                report_.input_fault(name_ + ":" + e.what());
                stopped_ = !stream_.can_continue();
                continue;
            }
            if (shortcut_.taken()) {
                first_ = false;
                return true;
            }
            // A piece with a start has first_ false from the outset, so it skips this check. A
            // fault leaves first_ set, so the check waits for the first value that can be read.
            if (first_ && stream_.form() != codec::JsonStream::Form::array && !json_.value().is_object()) {
                const codec::TextPosition at = json_.position(nlohmann::json::json_pointer{});
                report_.input_fault(name_ + ":" + codec::JsonInputError(at, "expected an array of entries, JSON "
                                                                             "Lines of entries or one entry, got " +
                                                                                 std::string(json_.value().type_name()))
                                                      .what());
                stopped_ = true;
                return false;
            }
            first_ = false;
            entry = entry_from_json(name_, json_);
            if (is_shown_slot(entry)) {
                // A given number moves the count: after Log# 7 an unnumbered slot gets 8. A later
                // piece counts from 0 again, so numbering a slot there makes read_as_whole false.
                if (!entry.log_number) {
                    entry.log_number = next_log_;
                    numbered_by_before_ = numbered_by_before_ || values_before_ > 0;
                }
                // A log holds far fewer slots than the numbers go; one that
                // names the last number keeps it for the slots after it.
                next_log_ = *entry.log_number == INT32_MAX ? INT32_MAX : *entry.log_number + 1;
            }
            return true;
        }
        return false;
    }

private:
    // Must stay declared before shortcut_, which is built from it: members are initialised in the
    // order of declaration.
    std::string name_;
    Report &report_;
    codec::JsonStream stream_;
    codec::JsonEntry json_;
    EntryShortcut shortcut_; // for entries of the common shape
    bool first_ = true;
    bool stopped_ = false;
    std::int32_t next_log_ = 0;
    std::size_t values_before_ = 0;
    // A slot of a later piece numbered as if no slot came before the piece.
    bool numbered_by_before_ = false;
};

} // namespace

std::unique_ptr<EntrySource> json_source(Input &input, Report &report)
{
    return std::make_unique<JsonEntries>(input, input.name(), report);
}

std::unique_ptr<JsonLinesPiece> json_lines_piece(codec::ByteSource &bytes, const std::string &name, Report &report,
                                                 std::optional<JsonLinesStart> start)
{
    return std::make_unique<JsonEntries>(bytes, name, report, start);
}

std::unique_ptr<EntrySource> json_source(codec::ByteSource &bytes, const std::string &name, Report &report)
{
    return std::make_unique<JsonEntries>(bytes, name, report);
}

} // namespace exlog::view
