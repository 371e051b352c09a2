// The --json text written directly (write_entry_json, append_json_string)
// against nlohmann's dump of the same members (entry_to_json), byte for byte:
// hostile strings of every byte and of every broken UTF-8 form, numbers at
// the ends of their ranges, and every kind of entry, with and without a
// catalogue whose texts are hostile too.
#include "viewer/json_text_writer.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "standin/catalogue.h"
#include "viewer/entry.h"
#include "viewer/entry_to_json.h"
#include "exceptionlog.h"
#include "record/record_encoder.h"

namespace {

using exlog::view::append_json_string;
using exlog::view::Entry;
using nlohmann::ordered_json;

constexpr std::int32_t int_min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t int_max = std::numeric_limits<std::int32_t>::max();

std::string dumped(const ordered_json &value)
{
    return value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

std::string direct(std::string_view text)
{
    std::string out;
    append_json_string(out, text);
    return out;
}

// The bytes of a text, for a failure's message.
std::string hex(std::string_view text)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string shown;
    for (unsigned char c : text) {
        shown += digits[c >> 4];
        shown += digits[c & 0x0F];
        shown += ' ';
    }
    return shown;
}

// The texts of `texts` that the writer writes otherwise than dump, at most
// a few of them, shown in hex.
std::vector<std::string> differing(const std::vector<std::string> &texts)
{
    std::vector<std::string> wrong;
    for (const std::string &text : texts)
        if (direct(text) != dumped(ordered_json(text)) && wrong.size() < 5)
            wrong.push_back(hex(text));
    return wrong;
}

std::string bytes_of(std::initializer_list<unsigned> bytes)
{
    std::string text;
    for (unsigned b : bytes)
        text += static_cast<char>(b);
    return text;
}

TEST(JsonTextString, EveryByteAloneAndAmongText)
{
    std::vector<std::string> texts;
    for (unsigned b = 0; b <= 0xFF; ++b) {
        texts.push_back(bytes_of({b}));
        texts.push_back("a" + bytes_of({b}) + "z\"\\");
        texts.push_back(bytes_of({b}) + "\x01\x1f\x7f");
    }
    EXPECT_EQ(differing(texts), std::vector<std::string>{});
}

// Texts long enough to be checked eight bytes at a time: every byte at
// every place of a plain text of 19 (two words and a rest), the bytes
// beside each kind of byte that needs an escape too.
TEST(JsonTextString, EveryByteAtEveryPlaceOfALongText)
{
    const std::string plain = "Port 9 flapping: 0 ";
    std::vector<std::string> texts = {plain, plain + plain};
    for (std::size_t at = 0; at < plain.size(); ++at)
        for (unsigned b = 0; b <= 0xFF; ++b) {
            std::string text = plain;
            text[at] = static_cast<char>(b);
            texts.push_back(text);
        }
    for (const unsigned near : {0x1Fu, 0x20u, 0x21u, 0x22u, 0x23u, 0x5Bu, 0x5Cu, 0x5Du, 0x7Fu, 0x80u})
        texts.push_back("abcdefg" + bytes_of({near}) + "hijklmnopq");
    EXPECT_EQ(differing(texts), std::vector<std::string>{});
}

TEST(JsonTextString, EveryPairOfBytes)
{
    std::vector<std::string> texts;
    for (unsigned a = 0; a <= 0xFF; ++a)
        for (unsigned b = 0; b <= 0xFF; ++b)
            texts.push_back(bytes_of({a, b}));
    EXPECT_EQ(differing(texts), std::vector<std::string>{});
}

// Three and four bytes from each lead byte of a long character: every
// second byte, and the last bytes at the edges of the continuation range
// and beside it.
TEST(JsonTextString, EveryLeadOfALongCharacterWithEverySecondByte)
{
    constexpr std::array<unsigned, 6> edges = {0x00, 0x41, 0x7F, 0x80, 0xBF, 0xC0};
    std::vector<std::string> texts;
    for (unsigned lead = 0xE0; lead <= 0xFF; ++lead)
        for (unsigned second = 0; second <= 0xFF; ++second)
            for (unsigned third : edges) {
                texts.push_back(bytes_of({lead, second, third}));
                texts.push_back(bytes_of({lead, second, third, 0x22}));
                for (unsigned fourth : edges)
                    texts.push_back(bytes_of({lead, second, third, fourth}));
            }
    EXPECT_EQ(differing(texts), std::vector<std::string>{});
}

TEST(JsonTextString, HostileTexts)
{
    const std::vector<std::string> texts = {
        "",
        std::string("a\0b", 3),
        "quote \" and backslash \\ and slash /",
        "\b\f\n\r\t\x0b\x1b\x7f",
        "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",   // é € and a four-byte character
        "\xC0\xAF", "\xC1\xBF", "\xE0\x80\xAF", "\xE0\x9F\xBF", // overlong forms
        "\xF0\x80\x80\xAF", "\xF0\x8F\xBF\xBF",
        "\xED\xA0\x80", "\xED\xAF\xBF", "\xED\xB0\x80", "\xED\xBF\xBF", // surrogates
        "\xED\xA0\xBD\xED\xB8\x80",                     // a surrogate pair
        "\xED\x9F\xBF", "\xEE\x80\x80",                 // beside them
        "\xF4\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xF7\xBF\xBF\xBF", // past U+10FFFF
        "\xF8\x88\x80\x80\x80", "\xFC\x84\x80\x80\x80\x80", "\xFE", "\xFF",
        "\xC3", "\xE2\x82", "\xF0\x9F\x98", "end \xE2\x82",      // cut short
        "\xC3 \xE2\x82 \xF0\x9F\x98 ",                  // cut short before text
        "\x80", "\xBF", "\x80\x80\x80\x80",             // continuation bytes alone
        "\xC3\xA9\x80", "\xE2\x82\xAC\xAC",            // one too many
        "ok \xE9t\xE9 \"quoted\" \\ \n\x01",            // Latin-1, then escapes after it
        "caf\xC3\xA9 and far past it \xFF",            // a fault well after a good character
        "\xF0\x9F\x98\x80 four bytes, then \xED\xA0\x80",
        "\xEF\xBB\xBF" "byte-order mark",
        std::string(200, '\x7f'),
        std::string(130, '\xC3'),
    };
    EXPECT_EQ(differing(texts), std::vector<std::string>{});
}

TEST(JsonTextString, AppendsToWhatIsThere)
{
    std::string out = "{\"before\":";
    append_json_string(out, "x\ny");
    append_json_string(out, "\xFF");
    EXPECT_EQ(out, "{\"before\":\"x\\ny\"\"\xEF\xBF\xBD\"");
}

// The writer's members of each kind, nested, against the same value built
// and dumped: a missing text (which a platform's catalogue may give) is null.
TEST(JsonTextWriter, MembersOfEveryKind)
{
    std::string out;
    exlog::view::JsonTextWriter w(out);
    w.open();
    w.member("null", static_cast<const char *>(nullptr));
    w.member("text", "a\"\xFF");
    w.member("view", std::string_view("\xE2\x82\xAC\n"));
    w.open("empty");
    w.close();
    w.open("numbers");
    w.member("u8", std::uint8_t{255});
    w.member("i32", int_min);
    w.member("u32", std::uint32_t{0xFFFFFFFF});
    w.member("u64", std::numeric_limits<std::uint64_t>::max());
    w.member("i64", std::numeric_limits<std::int64_t>::min());
    w.member("none", std::vector<unsigned>{});
    w.member("list", std::vector<unsigned>{0, 8, 4294967295u});
    w.close();
    w.member("after", 0);
    w.close();
    ordered_json expected;
    expected["null"] = nullptr;
    expected["text"] = "a\"\xFF";
    expected["view"] = "\xE2\x82\xAC\n";
    expected["empty"] = ordered_json::object();
    expected["numbers"]["u8"] = std::uint8_t{255};
    expected["numbers"]["i32"] = int_min;
    expected["numbers"]["u32"] = std::uint32_t{0xFFFFFFFF};
    expected["numbers"]["u64"] = std::numeric_limits<std::uint64_t>::max();
    expected["numbers"]["i64"] = std::numeric_limits<std::int64_t>::min();
    expected["numbers"]["none"] = std::vector<unsigned>{};
    expected["numbers"]["list"] = std::vector<unsigned>{0, 8, 4294967295u};
    expected["after"] = 0;
    EXPECT_EQ(out, dumped(expected));
}

// Entries of every kind, each written both ways.

Entry entry_of(std::int32_t data_type, const std::vector<unsigned char> &bytes, std::size_t number = 1)
{
    Entry entry;
    entry.source = "a.json";
    entry.number = number;
    entry.place = "a.json, entry " + std::to_string(number);
    entry.data_type = data_type;
    entry.stamp = entry_stamp_t{1751327998, 250000};
    entry.bytes = bytes;
    entry.size = bytes.size();
    return entry;
}

template <class Fields>
Entry record_entry(std::int32_t data_type, const Fields &fields)
{
    const auto bytes = exlog::codec::encode(fields);
    return entry_of(data_type, std::vector<unsigned char>(bytes.begin(), bytes.end()));
}

Entry log_entry(const exlog::codec::LogRecordFields &fields)
{
    return record_entry(EXCEPTIONLOG_DATA_TYPE_LOG_RECORD, fields);
}

Entry report_entry(const exlog::codec::ReportFields &fields)
{
    return record_entry(EXCEPTIONLOG_DATA_TYPE_REPORT, fields);
}

struct Case {
    std::string name;
    Entry entry;
    std::string skipped;
};

std::vector<Case> hostile_entries()
{
    using exlog::codec::LogRecordFields;
    using exlog::codec::ReportFields;
    std::vector<Case> cases;
    // Each byte in the descriptions of both data types.
    for (unsigned b = 0; b <= 0xFF; ++b) {
        const std::string description = "<" + bytes_of({b}) + ">\"\\";
        LogRecordFields log;
        log.description = description;
        cases.push_back({"log record, description byte " + std::to_string(b), log_entry(log), {}});
        ReportFields report;
        report.description = description;
        cases.push_back({"report, description byte " + std::to_string(b), report_entry(report), {}});
    }
    for (const std::string &description :
         {std::string("\xC0\xAF overlong"), std::string("\xED\xA0\x80 surrogate"), std::string("cut \xE2\x82"),
          std::string("\xF4\x90\x80\x80 past the last"), std::string("caf\xC3\xA9 \xF0\x9F\x98\x80 ok"),
          std::string(127, 'x') + "\xC3", std::string(128, '\xFF')}) {
        LogRecordFields log;
        log.description = description;
        cases.push_back({"log record, description " + hex(description), log_entry(log), {}});
        ReportFields report;
        report.description = description.substr(0, 135);
        cases.push_back({"report, description " + hex(description), report_entry(report), {}});
    }

    LogRecordFields low;
    low.dsap = int_min;
    low.uuid = int_min;
    low.time_sec = int_min;
    low.time_usec = int_min;
    low.phy_port_layer = 3;
    low.port_bit_map = ~std::uint64_t{0};
    cases.push_back({"log record, lowest numbers, every port", log_entry(low), {}});
    LogRecordFields high;
    high.syserr_code = 0xFFFFFFFF;
    high.dev_id = 0xFFFF;
    high.errtype = 0xFF;
    high.dev_err_code = 0xFFFFFFFF;
    high.phy_port_layer = 0xFF;
    high.port_bit_map = 0x8000000000000001;
    high.dsap = int_max;
    high.uuid = -1;
    high.jiffies = 0xFFFFFFFF;
    high.in_use = 0xFF;
    high.time_sec = int_max;
    high.time_usec = -1;
    high.dev_inst = 0xFF;
    cases.push_back({"log record, highest numbers", log_entry(high), {}});
    cases.push_back({"log record, all zero", log_entry({}), {}});

    ReportFields report_low;
    report_low.uuid = int_min;
    report_low.time_sec = int_min;
    report_low.time_usec = int_min;
    report_low.port_bit_map.fill(~std::uint64_t{0});
    report_low.inband_port_bit_map = ~std::uint64_t{0};
    cases.push_back({"report, lowest numbers, every port", report_entry(report_low), {}});
    ReportFields report_high;
    report_high.uuid = int_max;
    report_high.dev_id = 0xFFFF;
    report_high.dev_inst = 0xFFFF;
    report_high.exception_type = 0xFF;
    report_high.error_type = 1;
    report_high.dev_err_code = 0xFF;
    report_high.syserr_code = 0xFFFFFFFF;
    report_high.phy_port_layer = 0xFF;
    report_high.port_bit_map[7] = std::uint64_t{1} << 63;
    report_high.time_sec = int_max;
    report_high.time_usec = -1;
    report_high.inband_port_bit_map = 1;
    cases.push_back({"report, highest numbers", report_entry(report_high), {}});

    Entry stamps = log_entry({});
    stamps.stamp = entry_stamp_t{int_min, int_min};
    stamps.number = std::numeric_limits<std::size_t>::max();
    cases.push_back({"lowest stamp, highest entry number", stamps, {}});
    stamps.stamp = entry_stamp_t{int_max, -1};
    cases.push_back({"highest stamp", stamps, {}});

    Entry slot = log_entry(low);
    slot.slot = std::numeric_limits<std::uint64_t>::max();
    slot.log_number = int_min;
    cases.push_back({"slot in use, lowest log number", slot, {}});
    slot.slot = 0;
    slot.log_number.reset();
    cases.push_back({"free slot", slot, {}});

    Entry unreadable;
    unreadable.source = "log\xFF\"\n.json";
    unreadable.number = 2;
    unreadable.unreadable = "3:5: entry 2, record.description: \xC3\x28 \"\\\x01";
    cases.push_back({"unreadable, hostile source and reason", unreadable, {}});
    unreadable.slot = 4; // an unreadable entry has its source, number and reason alone
    cases.push_back({"unreadable slot", unreadable, {}});

    std::vector<unsigned char> every_byte;
    for (unsigned b = 0; b <= 0xFF; ++b)
        every_byte.push_back(static_cast<unsigned char>(b));
    cases.push_back({"data type 1029, every byte", entry_of(1029, every_byte), {}});
    cases.push_back({"data type -1, no bytes", entry_of(-1, {}), {}});
    cases.push_back({"lowest data type", entry_of(int_min, every_byte), {}});
    Entry cut = log_entry(high);
    cut.bytes.resize(100);
    cases.push_back({"log record cut short", cut,
                     "100 bytes, fewer than the 170 that a log record (data type 1027) needs"});
    Entry cut_report = report_entry(report_high);
    cut_report.bytes.resize(3);
    cut_report.slot = 1;
    cut_report.log_number = 7;
    cases.push_back({"report cut short, in a slot", cut_report, "skipped \xFF\xFE \"why\"\t"});
    Entry source = log_entry(high);
    source.source = "\xE2\x82\xAC dir/\xF0\x9F\x98\x80.json";
    cases.push_back({"non-ASCII source", source, {}});
    source.source = std::string("bad \xC0\x80 name\0.json", 17);
    cases.push_back({"invalid UTF-8 and NUL in the source", source, {}});
    return cases;
}

// The number of entries written otherwise than dump; each is named on
// standard error. One buffer for all, as the viewer reuses its line.
int count_differing()
{
    int wrong = 0;
    std::string line;
    for (const Case &c : hostile_entries()) {
        line.clear();
        exlog::view::write_entry_json(line, c.entry, c.skipped);
        const std::string expected = dumped(exlog::view::entry_to_json(c.entry, c.skipped));
        if (line != expected) {
            ++wrong;
            std::cerr << c.name << ":\n  written  " << line << "\n  dump     " << expected << "\n";
        }
    }
    return wrong;
}

TEST(JsonTextEntry, HostileEntriesAsDumpWritesThem)
{
    EXPECT_EQ(count_differing(), 0);
}

// A catalogue in use adds "catalogue" and the record's texts; its texts are
// bytes as the file gave them, hostile ones too, and a code without a text
// gets the platform's own. The catalogue stays in use in the process that
// installs it, so these run in a child of their own.
TEST(JsonTextEntry, HostileCatalogueTexts)
{
    const auto run = [] {
        exlog::standin::Catalogue catalogue;
        catalogue.name = "hostile \"\xFF\"";
        catalogue.file = "hostile.json";
        const std::string texts[] = {"tab\there \"q\" \\", "\xC3\xA9t\xC3\xA9", "\xED\xA0\x80", "\x01\x7f"};
        for (std::int64_t code = 0; code < 4; ++code) {
            catalogue.device_names[code] = texts[code];
            catalogue.phy_layer_names[code] = texts[(code + 1) % 4];
            catalogue.error_type_texts[code] = texts[(code + 2) % 4];
            catalogue.device_error_names[code] = texts[(code + 3) % 4];
            catalogue.system_error_texts[code] = texts[code];
        }
        exlog::standin::use_catalogue(std::move(catalogue));
        int wrong = count_differing();
        for (std::uint32_t code = 0; code < 6; ++code) { // the last two without texts
            exlog::codec::LogRecordFields log;
            log.syserr_code = code;
            log.dev_id = static_cast<std::uint16_t>(code);
            log.phy_port_layer = static_cast<std::uint8_t>(code);
            log.dev_err_code = code | code << 8;
            const Entry entry = log_entry(log);
            std::string line;
            exlog::view::write_entry_json(line, entry, {});
            if (line != dumped(exlog::view::entry_to_json(entry, {}))) {
                ++wrong;
                std::cerr << "code " << code << ": " << line << "\n";
            }
        }
        std::exit(wrong == 0 ? 0 : 1);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
}

} // namespace
