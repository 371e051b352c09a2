// The catalogue files of the stand-in: what a file gives the platform
// functions, and how each fault of a file is named, with its place.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "standin/catalogue.h"
#include <exceptionlog/platform/error_catalogues.h>
#include <exceptionlog/platform/linecard.h>
#include "standin/exceptionlog_standin.h"
#include "standin/opcode_names.h"

namespace exlog::standin {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

// A catalogue's text, one member a line: line 2 the name, lines 3 to 8 the
// tables in the order of the format, then the member added, if any. A
// member given as "" is left out.
std::string catalogue_text(const std::map<std::string, std::string> &members, const std::string &added = "")
{
    // The array fixes the order of the lines. The map given by the caller is sorted by key, so
    // writing it out directly would put device_error_names first and move each place that the
    // tests expect.
    static const char *const order[] = {"name",         "device_names",       "phy_layer_names",
                                        "error_type_texts", "device_error_names", "system_error_texts",
                                        "opcode_names"};
    std::vector<std::string> lines;
    // Walks the format's names, not the caller's, so a key in members that is misspelt is silently
    // passed over. A test that wants an unknown member has to hand it in through added.
    for (const std::string member : order) {
        const auto given = members.find(member);
        // A member that the caller doesn't give gets the shortest value that is accepted: "t" for
        // the name, {} for a table. A test therefore states just what it is about, and the rest of
        // the document can't cause the error it expects.
        const std::string value = given != members.end() ? given->second : member == "name" ? "\"t\"" : "{}";
        // Leaving a member out moves the later ones up a line. The two cases that do so expect
        // their error at 1:1, the start of the object, so they don't depend on the shift.
        if (!value.empty())
            lines.push_back("  \"" + member + "\": " + value);
    }
    if (!added.empty())
        lines.push_back(added);
    std::string text = "{\n";
    // The comma depends on the position in the finished list, not on the member. The JSON so stays
    // well formed when the last table is left out or a line is added after it.
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += lines[i] + (i + 1 < lines.size() ? ",\n" : "\n");
    return text + "}\n";
}

// Turns the outcome of a parse into one string to compare. The file name is fixed as t.json, which
// is why the expected messages begin with it.
std::string message_of(const std::string &text)
{
    try {
        parse_catalogue(text, "t.json");
    } catch (const CatalogueError &e) {
        // A file with bad contents carries EINVAL whatever is wrong with it. Checking it here
        // covers each case of the table below without a column for the code.
        EXPECT_EQ(e.code, EINVAL);
        return e.what();
    }
    // Reached when the text was accepted. No expected message reads like this, so a wrongly
    // accepted text fails the comparison and shows why.
    return "(no error)";
}

// Mixes both notations, also within one table, and looks the texts up by plain numbers: "0x20"
// must be found as 32 and "0xF" as 15. The keys 255, 0xF and 0xFFFFFFFF are the highest that their
// tables take.
TEST(CatalogueFile, GivesEveryTableByItsCodesInDecimalAndHexadecimal)
{
    const Catalogue c = parse_catalogue(catalogue_text({
                                            {"name", R"("LC 4.2")"},
                                            {"device_names", R"({"16": "Forwarding ASIC", "0x20": "PHY"})"},
                                            {"phy_layer_names", R"({"255": "Last layer"})"},
                                            {"error_type_texts", R"({"0xF": "Firmware fault"})"},
                                            {"device_error_names", R"({"0xFFFFFFFF": "All ones"})"},
                                            {"system_error_texts", R"({"0x40030001": "Not responding"})"},
                                            {"opcode_names", R"({"-5": "NEGATIVE", "7008": "GET"})"},
                                        }),
                                        "t.json");
    EXPECT_EQ(c.name, "LC 4.2");
    // The name passed to the parser is kept with the catalogue, although nothing was read from a
    // file here.
    EXPECT_EQ(c.file, "t.json");
    EXPECT_STREQ(text_of(c.device_names, 16), "Forwarding ASIC");
    EXPECT_STREQ(text_of(c.device_names, 32), "PHY");
    // A missing code gives null, not an empty text. The platform functions rely on this to choose
    // their unknown texts.
    EXPECT_EQ(text_of(c.device_names, 17), nullptr);
    EXPECT_STREQ(text_of(c.phy_layer_names, 255), "Last layer");
    EXPECT_STREQ(text_of(c.error_type_texts, 15), "Firmware fault");
    // Codes need more than 32 signed bits. The platform functions look them up as std::int64_t,
    // where this one is 4294967295; narrowed to 32 bits it would become -1 and be lost among
    // negative numbers.
    EXPECT_STREQ(text_of(c.device_error_names, 0xFFFFFFFF), "All ones");
    EXPECT_STREQ(text_of(c.system_error_texts, 0x40030001), "Not responding");
    EXPECT_STREQ(text_of(c.opcode_names, -5), "NEGATIVE");
    EXPECT_STREQ(text_of(c.opcode_names, 7008), "GET");
}

TEST(CatalogueFile, HoldsCutTextsWhereTheListingCutsThemBetweenCharacters)
{
    // 31 and 127 bytes shown: the cut falls after a whole character, or
    // the text ends inside the bytes shown; texts shown whole are never cut.
    const std::string error_type = std::string(29, 'e') + "éé";       // é at bytes 30 and 31, then 32 and 33
    // Ends exactly at the limit: 29 bytes and the two of the é make 31. One more e in front would
    // push the é to bytes 31 and 32 and have the text refused.
    const std::string short_type = std::string(29, 'e') + "é";        // 31 bytes, all shown
    // 125 bytes, then the ñ at 126 and 127, then the x at 128. The limit of 127 drops the x alone,
    // so no character is split.
    const std::string error_name = std::string(125, 'n') + "ñ" + "x"; // cut after the ñ
    // Has an é at bytes 31 and 32, which error_type_texts would refuse. It goes into the system
    // error texts and the opcode names below to show that the limit of 31 doesn't reach those
    // tables.
    const std::string system_text = std::string(30, 's') + "éé";     // shown whole
    const Catalogue c = parse_catalogue(catalogue_text({
                                            {"error_type_texts", R"({"1": ")" + error_type + R"(", "2": ")" +
                                                                     short_type + R"("})"},
                                            {"device_error_names", R"({"1": ")" + error_name + R"("})"},
                                            {"system_error_texts", R"({"1": ")" + system_text + R"("})"},
                                            {"opcode_names", R"({"1": ")" + system_text + R"("})"},
                                        }),
                                        "t.json");
    // The parser checks where the cut would fall but doesn't make it: all 33 bytes are still
    // there, as are the 128 of the device error name.
    EXPECT_EQ(text_of(c.error_type_texts, 1), error_type);
    EXPECT_EQ(text_of(c.error_type_texts, 2), short_type);
    EXPECT_EQ(text_of(c.device_error_names, 1), error_name);
    EXPECT_EQ(text_of(c.system_error_texts, 1), system_text);
    EXPECT_EQ(text_of(c.opcode_names, 1), system_text);
}

