// The viewer's rule that tells binary records from text: records are
// binary whatever their first byte, pasted dumps are hex text even with a
// byte-order mark or a terminal's escape code in them, JSON is JSON after a
// byte-order mark, and text with a line of the plug-in's listings is a
// console capture whatever is around it.
#include "viewer/input_format.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using exlog::view::format_of;
using exlog::view::InputFormat;

struct FormatRow {
    const char *name;
    std::string content;
    InputFormat format;
};

void PrintTo(const FormatRow &row, std::ostream *os)
{
    *os << row.name;
}

const std::string bom = "\xEF\xBB\xBF";
const std::string dump_line = "00000000  7b 03 00 05 00 20 03 00  02 04 02 03 01 80 00 00  |{.... ..........|\n";
const std::string prompt = "switch# show exception-log\n";

class InputForms : public testing::TestWithParam<FormatRow> {};

TEST_P(InputForms, AreToldFromTheContent)
{
    EXPECT_EQ(format_of(GetParam().content), GetParam().format);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, InputForms,
    testing::Values(
        FormatRow{"empty", "", InputFormat::hex},
        FormatRow{"hexdump_c", dump_line, InputFormat::hex},
        FormatRow{"hexdump_c_after_byte_order_mark", bom + dump_line, InputFormat::hex},
        FormatRow{"hexdump_c_with_an_escape_code", "\x1b[0m" + dump_line, InputFormat::hex},
        FormatRow{"hex_with_crlf_tabs_and_form_feeds", "de ad\r\n\tbe ef\f\v\r\n", InputFormat::hex},
        // Text beyond ASCII that is no JSON: the hex reader names the character.
        FormatRow{"utf8_text", "d\xc3\xa9 ad", InputFormat::hex},
        FormatRow{"json_array", " \n[{}]", InputFormat::json},
        FormatRow{"json_object_beyond_ascii", "{\"description\": \"caf\xc3\xa9\"}", InputFormat::json},
        FormatRow{"json_after_byte_order_mark", bom + "[{\"data_type\": \"log\"}]", InputFormat::json},
        FormatRow{"byte_order_mark_alone", bom, InputFormat::hex},
        // Records: zeros and small codes, whatever the first byte.
        FormatRow{"record_starting_with_a_brace", std::string("{\x03\x00\x05\x00 \x03\x00", 8), InputFormat::binary},
        FormatRow{"record_starting_with_a_bracket", std::string("[\x01\x11q\x00" "0\x00\x02", 8),
                  InputFormat::binary},
        FormatRow{"one_nul_byte_in_text", std::string(dump_line + '\0'), InputFormat::binary},
        FormatRow{"not_utf8", "de ad \xff", InputFormat::binary},
        FormatRow{"cut_utf8_character", "de ad \xc3", InputFormat::binary},
        FormatRow{"byte_order_mark_before_binary", bom + std::string("{\x00", 2), InputFormat::binary},
        // One control byte in 16 is text, one more is binary.
        FormatRow{"control_bytes_one_in_16", "\x01" + std::string(15, 'a'), InputFormat::hex},
        FormatRow{"control_bytes_more_than_one_in_16", "\x01\x02" + std::string(29, 'a'), InputFormat::binary},
        FormatRow{"delete_is_a_control_byte", "\x7f\x7f" + std::string(29, 'a'), InputFormat::binary},
        // Console captures: a line that the plug-in prints for a record,
        // anywhere in the text.
        FormatRow{"show_command_banner", prompt + "*** Log# 0 ***\nDevice Id         : 16\n", InputFormat::text},
        FormatRow{"banner_with_crlf_and_blanks", "\r\n" + prompt + "*** Log# 12 ***  \r\n", InputFormat::text},
        FormatRow{"banner_after_cr_alone", "switch# \r*** Log# 0 ***\r", InputFormat::text},
        FormatRow{"viewer_entry_header", "Time zone: UTC; catalogue: sample\n\n"
                  "Exception Log Record :  Thu Jan  1 00:00:00 1970 \n", InputFormat::text},
        FormatRow{"label_line_alone", "Device Id         : 16", InputFormat::text},
        // A terminal's session log: escape codes on every line, a pager's
        // prompt erased by backspaces; the lines read as shown.
        FormatRow{"session_log_erasing_each_line",
                  "\x1B[1m*** Log# 0 ***\x1B[0m\x1B[K\r\nDevice Id : 16\x1B[K\r\nDSAP : 5\x1B[K\r\n", InputFormat::text},
        FormatRow{"pager_prompt_erased_by_backspaces",
                  "--More--\b\b\b\b\b\b\b\b        \b\b\b\b\b\b\b\bDevice Id         : 16\n", InputFormat::text},
        FormatRow{"capture_after_byte_order_mark", bom + "*** Log# 0 ***\n", InputFormat::text},
        // A prompt that starts with [ is no JSON where a capture follows.
        FormatRow{"capture_after_bracket_prompt", "[admin@switch ~]$ show exception-log\n*** Log# 0 ***\n",
                  InputFormat::text},
        FormatRow{"capture_beside_a_dump", dump_line + "*** Log# 0 ***\n", InputFormat::text},
        // Lines that are close to the listing's but not of it.
        FormatRow{"label_without_its_width", "Device Id: 16\nde ad\n", InputFormat::hex},
        FormatRow{"time_zone_line_alone", "Time zone: UTC; catalogue: sample\n", InputFormat::hex},
        FormatRow{"banner_without_a_number", "*** Log# x ***\n", InputFormat::hex},
        FormatRow{"xxd_of_a_banner", "00000000: 2a2a 2a20 4c6f 6723 2030 202a 2a2a  *** Log# 0 ***\n",
                  InputFormat::hex},
        FormatRow{"banner_inside_a_json_text", "[{\"record\": {\"description\": \"*** Log# 0 ***\"}}]",
                  InputFormat::json},
        FormatRow{"banner_in_binary", std::string("*** Log# 0 ***\n\0", 16), InputFormat::binary}),
    [](const testing::TestParamInfo<FormatRow> &info) { return std::string(info.param.name); });

} // namespace
