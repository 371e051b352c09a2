/*
 * Builds the fixed records that the benchmarks print. Each short sketch is widened to a full set
 * of fields, and from those fields come both the encoded bytes for the plug-in and the decoded
 * values for the floor, so the two describe the same record. Device and error texts come from the
 * scripted platform as it stands when a list is first built. The lists are built on first use and
 * then kept, and answer_of strings the encoded log records together into answers of a chosen
 * length.
 */
#include "samples.h"

#include <cstring>
#include <map>
#include <string>

#include "exception_log_record_layout.h"
#include "exception_report_layout.h"
#include "port_lists.h"
#include "scripted_platform.h"

namespace exlog::bench {

namespace {

// The first max_chars characters of text at most, up to its first NUL.
void copy_prefix(char *dst, const char *text, std::size_t max_chars)
{
    // dst needs room for max_chars + 1 bytes: with a limit of 31, a text of 40 characters keeps 31
    // and the NUL goes to dst[31].
    const std::size_t length = strnlen(text, max_chars);
    std::memcpy(dst, text, length);
    dst[length] = '\0';
}

DecodedLogRecord decode(const codec::LogRecordFields &f)
{
    const scripted::Script &texts = scripted::script();
    DecodedLogRecord d{};
    d.dev_id = f.dev_id;
    d.dev_name = texts.dev_name;
    d.dev_err_code = f.dev_err_code;
    copy_prefix(d.err_type, texts.err_type_text, 31);
    copy_prefix(d.err_name, texts.deverr_text, 127);
    d.dev_inst = f.dev_inst;
    d.sys_error = texts.syserr_text;
    d.errtype = log_record::errtype_text(f.errtype);
    d.layer_name = texts.layer_name;
    get_port_num_string_from_bit_map(log_record::ports_from_port_bit_map(f.phy_port_layer, f.port_bit_map),
                                     d.ports);
    copy_prefix(d.description, f.description.c_str(), 127);
    // One trailing newline is dropped, and only after the cut to 127 characters: "CRC errors\n"
    // has 11 characters, and index 10 becomes the NUL. The length check keeps an empty description
    // from being indexed before its start.
    const std::size_t length = std::strlen(d.description);
    if (length > 0 && d.description[length - 1] == '\n')
        d.description[length - 1] = '\0';
    d.dsap = f.dsap;
    d.uuid = f.uuid;
    d.time = f.time_sec;
    d.usec = f.time_usec;
    d.jiffies = f.jiffies;
    return d;
}

// Needs the encoded bytes beside the fields, because the 512-port list is read from the record
// itself.
DecodedReport decode(const codec::ReportFields &f, const codec::ReportBytes &bytes)
{
    const scripted::Script &texts = scripted::script();
    DecodedReport d{};
    d.uuid = f.uuid;
    d.dev_id = f.dev_id;
    d.dev_name = texts.dev_name;
    d.dev_inst = f.dev_inst;
    d.exception_type = report::exception_type_text(f.exception_type);
    d.error_type = report::error_type_text(f.error_type);
    d.dev_err_code = f.dev_err_code;
    d.syserr_code = f.syserr_code;
    d.syserr_text = texts.syserr_text;
    d.layer_name = texts.layer_name;
    write_512_port_list(bytes.data(), report::port_bit_map, d.ports);
    get_port_num_string_from_bit_map(f.inband_port_bit_map, d.inband_ports);
    // Unlike in a log record, a newline at the end of the description stays.
    copy_prefix(d.description, f.description.c_str(), report::description.size);
    d.time = f.time_sec;
    d.usec = f.time_usec;
    return d;
}

// Holds what differs by hand from record to record; log_fields derives the rest from the position
// in the table.
struct LogRecordSketch {
    std::uint16_t dev_id;
    std::uint8_t errtype;
    std::uint32_t dev_err_code;
    std::uint8_t phy_port_layer;
    std::uint64_t port_bit_map; // bit k is port k + 8
    const char *description;
};

// The position of a row sets its times, ids and instance, so moving rows changes the records. The
// longest description has 118 characters and is not cut by decode's limit of 127.
const LogRecordSketch log_sketches[] = {
    {3, 4, 0x00010102, 1, 0, "Single-bit ECC error corrected in the packet buffer memory\n"},
    {17, 2, 0x0001F300, 3, 0x17, // ports 8-10, 12
     "Parity error in the forwarding table\n"},
    {17, 3, 0x00020411, 3, (std::uint64_t{1} << 9) | (std::uint64_t{0xFF} << 25), // ports 17, 33-40
     "Link down: loss of signal on the optics"},
    {5, 3, 0x00030207, 2, 0, "Temperature sensor above the warning threshold (78 C)\n"},
    {22, 1, 0x0004E001, 3, std::uint64_t{1} << 56, // port 64
     "CRC errors\n"},
    {9, 2, 0x00050A33, 0, 0,
     "Descriptor ring of the host interface stalled for more than 500 ms; the queue was flushed and "
     "restarted by the driver\n"},
    {31, 2, 0x00060C02, 3, (std::uint64_t{1} << 57) - 1, // ports 8-64
     "Fabric link retrain on every port of the card after a clock glitch on the backplane\n"},
    {2, 1, 0x00070D01, 1, 0, "Watchdog expired on the line card CPU; the card was reset\n"},
};

codec::LogRecordFields log_fields(const LogRecordSketch &s, int i)
{
    codec::LogRecordFields f;
    f.syserr_code = 0x41000000U + static_cast<std::uint32_t>(i);
    f.dev_id = s.dev_id;
    f.errtype = s.errtype;
    f.dev_err_code = s.dev_err_code;
    f.phy_port_layer = s.phy_port_layer;
    f.port_bit_map = s.port_bit_map;
    f.dsap = 1200 + i;
    f.uuid = 655360 + 17 * i;
    f.description = s.description;
    f.jiffies = 0x1A2B3C00U + static_cast<std::uint32_t>(i) * 0x1F3U;
    f.in_use = log_record::in_use_mark;
    // The steps of 3671 seconds match stamp_samples: record 1 gets 1700003671, the second stamp's
    // time.
    f.time_sec = 1700000000 + i * 3671;
    f.time_usec = 1000 * i + 17;
    // The instances run through 0 to 3 and start again, so record 5 has instance 1.
    f.dev_inst = static_cast<std::uint8_t>(i % 4);
    return f;
}

struct ReportSketch {
    std::uint8_t exception_type;
    std::uint8_t error_type;
    // The list does not own its numbers; they last because report_sketches is initialised in place
    // with static lifetime.
    std::initializer_list<unsigned> ports;
    std::uint64_t inband_ports;
    const char *description;
};

const ReportSketch report_sketches[] = {
    {1, 2, {1, 2, 3, 17}, 0x3, "Link flap on the backplane"},
    {2, 1, {48, 49}, 0, "Transient error on the management bus, recovered after a retry"},
    {6, 2, {}, 0x100, "Fan tray 2 running below its nominal speed"},
    {3, 2, {5, 100, 101, 102, 103, 260}, 0x5, "Port group reset after repeated loss of alignment"},
};

codec::ReportFields report_fields(const ReportSketch &s, int i)
{
    codec::ReportFields f;
    f.uuid = 9000 + i;
    f.dev_id = static_cast<std::uint16_t>(17 + i);
    f.dev_inst = static_cast<std::uint16_t>(i);
    f.exception_type = s.exception_type;
    f.error_type = s.error_type;
    f.dev_err_code = static_cast<std::uint8_t>(14 + i);
    f.syserr_code = 0x41000005U + static_cast<std::uint32_t>(i);
    f.phy_port_layer = 3;
    // An empty list, as in the third sketch, leaves the map as the new fields have it.
    for (unsigned port : s.ports)
        codec::add_report_port(f.port_bit_map, port);
    f.description = s.description;
    f.time_sec = 1700000000 + i * 977;
    // Stays below a full second only for i up to 3, which gives 750004; a fifth sketch would reach
    // 1000004.
    f.time_usec = 4 + 250000 * i;
    f.inband_port_bit_map = s.inband_ports;
    return f;
}

} // namespace

const std::vector<LogRecordSample> &log_record_samples()
{
    // Built once, on the first call; later calls return the same vector, so references to its
    // samples stay valid.
    static const std::vector<LogRecordSample> samples = [] {
        std::vector<LogRecordSample> built;
        int i = 0;
        for (const LogRecordSketch &sketch : log_sketches) {
            const codec::LogRecordFields fields = log_fields(sketch, i++);
            built.push_back({codec::encode(fields), decode(fields)});
        }
        return built;
    }();
    return samples;
}

const std::vector<ReportSample> &report_samples()
{
    static const std::vector<ReportSample> samples = [] {
        std::vector<ReportSample> built;
        int i = 0;
        for (const ReportSketch &sketch : report_sketches) {
            const codec::ReportFields fields = report_fields(sketch, i++);
            // Encoded first, as decode reads the port list from these bytes.
            const codec::ReportBytes bytes = codec::encode(fields);
            built.push_back({bytes, decode(fields, bytes)});
        }
        return built;
    }();
    return samples;
}

const std::vector<StampSample> &stamp_samples()
{
    // The zero microseconds of the first stamp take print_stamp_header's short form, the others
    // the long one, where 999999 fills the six places and 123 is padded. The seconds are repeated
    // as the value given to ctime.
    static const std::vector<StampSample> samples = {
        {{1700000000, 0}, 1700000000},
        {{1700003671, 123}, 1700003671},
        {{1700007342, 999999}, 1700007342},
        {{1700011013, 50}, 1700011013},
    };
    return samples;
}

const std::vector<unsigned char> &answer_of(std::size_t count)
{
    static std::map<std::size_t, std::vector<unsigned char>> answers;
    // One answer is kept for each count. Adding others to a std::map does not move it, so a
    // returned reference stays valid.
    std::vector<unsigned char> &answer = answers[count];
    if (answer.empty()) {
        const auto &records = log_record_samples();
        answer.reserve(count * log_record::size);
        for (std::size_t i = 0; i < count; ++i) {
            // The records repeat in turn: with 8 samples, a count of 10 gives records 0 to 7, then
            // 0 and 1.
            const auto &bytes = records[i % records.size()].bytes;
            answer.insert(answer.end(), bytes.begin(), bytes.end());
        }
    }
    return answer;
}

} // namespace exlog::bench