// Tries the longest values that are accepted, one byte short of those refused among the bad
// catalogues: 64 bytes for the catalogue's name, where 65 fail, and 79 for device and layer names,
// where 80 fail.
TEST(CatalogueFile, HoldsNamesOf79BytesAndErrorTextsOfAnyLength)
{
    // write_name has a buffer of 80 bytes, one of them for the closing null, which leaves 79. A
    // longer name would be cut by snprintf without notice, hence the limit when the file is
    // parsed.
    const std::string name(79, 'n');
    // Far past the 127 bytes that the listing shows of a device error name, yet accepted: with
    // one-byte characters the cut can't fall inside one.
    const std::string text(4096, 't');
    const Catalogue c = parse_catalogue(catalogue_text({
                                            {"name", '"' + std::string(64, 'c') + '"'},
                                            {"device_names", R"({"1": ")" + name + R"("})"},
                                            {"phy_layer_names", R"({"1": ")" + name + R"("})"},
                                            {"device_error_names", R"({"1": ")" + text + R"("})"},
                                        }),
                                        "t.json");
    EXPECT_EQ(text_of(c.device_names, 1), name);
    EXPECT_EQ(text_of(c.phy_layer_names, 1), name);
    EXPECT_EQ(text_of(c.device_error_names, 1), text);
}

// A catalogue is one document of up to the file's bound: far more text
// than an entry of a log may hold.
TEST(CatalogueFile, HoldsMoreTextThanALogEntryMay)
{
    std::string table = "{";
    // Adds entries until the table passes 3 MiB. An entry with a five-digit code takes 113 bytes,
    // its comma and quotes included, so this ends after some 27,900 entries, above the 25,000
    // asked for below. Code 0 comes first and is the one without a comma before it.
    for (std::size_t code = 0; table.size() <= (std::size_t{3} << 20); ++code)
        table += (code > 0 ? ", \"" : "\"") + std::to_string(code) + "\": \"" + std::string(100, 't') + "\"";
    // The closing brace is added here, since the loop leaves the table open.
    const Catalogue c = parse_catalogue(catalogue_text({{"system_error_texts", table + "}"}}), "t.json");
    EXPECT_GT(c.system_error_texts.size(), 25000U);
    EXPECT_EQ(text_of(c.system_error_texts, 0), std::string(100, 't'));
}

// One row of the table of bad catalogues: a text that must be refused and the complete message
// expected for it.
struct BadCatalogue {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores, as GoogleTest asks of parameter names.
    const char *name;
    std::string text;
    // Compared as a whole, so a changed word in the parser's messages breaks the rows that quote
    // it, just as a wrong line or column does.
    const char *message;
};

