// The viewer's rule that tells binary records from text: records are
// binary whatever their first byte, pasted dumps are hex text even with a
// byte-order mark or a terminal's escape code in them, and JSON is JSON
// after a byte-order mark.
#include "input_format.h"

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
        FormatRow{"delete_is_a_control_byte", "\x7f\x7f" + std::string(29, 'a'), InputFormat::binary}),
    [](const testing::TestParamInfo<FormatRow> &info) { return std::string(info.param.name); });

} // namespace
