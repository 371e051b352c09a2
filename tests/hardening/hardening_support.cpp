/*
 * Builds awkward text, runs the renderers on guarded copies of encoded records while capturing
 * stdout, and cuts single values out of the result.
 */
#include "hardening_support.h"

#include <cstring>

#include "exception_log_record_layout.h"
#include "exceptionlog.h"
#include "guarded_block.h"
#include "stdout_capture.h"

namespace exlog::test {

std::string hostile_text(std::size_t length)
{
    static constexpr char pattern[] = "%n%s%x%p%ls%99999d%%\x01\x1b[2J\xff\xfe\x80\x7f\r\t\b\a";
    std::string text;
    // Whole patterns are appended, without the literal's NUL, until the text is long enough; the
    // surplus is then cut, possibly in the middle of a pattern.
    while (text.size() < length)
        text.append(pattern, sizeof pattern - 1);
    text.resize(length);
    return text;
}

std::string render_log_record(const codec::LogRecordBytes &record)
{
    GuardedBlock block(log_record::read_size);
    // The block's size sets the count, so bytes of the record beyond read_size stay out of the
    // renderer's reach.
    std::memcpy(block.data(), record.data(), block.size());
    return capture_stdout([&] { display_one_exception_log(block.data()); });
}

std::string render_report(const codec::ReportBytes &report)
{
    GuardedBlock block(report.size());
    std::memcpy(block.data(), report.data(), block.size());
    return capture_stdout([&] { display_one_exception_report(block.data()); });
}

std::string value_between(const std::string &output, const std::string &label,
                          const std::string &next_label)
{
    const std::size_t at = output.find(label);
    if (at == std::string::npos)
        return "<no line " + label + ">";
    const std::size_t start = at + label.size();
    // Searching from the value's start lets an empty value match at once and return "".
    const std::size_t end = output.find("\n" + next_label, start);
    if (end == std::string::npos)
        return "<no line " + next_label + " after " + label + ">";
    return output.substr(start, end - start);
}

} // namespace exlog::test