// Adds nothing to the base class; GoogleTest needs a fixture type of its own to tie the rows to
// the test.
class BadCatalogueFile : public testing::TestWithParam<BadCatalogue> {};

// Runs once for each row. The place is part of the message, so it is checked along with the
// wording.
TEST_P(BadCatalogueFile, IsNamedWithItsLineAndColumn)
{
    EXPECT_EQ(message_of(GetParam().text), GetParam().message);
}

// One byte over the limit for device and layer names, in characters of one byte each.
const std::string long_name(80, 'n');
// Builds a name whose length in bytes is twice its length in characters, to tell the two measures
// apart.
std::string wide_name_of(std::size_t characters)
{
    std::string name;
    for (std::size_t i = 0; i < characters; ++i)
        name += "\xC3\xA9"; // U+00E9, 2 bytes
    return name;
}
// 40 characters but 80 bytes. It would pass a limit of 79 characters, and being refused proves
// that bytes are counted.
const std::string wide_name = wide_name_of(40);

INSTANTIATE_TEST_SUITE_P(
    Faults, BadCatalogueFile,
    testing::Values(
        BadCatalogue{"not_an_object", "[]",
                     "t.json:1:1: expected an object of the catalogue's name and tables, got an array"},
        BadCatalogue{"unknown_member", catalogue_text({}, R"(  "device_name": {})"),
                     "t.json:9:3: unknown member 'device_name' (name, device_names, phy_layer_names, "
                     "error_type_texts, device_error_names, system_error_texts, opcode_names)"},
        BadCatalogue{"missing_table", catalogue_text({{"opcode_names", ""}}),
                     "t.json:1:1: no member 'opcode_names': a catalogue has every member (name, device_names, "
                     "phy_layer_names, error_type_texts, device_error_names, system_error_texts, opcode_names), {} "
                     "for a table without texts"},
        BadCatalogue{"missing_name", catalogue_text({{"name", ""}}),
                     "t.json:1:1: no member 'name': a catalogue has every member (name, device_names, "
                     "phy_layer_names, error_type_texts, device_error_names, system_error_texts, opcode_names), {} "
                     "for a table without texts"},
        BadCatalogue{"name_not_a_text", catalogue_text({{"name", "4"}}),
                     "t.json:2:3: name: expected a text, got a number"},
        BadCatalogue{"empty_name", catalogue_text({{"name", R"("")"}}), "t.json:2:3: name: an empty text"},
        BadCatalogue{"long_name", catalogue_text({{"name", '"' + std::string(65, 'c') + '"'}}),
                     "t.json:2:3: name: 65 bytes, more than the 64 that the listing's first line holds"},
        BadCatalogue{"table_not_an_object", catalogue_text({{"device_names", "[]"}}),
                     "t.json:3:3: device_names: expected an object of texts by device id, got an array"},
        BadCatalogue{"key_not_a_number", catalogue_text({{"device_names", R"({"abc": "x"})"}}),
                     "t.json:3:20: device_names, key 'abc': not a device id (0 to 65535, in decimal or 0x "
                     "hexadecimal)"},
        BadCatalogue{"key_beyond_the_device_ids", catalogue_text({{"device_names", R"({"65536": "x"})"}}),
                     "t.json:3:20: device_names, key '65536': not a device id (0 to 65535, in decimal or 0x "
                     "hexadecimal)"},
        BadCatalogue{"key_with_a_blank", catalogue_text({{"device_names", R"({" 16": "x"})"}}),
                     "t.json:3:20: device_names, key ' 16': not a device id (0 to 65535, in decimal or 0x "
                     "hexadecimal)"},
        BadCatalogue{"key_with_a_plus", catalogue_text({{"device_names", R"({"+16": "x"})"}}),
                     "t.json:3:20: device_names, key '+16': not a device id (0 to 65535, in decimal or 0x "
                     "hexadecimal)"},
        BadCatalogue{"key_empty", catalogue_text({{"device_names", R"({"": "x"})"}}),
                     "t.json:3:20: device_names, key '': not a device id (0 to 65535, in decimal or 0x "
                     "hexadecimal)"},
        BadCatalogue{"key_with_an_exponent", catalogue_text({{"device_names", R"({"1e3": "x"})"}}),
                     "t.json:3:20: device_names, key '1e3': not a device id (0 to 65535, in decimal or 0x "
                     "hexadecimal)"},
        BadCatalogue{"layer_below_0", catalogue_text({{"phy_layer_names", R"({"-1": "x"})"}}),
                     "t.json:4:23: phy_layer_names, key '-1': not a physical layer (0 to 255, in decimal or 0x "
                     "hexadecimal)"},
        BadCatalogue{"error_type_beyond_15", catalogue_text({{"error_type_texts", R"({"16": "x"})"}}),
                     "t.json:5:24: error_type_texts, key '16': not an error type index (0 to 15, in decimal or 0x "
                     "hexadecimal)"},
        BadCatalogue{"device_error_beyond_32_bits",
                     catalogue_text({{"device_error_names", R"({"0x100000000": "x"})"}}),
                     "t.json:6:26: device_error_names, key '0x100000000': not a device error code (0 to "
                     "0xFFFFFFFF, in decimal or 0x hexadecimal)"},
        BadCatalogue{"system_error_below_0", catalogue_text({{"system_error_texts", R"({"-0x1": "x"})"}}),
                     "t.json:7:26: system_error_texts, key '-0x1': not a system error code (0 to 0xFFFFFFFF, in "
                     "decimal or 0x hexadecimal)"},
        BadCatalogue{"opcode_beyond_32_bits", catalogue_text({{"opcode_names", R"({"2147483648": "x"})"}}),
                     "t.json:8:20: opcode_names, key '2147483648': not an opcode (-2147483648 to 2147483647, in "
                     "decimal or 0x hexadecimal)"},
        BadCatalogue{"key_cut_where_long", catalogue_text({{"device_names", std::string("{\"") + std::string(50, '9') + R"(": "x"})"}}),
                     "t.json:3:20: device_names, key '9999999999999999999999999999999999999999...' (50 bytes): not a "
                     "device id (0 to 65535, in decimal or 0x hexadecimal)"},
        BadCatalogue{"code_given_twice", catalogue_text({{"device_names", R"({"16": "a", "0x10": "b"})"}}),
                     "t.json:3:31: device_names, key '0x10': device id 16 again, given as '16' at 3:20"},
        BadCatalogue{"code_given_twice_hexadecimal_first",
                     catalogue_text({{"device_names", R"({"0x10": "a", "16": "b"})"}}),
                     "t.json:3:33: device_names, key '16': device id 16 again, given as '0x10' at 3:20"},
        BadCatalogue{"code_given_twice_on_two_lines",
                     catalogue_text({{"system_error_texts", "{\"0x40030001\": \"a\",\n    \"1073938433\": \"b\"}"}}),
                     "t.json:8:5: system_error_texts, key '1073938433': system error code 1073938433 again, given "
                     "as '0x40030001' at 7:26"},
        BadCatalogue{"key_given_twice", catalogue_text({{"device_names", R"({"16": "a", "16": "b"})"}}),
                     "t.json:3:31: member '16' is given twice"},
        BadCatalogue{"member_given_twice", catalogue_text({}, R"(  "name": "u")"),
                     "t.json:9:3: member 'name' is given twice"},
        BadCatalogue{"text_not_a_text", catalogue_text({{"device_names", R"({"16": 16})"}}),
                     "t.json:3:20: device_names, key '16': expected a text, got a number"},
        BadCatalogue{"text_null", catalogue_text({{"opcode_names", R"({"16": null})"}}),
                     "t.json:8:20: opcode_names, key '16': expected a text, got null"},
        BadCatalogue{"empty_text", catalogue_text({{"system_error_texts", R"({"1": ""})"}}),
                     "t.json:7:26: system_error_texts, key '1': an empty text"},
        BadCatalogue{"text_with_a_line_break", catalogue_text({{"device_error_names", R"({"1": "a\nb"})"}}),
                     "t.json:6:26: device_error_names, key '1': the text 'a\\x0Ab' holds a control character"},
        BadCatalogue{"text_with_a_nul", catalogue_text({{"error_type_texts", R"({"1": "a\u0000b"})"}}),
                     "t.json:5:24: error_type_texts, key '1': the text 'a\\x00b' holds a control character"},
        BadCatalogue{"text_with_a_delete", catalogue_text({{"opcode_names", "{\"1\": \"a\x7F\"}"}}),
                     "t.json:8:20: opcode_names, key '1': the text 'a\\x7F' holds a control character"},
        BadCatalogue{"text_with_a_csi", catalogue_text({{"device_error_names", R"({"1": "a\u009B31mb"})"}}),
                     "t.json:6:26: device_error_names, key '1': the text holds the C1 control character U+009B at "
                     "byte 2, after 'a'"},
        BadCatalogue{"text_with_the_first_c1_control_written_raw",
                     catalogue_text({{"system_error_texts", "{\"1\": \"\xC2\x80\"}"}}),
                     "t.json:7:26: system_error_texts, key '1': the text holds the C1 control character U+0080 at "
                     "byte 1"},
        BadCatalogue{"text_with_the_last_c1_control", catalogue_text({{"opcode_names", R"({"1": "OPC\u009F"})"}}),
                     "t.json:8:20: opcode_names, key '1': the text holds the C1 control character U+009F at byte 4, "
                     "after 'OPC'"},
        BadCatalogue{"name_with_a_c1_control", catalogue_text({{"name", R"("LC\u0085")"}}),
                     "t.json:2:3: name: the text holds the C1 control character U+0085 at byte 3, after 'LC'"},
        BadCatalogue{"device_name_with_a_c1_control",
                     catalogue_text({{"device_names", R"({"16": "ASIC\u009B2J"})"}}),
                     "t.json:3:20: device_names, key '16': the text holds the C1 control character U+009B at byte "
                     "5, after 'ASIC'"},
        BadCatalogue{"error_type_cut_inside_a_character",
                     catalogue_text({{"error_type_texts", R"({"3": ")" + std::string(30, 'e') + R"(éé"})"}}),
                     "t.json:5:24: error_type_texts, key '3': the text 'eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeéé' is cut by the "
                     "listing after 31 bytes, inside the character 'é' (bytes 31 to 32): the listing would end in "
                     "half a character"},
        BadCatalogue{"error_type_cut_inside_a_4_byte_character",
                     catalogue_text({{"error_type_texts", R"({"3": ")" + std::string(29, 'e') + "\xF0\x9F\x94\xA5\"}"}}),
                     "t.json:5:24: error_type_texts, key '3': the text 'eeeeeeeeeeeeeeeeeeeeeeeeeeeee\xF0\x9F\x94\xA5' is cut by "
                     "the listing after 31 bytes, inside the character '\xF0\x9F\x94\xA5' (bytes 30 to 33): the "
                     "listing would end in half a character"},
        BadCatalogue{"device_error_name_cut_inside_a_character",
                     catalogue_text({{"device_error_names", R"({"0x10302": ")" + std::string(126, 'n') + R"(ñ"})"}}),
                     "t.json:6:26: device_error_names, key '0x10302': the text "
                     "'nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn...' (128 bytes) is cut by the listing after 127 bytes, inside "
                     "the character 'ñ' (bytes 127 to 128): the listing would end in half a character"},
        BadCatalogue{"device_name_of_80_bytes", catalogue_text({{"device_names", R"({"16": ")" + long_name + R"("})"}}),
                     "t.json:3:20: device_names, key '16': 80 bytes, more than the 79 that the line-card "
                     "service's name buffer holds"},
        BadCatalogue{"layer_name_of_80_bytes",
                     catalogue_text({{"phy_layer_names", R"({"3": ")" + long_name + R"("})"}}),
                     "t.json:4:23: phy_layer_names, key '3': 80 bytes, more than the 79 that the line-card "
                     "service's name buffer holds"},
        BadCatalogue{"device_name_of_80_bytes_in_40_characters",
                     catalogue_text({{"device_names", R"({"16": ")" + wide_name + R"("})"}}),
                     "t.json:3:20: device_names, key '16': 80 bytes, more than the 79 that the line-card "
                     "service's name buffer holds"},
        BadCatalogue{"place_after_characters_beyond_ascii",
                     catalogue_text({{"device_names", R"({"1": "été", "é": "x"})"}}),
                     "t.json:3:32: device_names, key 'é': not a device id (0 to 65535, in decimal or 0x "
                     "hexadecimal)"},
        BadCatalogue{"malformed", "{\"name\": \"t\",\n",
                     "t.json:2:1: malformed JSON: syntax error while parsing object key - unexpected end of input; "
                     "expected string literal"},
        BadCatalogue{"text_after_the_object", catalogue_text({}) + "{}\n",
                     "t.json:10:1: malformed JSON: syntax error while parsing value - unexpected '{'; expected end "
                     "of input"},
        BadCatalogue{"empty_file", "", "t.json:1:1: malformed JSON: syntax error while parsing value - unexpected "
                                       "end of input; expected '[', '{', or a literal"},
        BadCatalogue{"text_not_utf8", catalogue_text({{"device_names", "{\"1\": \"\xFF\"}"}}),
                     "t.json:3:26: malformed JSON: syntax error while parsing value - invalid string: ill-formed "
                     "UTF-8 byte; last read: '\"\\xFF'"},
        BadCatalogue{"nesting_too_deep", catalogue_text({{"device_names", R"({"1": [[[[[[[[[]]]]]]]]]})"}}),
                     "t.json:3:31: nesting deeper than 8 levels of arrays and objects"}),
    [](const testing::TestParamInfo<BadCatalogue> &info) { return std::string(info.param.name); });

