// A console capture's entry written as --json text is, byte for byte, the
// dump of its JSON value, for entries with members missing, broken off,
// read back from JSON, and with texts that need escapes or are not UTF-8.
#include "viewer/captured_entry.h"

#include <string>

#include <gtest/gtest.h>

#include "viewer/tests/sample_entries.h"

namespace {

using exlog::view::CapturedEntry;

std::string text_of(const CapturedEntry &entry)
{
    std::string text = "[";
    exlog::view::append_captured_json(text, entry);
    return text.substr(1); // written after what the buffer holds already
}

std::string dump_of(const CapturedEntry &entry)
{
    return exlog::view::captured_json(entry).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

struct Case {
    const char *what;
    const char *entry; // its --json object
};

const Case cases[] = {
    {"no member of its record", R"({"source":"c.txt","entry":1,"data_type":1027,"line":3,"record":{}})"},
    {"a whole log record under a stamp",
     R"({"source":"c.txt","entry":2,"device":"edge-1","data_type":1027,)"
     R"("stamp":{"sec":1748736000,"usec":5,"utc":"2025-06-01T00:00:00Z"},"line":3,"catalogue":"sample",)"
     R"("record":{"syserr_text":"Device not responding","dev_id":1,"dev_name":"Line card CPU",)"
     R"("errtype_text":"CATASTROPHIC","dev_err_code":65827,"error_type_index":1,"error_type_text":"Parity error",)"
     R"("dev_err_name":"x","phy_port_layer_name":"y","ports_affected":[8,9,64],"dsap":-1,"uuid":0,)"
     R"("description":"two\nlines","jiffies":4294967295,"time_sec":-2147483648,)"
     R"("time_utc":"1901-12-13T20:45:52Z","time_usec":0,"dev_inst":0}})"},
    {"a partial report under a banner",
     R"({"source":"c.txt","entry":3,"data_type":1028,"log":2147483647,"line":18446744073709551615,)"
     R"("partial":true,"record":{"uuid":-1,"dev_id":65535,"port_bit_map":[],"inband_port_bit_map":[1,64]}})"},
    {"a stamp with no part, and one without its seconds",
     R"({"source":"c.txt","entry":4,"data_type":1027,"stamp":{},"line":3,"record":{"dev_id":7}})"},
    {"only microseconds in its stamp", R"({"source":"c.txt","entry":5,"data_type":1027,"stamp":{"usec":999999},"line":3,"record":{}})"},
    {"an error type index read back as a float",
     R"({"source":"c.txt","entry":6,"data_type":1027,"line":3,"record":{"dev_err_code":65536,"error_type_index":-0.0}})"},
    {"texts that need escapes",
     R"({"source":"\"c\"\\.txt","entry":7,"device":"é\u0001\t","data_type":1027,"line":3,"catalogue":"",)"
     R"("record":{"dev_name":"","description":"\u001f\b\f\r\u007f ü"}})"},
};

TEST(CapturedEntry, WritesTheDumpOfItsJsonValue)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const CapturedEntry entry = exlog::view::test::captured_of(nlohmann::ordered_json::parse(c.entry));
        EXPECT_EQ(text_of(entry), dump_of(entry));
        // Read back from JSON, an entry is written as the JSON gave it.
        EXPECT_EQ(text_of(entry), nlohmann::ordered_json::parse(c.entry).dump());
    }
}

TEST(CapturedEntry, WritesATextThatIsNotUtf8AsDumpReplacesIt)
{
    CapturedEntry entry = exlog::view::test::captured_of(
        nlohmann::ordered_json::parse(R"({"source":"c.txt","entry":1,"data_type":1027,"line":3,"record":{}})"));
    entry.source = "c\xff.txt";
    entry.record.set_text(2, "edge\xc3");     // dev_name
    entry.record.set_text(12, "a\xe2\x82 b"); // description
    EXPECT_EQ(text_of(entry), dump_of(entry));
    EXPECT_NE(text_of(entry).find("\xef\xbf\xbd"), std::string::npos);
}

// The members given, whatever values the ones not given hold from a record
// read before into the same room.
TEST(CapturedEntry, WritesOnlyTheMembersGiven)
{
    CapturedEntry entry = exlog::view::test::captured_of(nlohmann::ordered_json::parse(
        R"({"source":"c.txt","entry":1,"data_type":1027,"line":3,"record":{"dev_id":1,"dev_name":"a","ports_affected":[1]}})"));
    entry.record.reset(exlog::codec::CaptureLayout::log_record);
    entry.record.set_number(11, 9); // uuid
    EXPECT_EQ(text_of(entry), R"({"source":"c.txt","entry":1,"data_type":1027,"line":3,"record":{"uuid":9}})");
}

} // namespace
