// Texts that would do harm if the plug-in used them as formats or trusted
// their length: record descriptions without a NUL, catalogue texts of
// 4 KiB, line-card names that fill their buffer to the last byte.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "fake_platform.h"
#include "hardening_support.h"
#include "record/record_encoder.h"
#include "stdout_capture.h"

#include "exceptionlog.h"

namespace exlog::test {
namespace {

enum class Record { log, report };

class HostileText : public testing::Test {
protected:
    void SetUp() override { reset_fake(); }
};

TEST_F(HostileText, LogDescriptionWithoutNulShowsAll128BytesVerbatim)
{
    codec::LogRecordFields fields;
    fields.description = hostile_text(128);
    const std::string out = render_log_record(codec::encode(fields));
    EXPECT_EQ(value_between(out, "Error Description : ", "DSAP              : "), fields.description);
}

TEST_F(HostileText, ReportDescriptionWithoutNulShowsAll135BytesVerbatim)
{
    codec::ReportFields fields;
    fields.description = hostile_text(135);
    const std::string out = render_report(codec::encode(fields));
    EXPECT_EQ(value_between(out, "Error Description : ", "Time              : "), fields.description);
}

// A catalogue text, short or of 4 KiB, shown up to the line's own limit.
struct CatalogueRow {
    const char *name;
    Record record;
    void (*give)(FakePlatform &, const std::string &text);
    const char *label;
    const char *next_label;
    std::size_t limit; // characters shown at most; npos for the whole text
};

void PrintTo(const CatalogueRow &row, std::ostream *os)
{
    *os << row.name;
}

const CatalogueRow catalogue_rows[] = {
    {"ErrorType", Record::log,
     [](FakePlatform &f, const std::string &t) { f.err_type_text = [t](std::int32_t) { return t; }; },
     "Device Error Type : ", "Device Error Name : ", 31},
    {"ErrorName", Record::log,
     [](FakePlatform &f, const std::string &t) { f.deverr_text = [t](std::uint32_t) { return t; }; },
     "Device Error Name : ", "Device Instance   : ", 127},
    {"LogSysError", Record::log,
     [](FakePlatform &f, const std::string &t) { f.syserr_text = [t](std::uint32_t) { return t; }; },
     "Sys Error         : ", "Errtype           : ", std::string::npos},
    {"ReportSysError", Record::report,
     [](FakePlatform &f, const std::string &t) { f.syserr_text = [t](std::uint32_t) { return t; }; },
     "Syserr String     : ", "PhyPortLayer      : ", std::string::npos},
};

class HostileCatalogueText
    : public testing::TestWithParam<std::tuple<CatalogueRow, std::size_t>> {
protected:
    void SetUp() override { reset_fake(); }
};

TEST_P(HostileCatalogueText, IsPrintedAsTextAndCutOnlyAtItsLimit)
{
    const auto &[row, length] = GetParam();
    const std::string text = hostile_text(length);
    row.give(fake(), text);
    const std::string out = row.record == Record::log ? render_log_record(codec::encode(codec::LogRecordFields{}))
                                                      : render_report(codec::encode(codec::ReportFields{}));
    EXPECT_EQ(value_between(out, row.label, row.next_label), text.substr(0, row.limit));
}

INSTANTIATE_TEST_SUITE_P(Catalogues, HostileCatalogueText,
                         testing::Combine(testing::ValuesIn(catalogue_rows), testing::Values(64, 4096)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::to_string(std::get<1>(info.param));
                         });

TEST_F(HostileText, OpcodeNameOf4KiBIsPrintedWhole)
{
    const std::string name = hostile_text(4096);
    fake().answer_opcode = 42;
    fake().opcode_name = [name](std::int32_t) { return name; };
    const std::string out = capture_stdout([] { EXPECT_EQ(exceptionlog_cli(), 1); });
    EXPECT_EQ(out, "Received invalid opcode (" + name + "(42)) waiting for responsefrom Exp logger");
}

// What a line-card service leaves in the name buffer, which it is handed
// without its size, and what the line then shows.
struct NameRow {
    const char *name;
    void (*write)(char *buf, std::size_t capacity);
    std::string (*shown)(std::size_t capacity);
};

void PrintTo(const NameRow &row, std::ostream *os)
{
    *os << row.name;
}

const NameRow name_rows[] = {
    // The plug-in keeps the buffer's last byte a terminator, so a service
    // that fills the buffer shows all but its last byte and nothing past it.
    {"FillsTheBufferWithoutNul", [](char *buf, std::size_t capacity) { std::memset(buf, 'N', capacity); },
     [](std::size_t capacity) { return std::string(capacity - 1, 'N'); }},
    {"FillsAllButTheTerminator",
     [](char *buf, std::size_t capacity) {
         std::memset(buf, 'N', capacity - 1);
         buf[capacity - 1] = '\0';
     },
     [](std::size_t capacity) { return std::string(capacity - 1, 'N'); }},
    {"WritesConversionSpecifiers",
     [](char *buf, std::size_t) { std::memcpy(buf, hostile_text(64).c_str(), 65); },
     [](std::size_t) { return hostile_text(64); }},
    {"WritesNothing", [](char *, std::size_t) {}, [](std::size_t) { return std::string(); }},
};

struct NameLine {
    const char *name;
    Record record;
    bool device; // the device-name lookup, else the physical-layer one
    std::size_t capacity; // the buffer that the renderer hands the service
    const char *label;
    const char *next_label;
};

void PrintTo(const NameLine &line, std::ostream *os)
{
    *os << line.name;
}

const NameLine name_lines[] = {
    {"LogDevice", Record::log, true, 80, "Device Name       : ", "Device Error Code : "},
    {"LogLayer", Record::log, false, 80, "PhyPortLayer      : ", "Port(s) Affected  : "},
    // The report's buffer is larger, for its port list, but a name keeps the
    // 256 bytes that the service is promised.
    {"ReportDevice", Record::report, true, 256, "Device Name       : ", "Device Inst       : "},
    {"ReportLayer", Record::report, false, 256, "PhyPortLayer      : ",
     "Port(s) Affected  : "},
};

class HostileLineCardName : public testing::TestWithParam<std::tuple<NameLine, NameRow>> {
protected:
    void SetUp() override { reset_fake(); }
};

TEST_P(HostileLineCardName, ShowsWhatFitsTheBufferAndNothingPastIt)
{
    const auto &[line, row] = GetParam();
    auto write = [capacity = line.capacity, writer = row.write](std::int32_t, char *buf) { writer(buf, capacity); };
    if (line.device)
        fake().dev_name = write;
    else
        fake().layer_name = write;
    const std::string out = line.record == Record::log ? render_log_record(codec::encode(codec::LogRecordFields{}))
                                                       : render_report(codec::encode(codec::ReportFields{}));
    EXPECT_EQ(value_between(out, line.label, line.next_label), row.shown(line.capacity));
}

INSTANTIATE_TEST_SUITE_P(LineCard, HostileLineCardName,
                         testing::Combine(testing::ValuesIn(name_lines), testing::ValuesIn(name_rows)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// The layer lookup gets the buffer afresh: a device name that filled it
// leaves nothing behind for a layer service that writes nothing.
TEST_F(HostileText, FilledDeviceNameLeavesNothingForTheLayerLine)
{
    for (Record record : {Record::log, Record::report}) {
        const std::size_t capacity = record == Record::log ? 80 : 256;
        reset_fake();
        fake().dev_name = [capacity](std::int32_t, char *buf) { std::memset(buf, 'N', capacity); };
        fake().layer_name = [](std::int32_t, char *) {};
        const std::string out = record == Record::log ? render_log_record(codec::encode(codec::LogRecordFields{}))
                                                      : render_report(codec::encode(codec::ReportFields{}));
        EXPECT_EQ(value_between(out, "PhyPortLayer      : ", "Port(s) Affected  : "), "")
            << (record == Record::log ? "log record" : "report");
    }
}

} // namespace
} // namespace exlog::test