// Writes a file for the tests to read and gives its path. An existing file of that name is
// overwritten, and none is removed afterwards. The callers use different names, so that tests
// running side by side don't write over each other's files.
std::string written(const std::string &name, const std::string &text)
{
    const std::string path = testing::TempDir() + name;
    // Binary mode keeps the bytes as given, so sizes and columns are those of the text.
    std::FILE *file = std::fopen(path.c_str(), "wb");
    // An EXPECT, because GoogleTest's ASSERT macros can't be used in a function that returns a
    // value. The path is returned even after a failure, and the reading that follows then fails as
    // well.
    EXPECT_NE(file, nullptr) << path;
    if (file != nullptr) {
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    return path;
}

// Why a file cannot be read, and the errno value of it.
std::pair<int, std::string> read_error(const std::string &path)
{
    // Catches CatalogueError alone; another exception goes on to the test and fails it there.
    try {
        read_catalogue(path);
    } catch (const CatalogueError &e) {
        return {e.code, e.what()};
    }
    // The value 0 is no errno of a failure, so a file that was read can't be mistaken for one
    // refused.
    return {0, "(no error)"};
}

// The path takes the place that t.json has in the parser's tests: it is kept in the catalogue and
// stands at the front of an error in the contents.
TEST(CatalogueFile, IsReadFromTheFileNamedAndNamedByIt)
{
    const std::string path = written("good.json", catalogue_text({{"name", R"("LC 4.2")"}}));
    const Catalogue c = read_catalogue(path);
    EXPECT_EQ(c.name, "LC 4.2");
    EXPECT_EQ(c.file, path);
    const std::string bad = written("bad.json", catalogue_text({{"device_names", R"({"x": "y"})"}}));
    // Checks just the path and the place; the rest of the wording is covered by the table of bad
    // catalogues.
    EXPECT_THAT(read_error(bad).second, StartsWith(bad + ":3:20: device_names, key 'x': "));
}

// The errno value and its text must both come from the failed open. The path is reported as given,
// not made absolute.
TEST(CatalogueFile, ThatCannotBeReadIsNamedInTheSystemsWords)
{
    EXPECT_EQ(read_error("no/such/catalogue.json"),
              std::make_pair(ENOENT, std::string("no/such/catalogue.json: cannot open: No such file or directory")));
}

// Refusal has to rest on the kind of file, before it is opened. Reading /dev/zero would never
// reach an end, and opening a FIFO may wait for the other side. A directory has an errno value of
// its own, EISDIR; the other kinds share EINVAL.
TEST(CatalogueFile, ThatIsNoRegularFileIsRefusedUnopened)
{
    EXPECT_EQ(read_error("."), std::make_pair(EISDIR, std::string(".: a directory, not a regular file")));
    EXPECT_EQ(read_error("/dev/zero"),
              std::make_pair(EINVAL, std::string("/dev/zero: a character device, not a regular file")));
    // A FIFO with a writer, which a reader that opened it would wait on: the
    // writer goes once the reading is over, or after 10 s, so that a reader
    // that waits sees the FIFO end instead of hanging the test.
    const std::string fifo = testing::TempDir() + "catalogue.fifo";
    // Removes what an interrupted run may have left, since mkfifo fails with EEXIST when the path
    // is taken. That there is usually nothing to remove doesn't matter, so the result is ignored.
    unlink(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    // Opened for both directions because a FIFO opened for writing alone, without blocking, fails
    // with ENXIO while it has no reader. On Linux this mode succeeds at once and counts as a
    // writer.
    const int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0) << std::strerror(errno);
    std::promise<void> read;
    // The thread holds the writer by reference, which works because it is joined before the
    // function ends. From here to the join there must be no ASSERT: returning early would destroy
    // a thread that can still be joined, and that ends the process.
    std::thread closer([&writer, done = read.get_future()] {
        // Returns as soon as the promise is set, or after the time limit. Either way the writer is
        // closed next, which is what gives a waiting reader its end of file.
        done.wait_for(std::chrono::seconds(10));
        close(writer);
    });
    const std::pair<int, std::string> error = read_error(fifo);
    // Must come before the join, which would otherwise sit out the full 10 seconds.
    read.set_value();
    closer.join();
    // Compared only now, with the thread gone and the writer closed.
    EXPECT_EQ(error, std::make_pair(EINVAL, fifo + ": a FIFO, not a regular file"));
    unlink(fifo.c_str());
}

// Tries both sides of the size limit, 16777216 bytes. The sizes are set with truncate, which
// extends the empty file with null bytes, so the test needn't write 16 MiB.
TEST(CatalogueFile, LargerThanACatalogueCanBeIsRefusedUnread)
{
    const std::string path = written("large.json", "");
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(max_catalogue_file_bytes + 1)), 0);
    // EFBIG and the exact size show that the length was judged, not the contents; null bytes that
    // reached the parser would give EINVAL.
    EXPECT_EQ(read_error(path), std::make_pair(EFBIG, path + ": 16777217 bytes, more than a catalogue can be (at "
                                                             "most 16777216)"));
    // Shrinks the file by one byte to exactly the limit, which is still allowed.
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(max_catalogue_file_bytes)), 0);
    // Null bytes aren't JSON, so the error now comes from the parser. EINVAL in place of EFBIG is
    // the proof that the size was let through.
    EXPECT_EQ(read_error(path).first, EINVAL) << "a file of the largest size is read";
}

