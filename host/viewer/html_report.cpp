/*
 * Collects entries one at a time and turns them into a page only at the end. take decodes an entry
 * to JSON, counts it in tally_ and offers it to table_; heard adds messages to facts_ alongside.
 * finish hands all three to write_page, which calls back into listing_of for a row's text, so a
 * listing is made from the held entry and not when the entry arrives. A message heard after finish
 * no longer reaches the page.
 */
#include "viewer/html_report.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include <sys/stat.h>

#include "exceptionlog.h"
#include "record/record_fields.h"

#include "stdout_capture.h"
#include "viewer/checked_output.h"
#include "viewer/decoded_outputs.h"
#include "viewer/entry_kind.h"
#include "viewer/selection.h"

namespace exlog::view {

namespace {

// A member's value as a line shows it: a text as it is, a code in hex as
// the listing shows a log record's, ports listed.
std::string value_text(const nlohmann::ordered_json &value, codec::CaptureLine line)
{
    if (value.is_string())
        return value.get<std::string>();
    // The value goes through a signed 64-bit integer, so 255 gives "ff(H)" and -1 gives sixteen
    // f's and "(H)"; both fit in the 32 bytes.
    if (line == codec::CaptureLine::hex_code && value.is_number_integer()) {
        char text[32];
        std::snprintf(text, sizeof text, "%" PRIx64 "(H)", static_cast<std::uint64_t>(value.get<std::int64_t>()));
        return text;
    }
    if (value.is_array()) {
        std::string text;
        for (const auto &item : value)
            text += (text.empty() ? "" : ", ") + item.dump();
        return text;
    }
    // By default dump throws on a string that is not valid UTF-8; with replace such bytes become
    // U+FFFD.
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// A console capture's record, which has no bytes for the plug-in: the
// fields that its text carried under their labels, in the listing's
// order, then those that share a line with another.
std::string captured_text(const nlohmann::ordered_json &entry)
{
    std::string text = "Read from a console capture";
    if (const auto line = entry.find("line"); line != entry.end())
        text += " at line " + line->dump();
    text += entry.value("partial", false) ? "; it broke off, and these are the fields read before"
                                          : "; the fields that its text carries";
    text += ":\n\n";
    const auto record = entry.find("record");
    if (record == entry.end() || !record->is_object())
        return text;
    const bool is_report = entry.value("data_type", 0) == EXCEPTIONLOG_DATA_TYPE_REPORT;
    std::vector<codec::RecordMember> members(
        is_report ? std::begin(codec::report_members) : std::begin(codec::log_record_members),
        is_report ? std::end(codec::report_members) : std::end(codec::log_record_members));
    // Members without a label sort as place 99, and the stable sort leaves members of equal place
    // in the order of their table.
    std::stable_sort(members.begin(), members.end(), [](const codec::RecordMember &a, const codec::RecordMember &b) {
        return (a.shown.label.empty() ? 99 : a.shown.place) < (b.shown.label.empty() ? 99 : b.shown.place);
    });
    for (const codec::RecordMember &m : members) {
        const auto value = record->find(std::string(m.name));
        if (value == record->end())
            continue;
        std::string label = m.shown.label.empty() ? std::string(m.name) : std::string(m.shown.label);
        // Pads a short label to 18 columns so that the colons line up; the max keeps a longer one
        // from being cut.
        label.resize(std::max<std::size_t>(label.size(), 18), ' ');
        text += label + ": " + value_text(*value, m.shown.line) + "\n";
    }
    return text;
}

} // namespace

HtmlReport::HtmlReport(Report &report, std::string file, PageFacts facts, const std::string &plugin)
    : report_(report), file_(std::move(file)), facts_(std::move(facts)), listing_(report, "", plugin, false)
{
    // The page's header already names the zone, from facts_.
    listing_.omit_zone_line();
}

void HtmlReport::heard(const std::string &message)
{
    // The count goes on past the limit: after 53 messages, 50 are held and message_count is 53.
    if (facts_.messages.size() < max_messages)
        facts_.messages.push_back(message);
    ++facts_.message_count;
}

void HtmlReport::take(const Entry &entry)
{
    const nlohmann::ordered_json json = decoded_entry(entry, report_);
    // A skipped entry is only counted: it gets no lane, kind or row.
    if (json.contains("skipped")) {
        tally_.skip();
        return;
    }
    const bool by_device = !entry.device.empty();
    // An entry that names no device is put in a lane by its source, and the flag tells the two
    // sorts of lane apart.
    const std::size_t lane = tally_.lane(by_device ? entry.device : entry.source, by_device);
    const std::size_t kind = kind_of_entry(json);
    const std::optional<std::int32_t> time = entry_keys(json).time;
    // Read before tally_.add, so it is the count as it stood before this entry.
    const std::uint64_t number = tally_.entries();
    tally_.add(json, lane, kind, time);
    table_.offer({number, lane, kind, time, entry});
}

std::string HtmlReport::listing_of(const HeldRow &row)
{
    if (row.entry.captured)
        return captured_text(captured_json(*row.entry.captured));
    return test::capture_stdout([&] { listing_.take(row.entry); });
}

void HtmlReport::finish(bool)
{
    if (file_ == "-") {
        write_page(
            tally_, table_, facts_, [this](const HeldRow &row) { return listing_of(row); },
            [](std::string_view piece) { write_checked(stdout, piece); });
        return;
    }
    write_to_file();
}

void HtmlReport::write_to_file()
{
    // A page replaces a file whole, through FILE.tmp; a device or a FIFO
    // (/dev/null, a pipe) is written to as it is, never replaced.
    struct stat status {};
    // Where stat fails, as for a file that does not exist yet, this is false and the page goes
    // through the temporary file.
    const bool in_place = stat(file_.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
    const std::string written = in_place ? file_ : file_ + ".tmp";
    std::FILE *out = std::fopen(written.c_str(), "wb");
    if (out == nullptr) {
        report_.note(written, std::string("cannot create: ") + std::strerror(errno), not_read);
        return;
    }
    // Holds the first failure. The callback cannot stop write_page, so once this is set the later
    // pieces are dropped.
    int error = 0;
    write_page(
        tally_, table_, facts_, [this](const HeldRow &row) { return listing_of(row); },
        [&](std::string_view piece) {
            // Cleared so that an old errno is not taken for this write's; a short write that sets
            // none is told as EIO.
            errno = 0;
            if (error == 0 && std::fwrite(piece.data(), 1, piece.size(), out) != piece.size())
                error = errno != 0 ? errno : EIO;
        });
    // Buffered bytes may fail only here or at the close, so both are checked before the rename.
    // fclose comes first in its condition because the stream must be closed even after an error.
    if (std::fflush(out) != 0 && error == 0)
        error = errno != 0 ? errno : EIO;
    if (std::fclose(out) != 0 && error == 0)
        error = errno != 0 ? errno : EIO;
    if (error != 0) {
        report_.note(written, std::string("cannot write: ") + std::strerror(error), not_read);
        if (!in_place)
            std::remove(written.c_str());
    } else if (!in_place && std::rename(written.c_str(), file_.c_str()) != 0) {
        report_.note(file_, "cannot rename " + written + " to it: " + std::strerror(errno), not_read);
        std::remove(written.c_str());
    }
}

} // namespace exlog::view
