// Any record as the plug-in prints it, read back by the capture reader:
// one record, whose members are what the record's bytes and the platform's
// answers give, as far as the text carries them. The first byte chooses:
// bit 0 the layout (log record, report); bits 1 and 2 the form (alone,
// under the viewer's entry header, in the show command's listing; a report
// is never in the listing and goes under a header); bit 3 a time zone with
// summer time. A header's stamp is the next 8 bytes (seconds, then usec,
// big-endian); the rest is the record.
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "big_endian.h"
#include "capture/capture_text.h"
#include "viewer/carried_fields.h"
#include "exception_log_record_layout.h"
#include "exception_report_layout.h"
#include "exceptionlog.h"
#include "fuzz_platform.h"
#include "fuzz_record.h"
#include <exceptionlog/platform/error_catalogues.h>
#include <exceptionlog/platform/linecard.h>
#include "record/record_decoder.h"
#include "stdout_capture.h"
#include "text/utc_text.h"

using namespace exlog;
using fuzz::require;
using nlohmann::ordered_json;

namespace {

enum class Form { alone, under_header, in_listing };

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::uint8_t choice = size > 0 ? data[0] : 0;
    const bool is_log = (choice & 1U) == 0;
    const unsigned form_bits = (choice >> 1) & 3U;
    const Form form = form_bits == 0 ? Form::alone : form_bits == 2 && is_log ? Form::in_listing : Form::under_header;
    setenv("TZ", (choice & 8U) != 0 ? "CET-1CEST,M3.5.0,M10.5.0/3" : "UTC", 1);
    tzset();
    std::size_t at = size > 0 ? 1 : 0;
    entry_stamp_t stamp{0, 0};
    if (form == Form::under_header) {
        const auto stamp_bytes = fuzz::exact_block(data + at, size - at, 8);
        stamp.sec = static_cast<std::int32_t>(be32(stamp_bytes.get()));
        stamp.usec = static_cast<std::int32_t>(be32(stamp_bytes.get() + 4));
        at = size - at < 8 ? size : at + 8;
    }
    const std::size_t record_size = is_log ? log_record::size : report::size;
    const auto record = fuzz::exact_block(data + at, size - at, record_size);
    if (form == Form::in_listing)
        record[log_record::in_use.offset] = log_record::in_use_mark;

    const std::string text = test::capture_stdout([&] {
        switch (form) {
        case Form::alone:
            if (is_log)
                display_one_exception_log(record.get());
            else
                display_one_exception_report(record.get());
            break;
        case Form::under_header:
            exceptionlog_display_func(is_log ? EXCEPTIONLOG_DATA_TYPE_LOG_RECORD : EXCEPTIONLOG_DATA_TYPE_REPORT,
                                      &stamp, record.get());
            break;
        case Form::in_listing: {
            fuzz::Exchange exchange;
            exchange.payload = record.get();
            exchange.payload_size = record_size;
            fuzz::begin_exchange(exchange);
            require(fuzz::end_exchange(exceptionlog_cli()), "the show command did not walk its answer");
            break;
        }
        }
    });

    std::size_t records = 0;
    std::size_t notes = 0;
    codec::CaptureReader reader(
        [&](codec::CaptureRecord &&got) {
            ++records;
            require(got.layout == (is_log ? codec::CaptureLayout::log_record : codec::CaptureLayout::report),
                    "a record read back in another layout");
            require(got.log_number == (form == Form::in_listing ? std::optional<std::int32_t>(0) : std::nullopt),
                    "a record read back with another banner");
            require(got.stamp.has_value() == (form == Form::under_header), "a record read back with another header");
            if (got.stamp) {
                require(got.stamp->usec == stamp.usec, "a stamp read back with other microseconds");
                require(got.stamp->sec == (view::shown_twice(stamp.sec) ? std::nullopt : std::optional(stamp.sec)),
                        "a stamp read back with other seconds");
            }
            const ordered_json want = is_log ? view::carried_log_record(record.get()) : view::carried_report(record.get());
            const ordered_json fields = codec::captured_fields_json(got.fields);
            if (fields != want) {
                std::fprintf(stderr, "%s\nread: %s\nwant: %s\n", text.c_str(),
                             fields.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str(),
                             want.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
                fuzz::fail("a record read back with other members");
            }
        },
        [&](codec::CaptureProblem &&problem) {
            if (problem.record_skipped) {
                std::fprintf(stderr, "%s\n%s\n", text.c_str(), problem.text().c_str());
                fuzz::fail("a record of the plug-in's own text skipped");
            }
            ++notes;
        },
        // The plug-in's own listing, as it printed it: no terminal wrapped
        // it (a description line of the terminal's width is read as the
        // viewer's --wrap-width 0 reads it).
        codec::CaptureOptions{0});
    std::size_t line = 0;
    for (std::size_t from = 0; from < text.size();) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos)
            end = text.size();
        reader.feed(std::string_view(text).substr(from, end - from), ++line);
        from = end + 1;
    }
    reader.finish();
    require(records == 1, "not one record read back");
    const std::int32_t time_sec =
        static_cast<std::int32_t>(be32(record.get() + (is_log ? log_record::time_sec.offset : report::time_sec.offset)));
    const std::size_t twice =
        (view::shown_twice(time_sec) ? 1U : 0U) + (form == Form::under_header && view::shown_twice(stamp.sec) ? 1U : 0U);
    require(notes == twice, "a note for a time that the zone shows once, or none for one shown twice");
    return 0;
}