// Each test leaves the sample in use, as the library finds it.
class CatalogueInUse : public testing::Test {
protected:
    // Runs after a failed ASSERT too, so a test that breaks off while its logger runs doesn't
    // leave it to the next one.
    void TearDown() override
    {
        // Comes first, so that the catalogue isn't changed under a running logger. A test may have
        // stopped it already or never started it, which is why the result is ignored.
        exceptionlog_standin_stop_logger();
        use_catalogue(read_catalogue(shipped_catalogue_path()));
    }
};

// Lets a lookup that fills a buffer stand inside a comparison. The array's size is part of the
// type, so a caller can't pass fewer than the 80 bytes that the service may write without being
// told a size. The result points into the caller's buffer and is overwritten by the next call with
// it.
const char *named(std::int32_t (*lookup)(std::int32_t, char *), std::int32_t code, char (&name)[80])
{
    lookup(code, name);
    return name;
}

// Asks each platform function once after two catalogues were put in use. Both name device 16, so
// the answer shows that the later one replaces the earlier and isn't merged with it.
TEST_F(CatalogueInUse, AnswersThePlatformsCallsFromTheOneUsedLast)
{
    use_catalogue(parse_catalogue(catalogue_text({{"device_names", R"({"16": "first"})"}}), "a.json"));
    const Catalogue &second = use_catalogue(parse_catalogue(catalogue_text({
                                                                {"name", R"("second")"},
                                                                {"device_names", R"({"16": "ASIC"})"},
                                                                {"phy_layer_names", R"({"3": "QSFP"})"},
                                                                {"error_type_texts", R"({"3": "ECC"})"},
                                                                {"device_error_names", R"({"0x10302": "Bank"})"},
                                                                {"system_error_texts", R"({"0x40030008": "Mem"})"},
                                                                {"opcode_names", R"({"7010": "BUSY"})"},
                                                            }),
                                                            "b.json"));
    // Compares addresses: the reference returned is the catalogue in use itself, not a copy.
    EXPECT_EQ(catalogue_in_use(), &second);
    char name[80];
    EXPECT_STREQ(named(lc_get_dev_name, 16, name), "ASIC");
    EXPECT_STREQ(named(lc_get_portphylayer_name, 3, name), "QSFP");
    EXPECT_STREQ(get_err_type_str(3), "ECC");
    EXPECT_STREQ(deverrcode_to_str(0x10302), "Bank");
    EXPECT_STREQ(syserr2str(0x40030008), "Mem");
    EXPECT_STREQ(opcode_name(7010), "BUSY");
    EXPECT_STREQ(exceptionlog_standin_catalogue_name(), "second");
}

