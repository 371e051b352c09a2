#include "viewer/html_report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "stdout_capture.h"
#include "viewer/checked_output.h"
#include "viewer/decoded_outputs.h"
#include "viewer/entry_kind.h"
#include "viewer/selection.h"

namespace exlog::view {

namespace {

// A console capture's record: what its text carried, a member a line.
std::string captured_text(const nlohmann::ordered_json &entry)
{
    std::string text = "Read from a console capture";
    if (const auto line = entry.find("line"); line != entry.end())
        text += " at line " + line->dump();
    text += entry.value("partial", false) ? "; it broke off there, and these are the fields read before"
                                          : "; the fields that its text carries";
    text += ":\n\n";
    const auto record = entry.find("record");
    if (record == entry.end() || !record->is_object())
        return text;
    for (const auto &[name, value] : record->items())
        text += name + ": " +
                (value.is_string() ? value.get<std::string>()
                                   : value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)) +
                "\n";
    return text;
}

} // namespace

HtmlReport::HtmlReport(Report &report, std::string file, PageFacts facts, const std::string &plugin)
    : report_(report), file_(std::move(file)), facts_(std::move(facts)), listing_(report, "", plugin, false)
{
    listing_.omit_zone_line();
}

void HtmlReport::heard(const std::string &message)
{
    if (facts_.messages.size() < max_messages)
        facts_.messages.push_back(message);
    ++facts_.message_count;
}

void HtmlReport::take(const Entry &entry)
{
    const nlohmann::ordered_json json = decoded_entry(entry, report_);
    if (json.contains("skipped")) {
        tally_.skip();
        return;
    }
    const bool by_device = !entry.device.empty();
    const std::size_t lane = tally_.lane(by_device ? entry.device : entry.source, by_device);
    const std::size_t kind = kind_of_entry(json);
    const std::optional<std::int32_t> time = entry_keys(json).time;
    const std::uint64_t number = tally_.entries();
    tally_.add(json, lane, kind, time);
    table_.offer({number, lane, kind, time, entry});
}

std::string HtmlReport::listing_of(const HeldRow &row)
{
    if (row.entry.captured)
        return captured_text(*row.entry.captured);
    return test::capture_stdout([&] { listing_.take(row.entry); });
}

void HtmlReport::finish(bool)
{
    if (file_ == "-") {
        write_page(tally_, table_, facts_, [this](const HeldRow &row) { return listing_of(row); },
                   [](std::string_view piece) { write_checked(stdout, piece); });
        return;
    }
    write_to_file();
}

void HtmlReport::write_to_file()
{
    const std::string temporary = file_ + ".tmp";
    std::FILE *out = std::fopen(temporary.c_str(), "wb");
    if (out == nullptr) {
        report_.note(temporary, std::string("cannot create: ") + std::strerror(errno), not_read);
        return;
    }
    int error = 0;
    write_page(tally_, table_, facts_, [this](const HeldRow &row) { return listing_of(row); },
               [&](std::string_view piece) {
                   errno = 0;
                   if (error == 0 && std::fwrite(piece.data(), 1, piece.size(), out) != piece.size())
                       error = errno != 0 ? errno : EIO;
               });
    if (std::fflush(out) != 0 && error == 0)
        error = errno != 0 ? errno : EIO;
    if (std::fclose(out) != 0 && error == 0)
        error = errno != 0 ? errno : EIO;
    if (error == 0 && std::rename(temporary.c_str(), file_.c_str()) != 0) {
        report_.note(file_, std::string("cannot rename ") + temporary + " to it: " + std::strerror(errno), not_read);
        std::remove(temporary.c_str());
        return;
    }
    if (error != 0) {
        report_.note(temporary, std::string("cannot write: ") + std::strerror(error), not_read);
        std::remove(temporary.c_str());
    }
}

} // namespace exlog::view
