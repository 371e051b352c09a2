// The viewer's readers of a log given as text, each against the path that
// reads the same records in the form that costs least (paired rounds):
// - a whole log as an xxd dump, decoded and shown by the show command,
//   against the same log as binary, shown by the show command;
// - a console capture of the show command's listing, read into records,
//   against the same records as JSON Lines, read into JSON values.
#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "capture/capture_text.h"
#include "exceptionlog.h"
#include "hex/hex_stream.h"
#include "json/json_stream.h"
#include "paired_rounds.h"
#include "samples.h"
#include "scripted_platform.h"
#include "stdout_capture.h"
#include "text/byte_source.h"

namespace exlog::bench {

namespace {

// xxd's dump: sixteen bytes a line in groups of two, then the text column.
std::string xxd_of(const std::vector<unsigned char> &bytes)
{
    std::string text;
    // Room for the longest piece: sixteen offset digits of a 64-bit size, the colon and the
    // terminator make 18.
    char part[24];
    for (std::size_t at = 0; at < bytes.size(); at += 16) {
        std::snprintf(part, sizeof part, "%08zx:", at);
        text += part;
        std::string column;
        // Runs past the last byte on purpose, so a short last line is padded to full width and its
        // text column stays aligned. With 330 bytes, the line at 00000140 holds 10 bytes; the
        // other 6 places add 15 blanks, 12 for digits and 3 between groups.
        for (std::size_t i = at; i < at + 16; ++i) {
            if (i % 2 == 0)
                text += ' ';
            if (i < bytes.size()) {
                std::snprintf(part, sizeof part, "%02x", bytes[i]);
                text += part;
                column += bytes[i] >= 0x20 && bytes[i] < 0x7F ? static_cast<char>(bytes[i]) : '.';
            } else {
                text += "  ";
            }
        }
        text += "  " + column + "\n";
    }
    return text;
}

// Starts from a fresh script, so nothing set by an earlier run carries over. The script gets a
// pointer into `answer`, not a copy made here, so the vector must stay alive and unchanged during
// the call.
void show(const std::vector<unsigned char> &answer)
{
    scripted::Script &script = scripted::script();
    script = scripted::Script{};
    script.payload = answer.data();
    script.payload_size = static_cast<std::uint32_t>(answer.size());
    benchmark::DoNotOptimize(exceptionlog_display());
}

void hex_dump_of_log(benchmark::State &state)
{
    const auto records = static_cast<std::size_t>(state.range(0));
    const std::vector<unsigned char> &answer = answer_of(records);
    const std::string dump = xxd_of(answer);
    // Both buffers live outside the timed functions, so later rounds reuse their capacity, and
    // `decoded` can be compared after timing.
    std::vector<unsigned char> decoded;
    std::vector<unsigned char> copied;
    const PairedTimes times = time_in_rounds(
        state,
        [&] {
            // Without this, each round would append to the last one's bytes and the comparison
            // below would fail.
            decoded.clear();
            codec::MemorySource source(dump);
            codec::HexStream stream(source);
            codec::HexChunk chunk;
            while (stream.next(chunk))
                decoded.insert(decoded.end(), chunk.bytes.begin(), chunk.bytes.end());
            show(decoded);
        },
        [&] {
            // The reference fills a buffer of its own too, so the ratio sets decoding against a
            // plain copy, with the same display cost on both sides.
            copied.assign(answer.begin(), answer.end());
            show(copied);
        });
    // Checked outside the timed part, on the bytes of the last round.
    if (decoded != answer)
        state.SkipWithError("the dump does not give the log's bytes");
    // Seconds of a round spread over its records: 0.003 s for 30000 records is 100 ns each.
    state.counters["ns_per_record"] = times.first_seconds * 1e9 / static_cast<double>(records);
    state.counters["reference_ns_per_record"] = times.second_seconds * 1e9 / static_cast<double>(records);
    state.counters["ratio"] = times.ratio;
}

// The records of an answer as JSON Lines, a member for each field that the
// listing shows.
std::string json_lines_of(std::size_t records)
{
    const auto &samples = log_record_samples();
    std::string text;
    for (std::size_t i = 0; i < records; ++i) {
        // Takes the samples in turn, as the answer does, so both inputs hold the same sequence of
        // records.
        const DecodedLogRecord &r = samples[i % samples.size()].decoded;
        // Texts go in without escaping, so a sample with a quote, backslash or control byte in
        // these fields would break the JSON. The description is a fixed text instead of the
        // sample's, which may end in a newline.
        text += "{\"dev_id\":" + std::to_string(r.dev_id) + ",\"dev_name\":\"" + r.dev_name +
                "\",\"dev_err_code\":" + std::to_string(r.dev_err_code) + ",\"error_type_text\":\"" + r.err_type +
                "\",\"dev_err_name\":\"" + r.err_name + "\",\"dev_inst\":" + std::to_string(r.dev_inst) +
                ",\"syserr_text\":\"" + r.sys_error + "\",\"errtype_text\":\"" + r.errtype +
                "\",\"phy_port_layer_name\":\"" + r.layer_name + "\",\"ports_affected\":\"" + r.ports +
                "\",\"description\":\"port down\",\"dsap\":" + std::to_string(r.dsap) +
                ",\"uuid\":" + std::to_string(r.uuid) + ",\"time_sec\":" + std::to_string(r.time) +
                ",\"time_usec\":" + std::to_string(r.usec) + ",\"jiffies\":" + std::to_string(r.jiffies) + "}\n";
    }
    return text;
}

void capture_of_log(benchmark::State &state)
{
    const auto records = static_cast<std::size_t>(state.range(0));
    const std::vector<unsigned char> &answer = answer_of(records);
    // Captured once before timing, so the rounds measure reading alone and not printing.
    const std::string listing = test::capture_stdout([&] { show(answer); });
    const std::string lines = json_lines_of(records);
    std::size_t read = 0;
    std::size_t entries = 0;
    const PairedTimes times = time_in_rounds(
        state,
        [&] {
            // Reset each round, so the check at the end sees the count of one round, not a sum.
            read = 0;
            // Problems are discarded here; one is noticed only if it changes the number of
            // records.
            codec::CaptureReader reader([&](codec::CaptureRecord &&) { ++read; }, [](codec::CaptureProblem &&) {});
            std::size_t number = 0;
            for (std::size_t at = 0; at < listing.size();) {
                std::size_t end = listing.find('\n', at);
                if (end == std::string::npos)
                    end = listing.size();
                reader.feed(std::string_view(listing).substr(at, end - at), ++number);
                // Steps over the newline. For "a\nb" the starts are 0 and 2, then 4 ends the loop;
                // a final newline adds no empty line.
                at = end + 1;
            }
            // Inside the timed part, so work done at the end of the input counts too.
            reader.finish();
        },
        [&] {
            codec::MemorySource source(lines);
            codec::JsonStream stream(source);
            codec::JsonEntry entry;
            entries = 0;
            while (stream.next(entry))
                ++entries;
            // Keeps the last entry's value observable, so the compiler cannot drop the work behind
            // it.
            benchmark::DoNotOptimize(entry.value());
        });
    // Both counts must match, or the times per record would be divided by the wrong number.
    if (read != records || entries != records)
        state.SkipWithError("a reader did not give every record");
    state.counters["ns_per_record"] = times.first_seconds * 1e9 / static_cast<double>(records);
    state.counters["reference_ns_per_record"] = times.second_seconds * 1e9 / static_cast<double>(records);
    state.counters["ratio"] = times.ratio;
}

} // namespace

// The argument is the number of records: at 330 bytes each, 9.9 MB of log and about 42 MB of dump.
// Manual time makes the benchmark report the times handed to it, not the whole loop's.
BENCHMARK(hex_dump_of_log)->Arg(30000)->UseManualTime()->MinTime(2)->Unit(benchmark::kMillisecond);
BENCHMARK(capture_of_log)->Arg(10000)->UseManualTime()->MinTime(2)->Unit(benchmark::kMillisecond);

} // namespace exlog::bench