// Here a catalogue is in use but its tables are empty, which is a different path from having none
// at all; the last test of the file takes that one. Device, layer and opcode texts carry the
// number asked for, the three error texts don't.
TEST_F(CatalogueInUse, GivesCodesThatItLacksTheUnknownTexts)
{
    use_catalogue(parse_catalogue(catalogue_text({}), "empty.json"));
    char name[80];
    EXPECT_STREQ(named(lc_get_dev_name, 16, name), "Unknown device 16");
    EXPECT_STREQ(named(lc_get_portphylayer_name, 3, name), "Unknown layer 3");
    EXPECT_STREQ(get_err_type_str(3), "Unknown error type");
    EXPECT_STREQ(deverrcode_to_str(0x10302), "Unknown device error");
    EXPECT_STREQ(syserr2str(0x40030008), "Unknown system error");
    EXPECT_STREQ(opcode_name(7008), "OPC_7008");
}

// Callers hold plain pointers, and a logger may still have one when the catalogue changes.
// Replacing a catalogue must therefore leave the texts of the earlier one in memory.
TEST_F(CatalogueInUse, KeepsTheTextsItGaveOutWhenAnotherIsUsed)
{
    use_catalogue(parse_catalogue(catalogue_text({{"system_error_texts", R"({"1": "from the first"})"}}), "a.json"));
    const char *first = syserr2str(1);
    use_catalogue(parse_catalogue(catalogue_text({{"system_error_texts", R"({"1": "from the second"})"}}), "b.json"));
    // Shows first that the change took effect; without that, the old text below would prove
    // nothing.
    EXPECT_STREQ(syserr2str(1), "from the second");
    EXPECT_STREQ(first, "from the first");
}

// Combines the longest name with the highest device id, 65535. It calls the service directly,
// since named takes a buffer of exactly 80 bytes and couldn't show a write past them.
TEST_F(CatalogueInUse, FillsTheLineCardBufferWithA79ByteName)
{
    const std::string longest(79, 'n');
    use_catalogue(parse_catalogue(catalogue_text({{"device_names", R"({"65535": ")" + longest + R"("})"}}), "a.json"));
    // One byte more than the service may use. The name fills 0 to 78, its closing null goes to 79,
    // and 80 is the guard that must keep its '#'.
    char buffer[81];
    std::memset(buffer, '#', sizeof buffer);
    ASSERT_EQ(lc_get_dev_name(65535, buffer), 0);
    EXPECT_EQ(std::string(buffer), longest);
    EXPECT_EQ(buffer[80], '#') << "nothing written after the 80 bytes";
}

using CatalogueFromC = CatalogueInUse;

// A null path asks for the catalogue shipped with the platform. The message starts out with other
// text to show that success empties it and doesn't just leave it alone.
TEST_F(CatalogueFromC, LoadsTheSampleForNoFile)
{
    char message[64] = "unchanged";
    EXPECT_EQ(exceptionlog_standin_load_catalogue(nullptr, message, sizeof message), 0);
    EXPECT_STREQ(message, "");
    EXPECT_STREQ(exceptionlog_standin_catalogue_name(), "sample");
    EXPECT_EQ(catalogue_in_use()->file, shipped_catalogue_path());
}

// Runs a success, two failures and a cut message in a row. The name is asked for again after the
// failures, to show that a load that fails changes nothing.
TEST_F(CatalogueFromC, LoadsAFileOrSaysWhyNotAndKeepsTheOneInUse)
{
    const std::string good = written("c.json", catalogue_text({{"name", R"("from C")"}}));
    // A caller that doesn't want the message passes null and 0.
    EXPECT_EQ(exceptionlog_standin_load_catalogue(good.c_str(), nullptr, 0), 0);
    EXPECT_STREQ(exceptionlog_standin_catalogue_name(), "from C");

    const std::string bad = written("c-bad.json", "[]");
    char message[256];
    // The C functions return the negated errno value of the CatalogueError, and its text goes to
    // the buffer: bad contents give -EINVAL, a missing file -ENOENT.
    EXPECT_EQ(exceptionlog_standin_load_catalogue(bad.c_str(), message, sizeof message), -EINVAL);
    EXPECT_EQ(std::string(message),
              bad + ":1:1: expected an object of the catalogue's name and tables, got an array");
    EXPECT_EQ(exceptionlog_standin_load_catalogue("no/such.json", message, sizeof message), -ENOENT);
    EXPECT_STREQ(message, "no/such.json: cannot open: No such file or directory");
    EXPECT_STREQ(exceptionlog_standin_catalogue_name(), "from C");

    // Room for 7 characters and the closing null, so the message is cut to "no/such". The return
    // value is the same as with a large buffer.
    char short_message[8];
    EXPECT_EQ(exceptionlog_standin_load_catalogue("no/such.json", short_message, sizeof short_message), -ENOENT);
    EXPECT_STREQ(short_message, "no/such");
}

// A catalogue can be loaded only while no logger runs. Even the sample, which needs no path, is
// refused with -EBUSY, and the same call succeeds once the logger has stopped.
TEST_F(CatalogueFromC, LoadsNothingWhileALoggerRuns)
{
    ASSERT_EQ(exceptionlog_standin_start_logger(nullptr, 0), 0);
    char message[128];
    EXPECT_EQ(exceptionlog_standin_load_catalogue(nullptr, message, sizeof message), -EBUSY);
    EXPECT_THAT(message, HasSubstr("before it starts"));
    ASSERT_EQ(exceptionlog_standin_stop_logger(), 0);
    EXPECT_EQ(exceptionlog_standin_load_catalogue(nullptr, message, sizeof message), 0);
}

// Run alone, as ctest runs each test, the process has no catalogue yet.
TEST(CatalogueFromCAtFirst, IsTheSampleWhenTheLoggerStartsWithoutOne)
{
    // In a run of the whole program, the fixture's TearDown has already put the sample in use, and
    // it can't be taken out again. The test is then skipped, as its starting state is gone.
    if (catalogue_in_use() != nullptr)
        GTEST_SKIP() << "a catalogue is in use already in this process";
    EXPECT_EQ(exceptionlog_standin_catalogue_name(), nullptr);
    // The lookup must answer before a catalogue exists: known returns null for a missing catalogue
    // just as for a missing code, so both give the same unknown text.
    char name[80];
    EXPECT_STREQ(named(lc_get_dev_name, 16, name), "Unknown device 16") << "no names before a catalogue";
    // Starting the logger is what loads the sample here; no catalogue was asked for. The same
    // device id is looked up before and after, and turns from unknown into a name.
    ASSERT_EQ(exceptionlog_standin_start_logger(nullptr, 0), 0);
    EXPECT_STREQ(exceptionlog_standin_catalogue_name(), "sample");
    EXPECT_STREQ(named(lc_get_dev_name, 16, name), "Forwarding ASIC");
    // Stopped here because this test has no fixture to do it. The sample stays in use.
    EXPECT_EQ(exceptionlog_standin_stop_logger(), 0);
}

} // namespace
} // namespace exlog::standin
