// The streaming JSON reader: each form of input, the place of every value
// whatever the chunks that the bytes arrive in, and each rule with the
// place that its complaint names.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include "json/json_stream.h"
#include "json/tests/json_stream_trace.h"
#include "json/json_text_reference.h"

namespace exlog::codec {
namespace {

using nlohmann::json;
using P = json::json_pointer;
using testing::ElementsAre;
using testing::HasSubstr;
using trace::read_through;

// An input and all that the reader gives for it (json_stream_trace.h).
struct Reading {
    // Shown when a row fails, and turned by the name maker after the list into the test's own
    // name. It has to stay distinct from the other rows' names even once blanks and punctuation
    // have become underscores, since GoogleTest refuses two tests of one name.
    const char *name;
    // A std::string rather than a char pointer, because some rows hold a NUL byte. Those rows pass
    // their length as well, as in std::string("[1, \0 2]", 8); without it the text would end at
    // the NUL.
    std::string text;
    // One line for each entry or fault in the order met, then the form. A refused entry uses up
    // its number: after a fault on the second line the next one is entry 3. A fault marked (stops)
    // has no entry after it.
    std::vector<std::string> gives;
};

// GoogleTest prints a parameter through this operator when a test fails. Without it the message
// would hold a dump of the struct's bytes instead of the row's name.
std::ostream &operator<<(std::ostream &out, const Reading &reading)
{
    return out << reading.name;
}

// Keeps no state between tests: it only ties the Reading rows to the test below, so that one body
// runs once per row.
class JsonStreamReading : public testing::TestWithParam<Reading> {};

// The same entries, places and faults, however the bytes are cut into
// chunks: at once, one by one, and seven at a time.
TEST_P(JsonStreamReading, GivesTheEntriesAndFaultsWithTheirPlacesInAnyChunks)
{
    const Reading &reading = GetParam();
    EXPECT_EQ(read_through(reading.text), reading.gives);
    // With one byte per read, a token of several bytes, such as an escape, a number or the three
    // bytes of a byte-order mark, is cut between reads, so the reader has to carry its state and
    // its line and column across them.
    EXPECT_EQ(read_through(reading.text, 1), reading.gives) << "one byte at a time";
    // Seven bytes is a length at which most cuts fall inside a token and some between two, a mix
    // that the other two readings don't give.
    EXPECT_EQ(read_through(reading.text, 7), reading.gives) << "seven bytes at a time";
}

// The levels count objects and arrays together: the outer object is 1, the two arrays 2 and 3, the
// inner object 4 and the last four arrays 5 to 8. One more array around it makes the innermost
// bracket the ninth level, which is why that row expects its fault at column 18, the last of the
// four brackets.
const std::string eight_levels = R"({"a": [[{"b": [[[[1]]]]}]]})";
const char *const nesting = "nesting deeper than 8 levels of arrays and objects";
// In JSON Lines the end of a line counts as the end of input for the value on it. So the line
// {"a": with nothing after the colon is refused with this text at column 6, just past its five
// characters, and the line after it is still read.
const std::string end_of_input =
    "malformed JSON: syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal";
// A NUL has a message of its own wherever it stands, in a string, between elements or between
// lines, instead of the parser's words for a control character or a bad literal.
const std::string nul = "malformed JSON: a NUL byte, which JSON text cannot hold";

// After the bar come the places, each a pointer inside the entry, @ and LINE:COLUMN; a member's
// place is the opening quote of its name. An = adds the number's own text where the value holds it
// only approximately: 2.50 at column 12 reads as 2.5, so the line is "2.5 | @1:12=2.50". Columns
// count characters, not bytes, and a leading byte-order mark takes none. Members come in the order
// of their names, as nlohmann::json keeps them, not as written: in the row with "\xC3\xA9" the
// place of b, column 12, comes before column 2.
INSTANTIATE_TEST_SUITE_P(
    Forms, JsonStreamReading,
    testing::Values(
        Reading{"array", R"([{"a": 1}, 2.50, "x", [true, null]])",
                {R"(entry 1: {"a":1} | @1:2 /a@1:3)", "entry 2: 2.5 | @1:12=2.50", R"(entry 3: "x" | @1:18)",
                 "entry 4: [true,null] | @1:23 /0@1:24 /1@1:30", "form: array"}},
        Reading{"empty array", " [ \n ] \n", {"form: array"}},
        Reading{"array over lines", "[\n  {\"a\": [1,\n    2]},\n  3\n]\n",
                {R"(entry 1: {"a":[1,2]} | @2:3 /a@2:4 /a/0@2:10 /a/1@3:5)", "entry 2: 3 | @4:3", "form: array"}},
        Reading{"object", "{\n \"a~b\": [1,\n  {\"c/d\": \"x\"}]\n}",
                {R"(entry 1: {"a~b":[1,{"c/d":"x"}]} | @1:1 /a~0b@2:2 /a~0b/0@2:10 /a~0b/1@3:3 /a~0b/1/c~1d@3:4)",
                 "form: object"}},
        Reading{"objects laid out by hand, one after another", "{\n \"a\": 1\n}\n{\n \"b\": 2\n}\n",
                {R"(entry 1: {"a":1} | @1:1 /a@2:2)", R"(entry 2: {"b":2} | @4:1 /b@5:2)", "form: object"}},
        Reading{"lines", "{\"a\":1}\n\n  {\"a\":2}\n",
                {R"(entry 1: {"a":1} | @1:1 /a@1:2)", R"(entry 2: {"a":2} | @3:3 /a@3:4)", "form: lines"}},
        Reading{"values on a line", R"(1 2 [3] "x"{})",
                {"entry 1: 1 | @1:1", "entry 2: 2 | @1:3", "entry 3: [3] | @1:5 /0@1:6", R"(entry 4: "x" | @1:9)",
                 "entry 5: {} | @1:12", "form: lines"}},
        Reading{"numbers at line ends", "12\n-3\n4.0",
                {"entry 1: 12 | @1:1", "entry 2: -3 | @2:1", "entry 3: 4.0 | @3:1=4.0", "form: lines"}},
        Reading{"numbers held approximately", R"([1.50, 2, {"a": -1E3, "b": 99999999999999999999999}, "1.5"])",
                {"entry 1: 1.5 | @1:2=1.50", "entry 2: 2 | @1:8",
                 R"(entry 3: {"a":-1000.0,"b":9.999999999999999e+22} | @1:11 /a@1:12=-1E3 /b@1:23=99999999999999999999999)",
                 R"(entry 4: "1.5" | @1:54)", "form: array"}},
        Reading{"escaped quotes before a value", R"({"d": "say \"hi\" \\", "e": -1})",
                {R"(entry 1: {"d":"say \"hi\" \\","e":-1} | @1:1 /d@1:2 /e@1:24)", "form: lines"}},
        Reading{"CR LF in an array", "[\r\n  {\"a\": 1},\r\n  {\"b\": [2,\r\n 3]}\r\n]\r\n",
                {R"(entry 1: {"a":1} | @2:3 /a@2:4)", R"(entry 2: {"b":[2,3]} | @3:3 /b@3:4 /b/0@3:10 /b/1@4:2)",
                 "form: array"}},
        Reading{"CR LF lines", "{\"a\": 1}\r\n{\"b\": 2}\r\n",
                {R"(entry 1: {"a":1} | @1:1 /a@1:2)", R"(entry 2: {"b":2} | @2:1 /b@2:2)", "form: lines"}},
        Reading{"byte-order mark", "\xEF\xBB\xBF{\"a\": 1}\n",
                {R"(entry 1: {"a":1} | @1:1 /a@1:2)", "form: lines"}},
        Reading{"byte-order mark before an array", "\xEF\xBB\xBF[7]", {"entry 1: 7 | @1:2", "form: array"}},
        Reading{"byte-order mark past the start", "{}\n\xEF\xBB\xBF{}\n{}",
                {"entry 1: {} | @1:1",
                 "fault: 2:1: malformed JSON: syntax error while parsing value - invalid literal; last read: '\\xEF'",
                 "entry 3: {} | @3:1", "form: lines"}},
        Reading{"characters of several bytes before a value", "{\"\xC3\xA9\": \"\xC3\xBC\", \"b\": 1}\n[\"\xE6\x97\xA5\", 5]",
                {"entry 1: {\"b\":1,\"\xC3\xA9\":\"\xC3\xBC\"} | @1:1 /b@1:12 /\xC3\xA9@1:2",
                 "entry 2: [\"\xE6\x97\xA5\",5] | @2:1 /0@2:2 /1@2:7", "form: lines"}},
        Reading{"a member named twice in an array", "[{\"a\": 1},\n {\"b\": 1, \"b\": 2}, {}]",
                {R"(entry 1: {"a":1} | @1:2 /a@1:3)", "fault: 2:11: member 'b' is given twice (stops)",
                 "form: array"}},
        Reading{"a member named twice in a line", "{\"b\": 1, \"b\": 2}\n{\"c\": 3}",
                {"fault: 1:10: member 'b' is given twice", R"(entry 2: {"c":3} | @2:1 /c@2:2)", "form: lines"}},
        Reading{"a member named twice in an object", "{\"a\": 1,\n \"a\": 2}",
                {"fault: 2:2: member 'a' is given twice (stops)", "form: object"}},
        Reading{"eight levels from the top", eight_levels + "\n" + eight_levels,
                {R"(entry 1: {"a":[[{"b":[[[[1]]]]}]]} | @1:1 /a@1:2 /a/0@1:8 /a/0/0@1:9 /a/0/0/b@1:10 )"
                 "/a/0/0/b/0@1:16 /a/0/0/b/0/0@1:17 /a/0/0/b/0/0/0@1:18 /a/0/0/b/0/0/0/0@1:19",
                 R"(entry 2: {"a":[[{"b":[[[[1]]]]}]]} | @2:1 /a@2:2 /a/0@2:8 /a/0/0@2:9 /a/0/0/b@2:10 )"
                 "/a/0/0/b/0@2:16 /a/0/0/b/0/0@2:17 /a/0/0/b/0/0/0@2:18 /a/0/0/b/0/0/0/0@2:19",
                 "form: lines"}},
        Reading{"a ninth level in a line", "{\"a\": [[[[[[[[1]]]]]]]]}\n7",
                {std::string("fault: 1:14: ") + nesting, "entry 2: 7 | @2:1", "form: lines"}},
        Reading{"a ninth level in the top array", "[\n" + eight_levels + "]",
                {std::string("fault: 2:18: ") + nesting + " (stops)", "form: array"}},
        Reading{"a NUL byte in an array", std::string("[1, \0 2]", 8),
                {"entry 1: 1 | @1:2", "fault: 1:5: " + nul + " (stops)", "form: array"}},
        Reading{"a NUL byte in a string", std::string("{\"a\": \"x\0y\"}\n{\"b\": 2}", 21),
                {"fault: 1:9: " + nul, R"(entry 2: {"b":2} | @2:1 /b@2:2)", "form: lines"}},
        Reading{"a NUL byte between lines", std::string("{}\n\0\n{}", 7),
                {"entry 1: {} | @1:1", "fault: 2:1: " + nul, "entry 3: {} | @3:1", "form: lines"}},
        Reading{"a line cut short", "{\"a\": 1}\n{\"a\":\n{\"a\": 3}\n",
                {R"(entry 1: {"a":1} | @1:1 /a@1:2)", "fault: 2:6: " + end_of_input,
                 R"(entry 3: {"a":3} | @3:1 /a@3:2)", "form: lines"}},
        Reading{"a string cut short by its line end", "{}\n{\"a\": \"xy\n{\"b\": 2}",
                {"entry 1: {} | @1:1",
                 "fault: 2:10: malformed JSON: syntax error while parsing value - invalid string: missing closing "
                 "quote; last read: '\"xy'",
                 R"(entry 3: {"b":2} | @3:1 /b@3:2)", "form: lines"}},
        // The first value is read before the form is known: its line end
        // is a byte of the string, but still ends the line.
        Reading{"a first string cut short by its line end", "{\"a\": \"xy\n{\"b\": 2}",
                {"fault: 1:10: malformed JSON: syntax error while parsing value - invalid string: control character "
                 "U+000A (LF) must be escaped to \\u000A or \\n; last read: '\"xy\\x0A'",
                 R"(entry 2: {"b":2} | @2:1 /b@2:2)", "form: lines"}},
        Reading{"a line that goes on after its value", "{\"a\": 1} x {\"b\": 2}\n{\"c\": 3}",
                {R"(entry 1: {"a":1} | @1:1 /a@1:2)",
                 "fault: 1:10: malformed JSON: syntax error while parsing value - invalid literal; last read: 'x'",
                 R"(entry 3: {"c":3} | @2:1 /c@2:2)", "form: lines"}},
        // An entry that goes on, validly, past its line: refused at its
        // line's end, and the next line read as values of its own.
        Reading{"an entry that goes on onto the next line", "{}\n{\"a\": 1,\n \"b\": 2}\n{\"c\": 3}",
                {"entry 1: {} | @1:1",
                 "fault: 2:9: malformed JSON: syntax error while parsing object key - unexpected end of input; "
                 "expected string literal",
                 R"(entry 3: "b" | @3:2)",
                 "fault: 3:5: malformed JSON: syntax error while parsing value - unexpected ':'; expected '[', '{', "
                 "or a literal",
                 R"(entry 5: {"c":3} | @4:1 /c@4:2)", "form: lines"}},
        // Faults of a line after the first, which the quick reading meets
        // where the line is held whole.
        Reading{"a vertical tab between tokens", "{}\n{\"a\":\v1}\n{\"c\": 3}",
                {"entry 1: {} | @1:1",
                 "fault: 2:6: malformed JSON: syntax error while parsing value - invalid literal; last read: "
                 "'\"a\":<U+000B>'",
                 R"(entry 3: {"c":3} | @3:1 /c@3:2)", "form: lines"}},
        Reading{"a semicolon for a comma", "{}\n{\"a\": 1; \"b\": 2}\n{\"c\": 3}",
                {"entry 1: {} | @1:1",
                 "fault: 2:8: malformed JSON: syntax error while parsing object - invalid literal; last read: '1;'; "
                 "expected '}'",
                 R"(entry 3: {"c":3} | @3:1 /c@3:2)", "form: lines"}},
        Reading{"a literal that goes wrong at its end", "{}\n{\"a\": fals0}\n{\"c\": 3}",
                {"entry 1: {} | @1:1",
                 "fault: 2:11: malformed JSON: syntax error while parsing value - invalid literal; last read: "
                 "'\"a\": fals0'",
                 R"(entry 3: {"c":3} | @3:1 /c@3:2)", "form: lines"}},
        Reading{"a letter past f in a \\u escape", "{}\n{\"a\": \"\\u00g0\"}\n{\"c\": 3}",
                {"entry 1: {} | @1:1",
                 "fault: 2:12: malformed JSON: syntax error while parsing value - invalid string: '\\u' must be "
                 "followed by 4 hex digits; last read: '\"\\u00g'",
                 R"(entry 3: {"c":3} | @3:1 /c@3:2)", "form: lines"}},
        Reading{"a low surrogate alone", "{}\n{\"a\": \"\\udc00\"}\n{\"c\": 3}",
                {"entry 1: {} | @1:1",
                 "fault: 2:13: malformed JSON: syntax error while parsing value - invalid string: surrogate "
                 "U+DC00..U+DFFF must follow U+D800..U+DBFF; last read: '\"\\udc00'",
                 R"(entry 3: {"c":3} | @3:1 /c@3:2)", "form: lines"}},
        Reading{"an overlong form of U+0000 in a string", "{}\n{\"a\": \"\xE0\x80\x80\"}\n{\"c\": 3}",
                {"entry 1: {} | @1:1",
                 "fault: 2:9: malformed JSON: syntax error while parsing value - invalid string: ill-formed UTF-8 "
                 "byte; last read: '\"\\xE0\\x80'",
                 R"(entry 3: {"c":3} | @3:1 /c@3:2)", "form: lines"}},
        Reading{"a first value cut short past its first line", "{\"a\":\n 1,\n",
                {"fault: 3:1: malformed JSON: syntax error while parsing object key - unexpected end of input; "
                 "expected string literal (stops)",
                 "form: object"}},
        Reading{"elements without a comma", "[1 2]",
                {"entry 1: 1 | @1:2",
                 "fault: 1:4: malformed JSON: syntax error while parsing array - unexpected number literal; "
                 "expected ']' (stops)",
                 "form: array"}},
        Reading{"an element that is no value", "[1, tru]",
                {"entry 1: 1 | @1:2",
                 "fault: 1:8: malformed JSON: syntax error while parsing value - invalid literal; last read: "
                 "'tru]' (stops)",
                 "form: array"}},
        Reading{"a comma before the end of an array", "[1,\n]",
                {"entry 1: 1 | @1:2",
                 "fault: 2:1: malformed JSON: syntax error while parsing value - unexpected ']'; expected '[', "
                 "'{', or a literal (stops)",
                 "form: array"}},
        Reading{"text after the array", "[1] x",
                {"entry 1: 1 | @1:2",
                 "fault: 1:5: malformed JSON: syntax error while parsing value - invalid literal; last read: 'x'; "
                 "expected end of input (stops)",
                 "form: array"}},
        Reading{"an array without its end", "[\n", {"fault: 2:1: " + end_of_input + " (stops)", "form: array"}},
        Reading{"a comma before the end of an object", R"([{"dev_id": 1,}])",
                {"fault: 1:15: malformed JSON: syntax error while parsing object key - unexpected '}'; expected "
                 "string literal (stops)",
                 "form: array"}},
        Reading{"no value at all", "", {"fault: 1:1: " + end_of_input + " (stops)", "form: unknown"}},
        Reading{"blanks and a byte-order mark alone", "\xEF\xBB\xBF  \n ",
                {"fault: 2:2: " + end_of_input + " (stops)", "form: unknown"}},
        Reading{"a number beyond a double", "[\n  { \"dev_id\": 16,\n    \"jiffies\": 1e400 }\n]",
                {"fault: 3:16: malformed JSON: the number 1e400 is beyond the range of a double (stops)", "form: array"}},
        Reading{"a string with a line feed", "[\n  {\"description\": \"unterminated\n  }\n]",
                {"fault: 2:32: malformed JSON: syntax error while parsing value - invalid string: control character "
                 "U+000A (LF) must be escaped to \\u000A or \\n; last read: '\"unterminated\\x0A' (stops)",
                 "form: array"}},
        Reading{"a long bad token, quoted short", "[\"" + std::string(100, 'x') + "\\q\"]",
                {"fault: 1:104: malformed JSON: syntax error while parsing value - invalid string: forbidden "
                 "character after backslash; last read: '\"" +
                     std::string(39, 'x') + "...' (103 bytes) (stops)",
                 "form: array"}}),
    [](const testing::TestParamInfo<Reading> &info) {
        // GoogleTest takes only letters, digits and underscores in a parameter's name, so "a NUL
        // byte in an array" becomes a_NUL_byte_in_an_array.
        std::string name;
        // The cast matters because std::isalnum is undefined for a negative argument, which a
        // plain char past ASCII can be.
        for (const char *c = info.param.name; *c != '\0'; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// A caller may choose how to treat the input by its form as soon as the first next() returns,
// without waiting for the rest of the text.
TEST(JsonStream, KnowsTheFormBeforeTheFirstEntryIsGiven)
{
    // The two inputs that begin with an object differ in where the first one ends: on its own
    // first line it means JSON Lines, past a line end it means objects laid out over lines.
    for (const auto &[text, form] : {std::pair{"[1, 2]", JsonStream::Form::array},
                                     std::pair{"{\"a\": 1}\n{\"a\": 2}", JsonStream::Form::lines},
                                     std::pair{"{\n\"a\": 1\n}", JsonStream::Form::object}}) {
        MemorySource source(text);
        JsonStream stream(source);
        // Making the stream settles nothing yet; the form comes from the first value, which next()
        // reads.
        EXPECT_EQ(stream.form(), JsonStream::Form::unknown);
        JsonEntry entry;
        ASSERT_TRUE(stream.next(entry)) << text;
        EXPECT_EQ(stream.form(), form) << text;
        // Entries are numbered from 1, unlike the slots of a log, which count from 0.
        EXPECT_EQ(entry.number(), 1U);
    }
}

// A fault is a value, its kind with its place and what it names, made
// into its message once; the parser's account is taken apart into its
// parts, the token that it read last quoted from the input's bytes.
TEST(JsonStream, GivesEachFaultAsAValue)
{
    using Kind = JsonFault::Kind;
    // An input with one fault and the parts expected of it. The syntax rows fill context and
    // problem, and last_read or expected where the parser gives them; the rows of the other kinds
    // leave those four empty. named holds the number or the member name that a fault is about.
    struct Row {
        std::string text;
        Kind kind;
        std::string place, context, problem, last_read, expected, named;
    };
    // A syntax fault is placed at the byte where the text goes wrong, not at the start of its
    // token: in "  nul]" the word starts at column 3, but the bracket that breaks it stands at
    // column 6 and is quoted with it as 'nul]'. A number beyond a double and a repeated member are
    // placed at their first character, and nesting at the ninth bracket.
    const Row rows[] = {
        {"{\"a\" 1}", Kind::syntax, "1:6", "object separator", "unexpected number literal", "", "':'", ""},
        {"[1,\n  nul]", Kind::syntax, "2:6", "value", "invalid literal", "'nul]'", "", ""},
        {"[\"a\x01\"]", Kind::syntax, "1:4", "value",
         "invalid string: control character U+0001 (SOH) must be escaped to \\u0001", "'\"a\\x01'", "", ""},
        {"[1e400]", Kind::number_beyond_double, "1:2", "", "", "", "", "1e400"},
        {"{\"a\": 1, \"a\": 2}", Kind::member_twice, "1:10", "", "", "", "", "a"},
        {std::string("[\0]", 3), Kind::nul_byte, "1:2", "", "", "", "", ""},
        {"[[[[[[[[[]]]]]]]]]", Kind::too_deep, "1:9", "", "", "", "", ""},
    };
    for (const Row &row : rows) {
        MemorySource source(row.text);
        JsonStream stream(source);
        JsonEntry entry;
        try {
            // Entries ahead of the fault are passed over: "[1,\n  nul]" first gives the entry 1,
            // and only the second call throws.
            while (stream.next(entry)) {
            }
            // Reached only when the input ends without a throw. Without this line such a row would
            // pass with nothing checked.
            ADD_FAILURE() << "no fault in " << row.text;
        } catch (const JsonInputError &e) {
            const JsonFault &f = e.fault;
            EXPECT_EQ(f.kind, row.kind) << row.text;
            EXPECT_EQ(trace::place(f.place), row.place) << row.text;
            EXPECT_EQ(f.context, row.context) << row.text;
            EXPECT_EQ(f.problem, row.problem) << row.text;
            EXPECT_EQ(f.last_read, row.last_read) << row.text;
            EXPECT_EQ(f.expected, row.expected) << row.text;
            EXPECT_EQ(f.text, row.named) << row.text;
            // The message stored in the error and the one made from the fault's parts have to
            // agree, and what() is the same text behind its place, such as "1:2: " for the number
            // 1e400.
            EXPECT_EQ(e.message, f.message()) << row.text;
            EXPECT_EQ(e.what(), row.place + ": " + f.message()) << row.text;
        }
    }
}

// Read as one document, the input is one entry whatever its first byte,
// and nothing but blanks may follow it; at once and a byte at a time alike.
TEST(JsonStream, ReadsOneDocumentAsOneEntry)
{
    // The same texts give other results when read as entries: {"a": 1} and {"b": 2} on two lines
    // would be two entries of JSON Lines, but here the second brace is a fault at 2:1 and the
    // first object is not given. The form is "document" even when the text is empty or faulty.
    const std::pair<std::string, std::vector<std::string>> readings[] = {
        {"[1, {\"a\": 2}]\n", {"entry 1: [1,{\"a\":2}] | @1:1 /0@1:2 /1@1:5 /1/a@1:6", "form: document"}},
        {"\xEF\xBB\xBF {\n \"a\": 1\n}\n\n", {"entry 1: {\"a\":1} | @1:2 /a@2:2", "form: document"}},
        {" 5 ", {"entry 1: 5 | @1:2", "form: document"}},
        // The fault after the value comes instead of the entry.
        {"{\"a\": 1}\n{\"b\": 2}\n",
         {"fault: 2:1: malformed JSON: syntax error while parsing value - unexpected '{'; expected end of input "
          "(stops)",
          "form: document"}},
        {"[1] 2",
         {"fault: 1:5: malformed JSON: syntax error while parsing value - unexpected number literal; expected end "
          "of input (stops)",
          "form: document"}},
        {std::string("{}\n\0", 4), {"fault: 2:1: " + nul + " (stops)", "form: document"}},
        {"", {"fault: 1:1: " + end_of_input + " (stops)", "form: document"}},
        {"{\"a\": 1,\n",
         {"fault: 2:1: malformed JSON: syntax error while parsing object key - unexpected end of input; expected "
          "string literal (stops)",
          "form: document"}},
    };
    for (const auto &[text, gives] : readings) {
        EXPECT_EQ(trace::read_document(text), gives) << text;
        // One byte at a time, the value is complete long before the text after it arrives, so the
        // reader must go on to the end of the input before it hands the entry out.
        EXPECT_EQ(trace::read_document(text, 1), gives) << "one byte at a time: " << text;
    }
}

// Once the form is known, an object held whole (in JSON Lines, on its line)
// is read from the buffer at once; one given a byte at a time is read by
// the parser byte by byte. Both give the same entry, places and faults, for
// text of every kind that a line holds: the quick reading leaves what it
// does not take on to the parser.
TEST(JsonStream, ReadsEachEntryAlikeAtOnceAndByteByByte)
{
    // Good and bad lines are mixed, and some hold several values or a line feed of their own. No
    // result is written down: the reading one byte at a time is the measure for the other. The
    // literals split after \x01 and \x7F need the split, as the b that follows is a hexadecimal
    // digit and would become part of the escape.
    const std::string lines[] = {
        R"({"a": 1, "b": [true, false, null], "c": {"d": "e"}})",
        R"({"a":1,"b":[],"c":{},"d":[[],[{}]]})",
        "{ \"a\" :\t1 ,\r\"b\"\t: [ 2 , 3 ] }\r",
        R"({"n": 0, "m": -0, "k": 18446744073709551615, "j": -9223372036854775808, "i": 9223372036854775808})",
        R"({"over": 18446744073709551616, "under": -9223372036854775809})",
        R"({"f": 1.5, "e": 2e3, "E": 2E-3, "z": -0.0})",
        R"({"s": "q\"b\\s\/b\bf\fn\nr\rt\t", "u": "\u0041\u00e9\u20ac\ud83d\ude00", "nul": "a\u0000b"})",
        "{\"utf8\": \"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xEF\xBF\xBF\", \"after\": 1}",
        "{\"bad\": \"\xC3\x28\"}",
        "{\"overlong\": \"\xC0\xAF\"}",
        "{\"surrogate\": \"\xED\xA0\x80\"}",
        "{\"beyond\": \"\xF4\x90\x80\x80\"}",
        "{\"cut\": \"\xE2\x82\"}",
        "{\"control\": \"a\x01" "b\"}",
        "{\"del\": \"a\x7F" "b\"}",
        R"({"lone": "\udc00", "high": "\ud800x"})",
        R"({"hex": "\u00G0"})",
        R"({"hex": "\u00g0"})",
        R"({"lone": "\udc00"})",
        "{\"overlong\": \"\xE0\x80\x80\"}",
        "{\"a\":\v1}",
        R"({"a": 1; "b": 2})",
        R"({"a": fals0})",
        "{\"a\": 1,\n \"b\": 2}",
        R"({"escape": "\x"})",
        R"({"a": 1, "a": 2})",
        R"({"deep": [[[[[[[[1]]]]]]]]})",
        R"({"deeper": [[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]})",
        R"({"a": 01})",
        R"({"a": -})",
        R"({"a": tru})",
        R"({"a": nul, "b": 1})",
        R"({"a": 1,})",
        R"({"a" 1})",
        R"({"a": 1} {"b": 2}  {"c": [3]})",
        R"({"a": 1} [2] "three")",
        R"({"a": 1} x)",
        R"({"a": [1, 2)",
        R"({"a": 1)",
        R"({"open": "no end)",
        R"({})",
        "{\"a\": 1}   ",
    };
    for (const std::string &line : lines) {
        // The leading {} settles the form as JSON Lines, so the line under test is not the first
        // value, which is read before the form is known. The line comes twice, so that it also
        // follows itself, and the last entry shows that both readings find their way again after a
        // fault.
        const std::string text = "{}\n" + line + "\n" + line + "\n{\"last\": 1}\n";
        EXPECT_EQ(read_through(text), read_through(text, 1)) << line;
    }
    // One line after another: each entry has its own members and values
    // only, whatever the one before had (the quick reading writes over the
    // values of the entry before).
    std::string all = "{}\n";
    // Joined into one input, a line follows a different one, good after bad and long after short,
    // which the separate inputs above don't try.
    for (const std::string &line : lines)
        all += line + "\n";
    // The name "a" is in turn an object, a text and an array, and objects and arrays shrink as
    // well as grow from line to line. A value left over from the entry before would show as an
    // extra member or element. Each line comes twice, so that the same shape is also written over
    // itself.
    for (const char *line : {R"({"a": {"b": [1, 2, 3], "c": "x"}, "d": 1})", R"({"a": {"b": [4]}, "e": [5]})",
                             R"({"a": "now a text", "e": {"f": null}})", R"({"a": [{"g": 1}, {"h": 2}], "d": 2})",
                             R"({"a": [{"h": 3}], "d": {"d": {"d": 4}}})", R"({})", R"({"b": [[], [[]]]})",
                             R"({"b": [[1], []]})"})
        all += std::string(line) + "\n" + line + "\n";
    EXPECT_EQ(read_through(all), read_through(all, 1));
    // The elements of an array after the first, on one line or on several.
    for (const std::string &line : lines) {
        // The leading {} makes the form an array before the line under test is reached. A fault
        // inside an array ends the reading, so for a bad line both readings stop at its first
        // copy; a good one is placed once at the start of a line and once after two blanks.
        const std::string text = "[{},\n" + line + ",\n  " + line + ", {\"last\": 1}]\n";
        EXPECT_EQ(read_through(text), read_through(text, 1)) << line;
    }
    // Elements that run over several lines, where columns start again inside an entry and
    // characters of two bytes stand before later members. The two nested texts lie on either side
    // of the limit: array, object and seven brackets make nine levels, with six brackets eight.
    for (const std::string text : {
             "[{\"a\": 1},\n {\n  \"b\": [1,\n   2],\n  \"c\": \"caf\xC3\xA9\"\n },\r\n {\"d\": 1}]",
             "[{}, {\"\xC3\xA9\": 1,\n \"x\": \"\xC3\xBC\xC3\xBC\", \"y\": [\n\n2]}, {\"z\":\n3}\n]",
             "[{}, {\"a\": [[[[[[[1]]]]]]]}]",
             "[{}, {\"a\": [[[[[[1]]]]]]}]",
             "[{}, {\"a\": 1,\n \"a\": 2}]",
             "[{}, {\"a\": 1.5,\n \"b\": \"\n\"}]",
             "{\n\"a\": 1\n}\n{\"b\":\n [2]}\n{\"c\": 3} {\"d\": 4}",
         })
        EXPECT_EQ(read_through(text), read_through(text, 1)) << text;
    // A line cut by the end of the buffer, and one longer than it.
    std::string text = "{}\n";
    // About 140000 bytes of lines. Their length changes with the digits of i, from 44 to 47 bytes,
    // so the ends of the buffer don't keep falling at the same point of a line.
    for (int i = 0; i < 3000; ++i)
        text += R"({"dev_id": )" + std::to_string(i) + R"(, "description": "port 9 down"})" "\n";
    // The short entry after the long one shows that the reader goes on at the right line once it
    // has held more than a buffer.
    text += "{\"long\": \"" + std::string(70000, 'x') + "\"}\n{\"a\": 1}\n";
    EXPECT_EQ(read_through(text), read_through(text, 1));
}

// Members are found by name however alike their names are: the same first
// eight bytes, one name the start of another, a NUL or a byte past ASCII.
TEST(JsonStream, PlacesEachMemberOfNamesAlike)
{
    // These are the names as the JSON text spells them, escapes included. Decoded they must all
    // differ, or the object would be refused for a member given twice.
    const std::string names[] = {"dev_err_code", "dev_err_name", "dev_err_", "dev_err", "dev_err_\\u0000",
                                 "dev_err_\\u00e9", "\\u00e9", "z", "", "dev_err_codes"};
    std::string text = "{}\n{";
    std::vector<std::size_t> columns;
    for (const std::string &name : names) {
        // Puts a comma before each name but the first, which follows the opening brace directly.
        if (text.back() != '{')
            text += ", ";
        columns.push_back(text.size() - 2); // columns from 1, after "{}\n"
        text += "\"" + name + "\": 1";
    }
    text += "}\n";
    // The largest std::size_t as the chunk gives the whole text in one go. Both elements need the
    // same type, or the list in braces has none that can be deduced.
    for (const std::size_t chunk : {static_cast<std::size_t>(-1), std::size_t{1}}) {
        MemorySource source(text, chunk);
        JsonStream stream(source);
        JsonEntry entry;
        ASSERT_TRUE(stream.next(entry));
        // The first call took the {} that settles the form; the object with the names is the
        // second entry.
        ASSERT_TRUE(stream.next(entry));
        for (std::size_t i = 0; i < std::size(names); ++i) {
            const std::string name = json::parse("\"" + names[i] + "\"").get<std::string>();
            // Appending with / takes the name as one whole part of the pointer, without escapes,
            // so that the empty name and the one ending in a NUL can be asked for like the others.
            EXPECT_EQ(trace::place(entry.position(P{} / name)), "2:" + std::to_string(columns[i])) << names[i];
        }
    }
}

// Lets a caller complain about a member that is absent, for which the best place to point at is
// the value that should hold it. number_text is stricter and gives nothing unless the pointer
// names a number held approximately.
TEST(JsonStream, PlacesAPointerThatNamesNoValueAtItsNearestParent)
{
    MemorySource source("[{\n \"a~b\": [1,\n  {\"c/d\": \"x\", \"n\": 1.5}]\n}, [true, false, null, 1]]");
    JsonStream stream(source);
    JsonEntry entry;
    ASSERT_TRUE(stream.next(entry));
    // The object at 3:3 has no member "nothing", so its own place is given.
    EXPECT_EQ(trace::place(entry.position(P("/a~0b/1/nothing"))), "3:3");
    EXPECT_EQ(trace::place(entry.position(P("/a~0b/1/c~1d/deeper"))), "3:4") << "below a scalar: the scalar";
    EXPECT_EQ(trace::place(entry.position(P("/a~0b/2"))), "2:2") << "past the end: the array's member";
    // "x" cannot be an index, and the array is treated as with an index past its end.
    EXPECT_EQ(trace::place(entry.position(P("/a~0b/x"))), "2:2");
    // With no such member at the top, the nearest parent is the entry itself, whose brace stands
    // after the array's bracket at 1:2.
    EXPECT_EQ(trace::place(entry.position(P("/b"))), "1:2");
    EXPECT_EQ(entry.number_text(P("/a~0b/1/n")), "1.5");
    EXPECT_EQ(entry.number_text(P("/a~0b/1/m")), "") << "no such member: not its parent's text";
    EXPECT_EQ(entry.number_text(P("/a~0b/1/c~1d")), "") << "a text";
    EXPECT_EQ(entry.number_text(P("/a~0b/0")), "") << "held exactly";
    ASSERT_TRUE(stream.next(entry));
    EXPECT_EQ(entry.number(), 2U);
    // The array has the elements 0 to 3, so 4 falls back to its opening bracket.
    EXPECT_EQ(trace::place(entry.position(P("/4"))), "4:4") << "past the end: the array";
    // The index 01 is taken as 1: false, the second element, starts at column 11.
    EXPECT_EQ(trace::place(entry.position(P("/01"))), "4:11");
    EXPECT_FALSE(stream.next(entry));
    // The end of the input and a fault that stops the reading look alike here; what tells them
    // apart is that next() returned false instead of throwing.
    EXPECT_FALSE(stream.can_continue());
    EXPECT_FALSE(stream.next(entry)) << "and stays at the end";
}

// Both readers place every value of an array's elements alike, and fault
// at the same places, on text that the older one reads the same way (no
// bytes beyond ASCII, no NUL).
TEST(JsonStream, PlacesValuesAndFaultsWhereJsonTextDoes)
{
    for (const std::string text :
         {"[{\n \"a~b\": [1,\n  {\"c/d\": \"x\"}]\n}, true, [1.50, 2e3], \"z\"]", "[]", "[[], {}, [[]], 7 ]",
          "[\n  {\"port_bit_map\": [8,\n   99\n]}]", "[{\"a\": 1,\n \"a\": 2}]", "[1,2", "[1 2]", "[1] [2]",
          "[{\"a\" 1}]", "[[[[[[[[[1]]]]]]]]]", "[1e999]", "[\"\\u12\"]"}) {
        std::vector<std::string> older;
        try {
            // Reads the whole text before it gives anything, so a fault anywhere leaves older with
            // the fault line alone.
            const JsonText doc = JsonText::parse(text);
            for (std::size_t i = 0; i < doc.value().size(); ++i) {
                // The element's places as JsonText gives them, in the trace's words.
                std::string line = "entry " + std::to_string(i + 1) + ": " + doc.value()[i].dump() + " |";
                // A std::function because the lambda calls itself, which one declared with auto
                // could not do by its own name. It writes a value's place before those of the
                // values inside it, the order in which the expected lines above list them.
                const std::function<void(const json &, const P &)> walk = [&](const json &v, const P &at) {
                    // JsonText counts its pointers from the whole array, while the trace counts
                    // from the entry, so the element's index goes in front for the question and is
                    // left out of the line: /a of the first element is asked for as /0/a.
                    line += " " + at.to_string() + "@" + trace::place(doc.position(P("/" + std::to_string(i)) / at));
                    const std::string written = doc.number_text(P("/" + std::to_string(i)) / at);
                    if (!written.empty())
                        line += "=" + written;
                    if (v.is_array())
                        for (std::size_t k = 0; k < v.size(); ++k)
                            walk(v[k], at / k);
                    else if (v.is_object())
                        for (const auto &item : v.items())
                            walk(item.value(), at / item.key());
                };
                walk(doc.value()[i], P{});
                older.push_back(line);
            }
        } catch (const JsonInputError &e) {
            // Only the place is kept, since the two readers need to agree on where a fault is and
            // not on its wording.
            older.push_back(std::string("fault at ") + trace::place(e.where));
        }
        std::vector<std::string> newer = read_through(text);
        // The last line names the form, for which the older reader has no counterpart.
        newer.pop_back(); // the form
        // Cuts a fault line down to its place. The text "fault: " is 7 characters, and the search
        // for ": " with its blank passes over the colon inside the place: "fault: 1:4: malformed"
        // becomes "fault at 1:4".
        for (std::string &line : newer)
            if (line.rfind("fault: ", 0) == 0)
                line = "fault at " + line.substr(7, line.find(": ", 7) - 7);
        // The older reader gives no entry of a text with a fault.
        if (!older.empty() && older.back().rfind("fault", 0) == 0 && !newer.empty())
            newer.erase(newer.begin(), newer.end() - 1);
        EXPECT_EQ(newer, older) << text;
    }
}

TEST(JsonStream, RefusesEndlessNestingAtItsNinthLevel)
{
    // Far more brackets than the limit allows. The fault must come at the ninth, before the
    // missing ends of the arrays could matter.
    const std::string brackets(400000, '[');
    EXPECT_THAT(read_through(brackets), ElementsAre(std::string("fault: 1:9: ") + nesting + " (stops)", "form: array"));
    // The object is the first level here, so the eighth bracket is the ninth level. The brackets
    // start at column 7, which puts it at 14. The form is JSON Lines, so the fault ends only its
    // line, but nothing follows it.
    EXPECT_THAT(read_through("{\"a\": " + brackets),
                ElementsAre(std::string("fault: 1:14: ") + nesting, "form: lines"));
}

// An entry of more text than the bound is refused at its start, before
// it is held whole; one at the bound is read.
TEST(JsonStream, RefusesAnEntryOfMoreTextThanTheBound)
{
    // The two quotes count towards the bound, hence the - 2: the token is exactly max_entry_bytes
    // long.
    const std::string at_bound = "\"" + std::string(JsonStream::max_entry_bytes - 2, 'x') + "\"";
    // Two bytes over the bound, and nearly all of it blanks: what is measured is the entry's text,
    // not the size of the value, which would be an empty array.
    const std::string past_bound = "[" + std::string(JsonStream::max_entry_bytes, ' ') + "]";
    const std::string too_long =
        "entry longer than 1 MiB of JSON text, far more than an entry holds; not read";

    const std::string text = at_bound + "\n  " + past_bound + "\n{\"b\": 2}\n";
    MemorySource lines(text);
    JsonStream stream(lines);
    JsonEntry entry;
    ASSERT_TRUE(stream.next(entry));
    EXPECT_EQ(entry.value().get_ref<const std::string &>().size(), JsonStream::max_entry_bytes - 2);
    try {
        stream.next(entry);
        ADD_FAILURE() << "an entry past the bound was read";
    } catch (const JsonInputError &e) {
        // The place is the entry's first character, after the two blanks, not the point where the
        // bound was passed.
        EXPECT_EQ(e.what(), "2:3: " + too_long);
    }
    // Within JSON Lines the reader can skip the long entry to the end of its line and go on, and
    // the next entry keeps its true line number, 3.
    ASSERT_TRUE(stream.can_continue());
    ASSERT_TRUE(stream.next(entry));
    EXPECT_EQ(entry.value(), json::parse(R"({"b": 2})"));
    EXPECT_EQ(trace::place(entry.position(P{})), "3:1");

    // In an array the same fault ends the reading, so the element 2 after it is not given.
    EXPECT_THAT(read_through("[1,\n " + past_bound + ", 2]"),
                ElementsAre("entry 1: 1 | @1:2", "fault: 2:2: " + too_long + " (stops)", "form: array"));
}

// A source that fails after its first bytes.
// Gives its text, then fails to read.
class FailingSource final : public ByteSource {
public:
    // The text is kept as a view, so whatever it points to has to outlive the source; the tests
    // pass string literals, which do. The default breaks off right after a digit, where the number
    // might still go on.
    explicit FailingSource(std::string_view text = "[1, 2") : text_(text) {}

    std::size_t read(char *into, std::size_t size) override
    {
        // The second call throws, whatever the first one gave. A reader that asks for more than
        // the bytes it holds therefore ends here and sees no ordinary end of input.
        if (given_)
            throw std::system_error(EIO, std::generic_category());
        given_ = true;
        // The first call is the only one that gives bytes, so a text longer than the size asked
        // for would lose its end. The texts here are a few bytes long.
        const std::size_t n = std::min(size, text_.size());
        text_.copy(into, n);
        return n;
    }

private:
    std::string_view text_;
    bool given_ = false;
};

TEST(JsonStream, StopsWhenItsSourceCannotBeRead)
{
    FailingSource source;
    JsonStream stream(source);
    JsonEntry entry;
    // The comma after 1 is among the bytes held, so the first entry is whole and is given before
    // the source has to fail.
    ASSERT_TRUE(stream.next(entry));
    EXPECT_EQ(entry.value(), 1);
    try {
        // The 2 could be the start of a longer number, so the reader has to ask for more bytes,
        // and the error of that read comes out as it was thrown, not as a fault of the JSON.
        stream.next(entry);
        ADD_FAILURE() << "no read error";
    } catch (const std::system_error &e) {
        EXPECT_EQ(e.code().value(), EIO);
    }
    EXPECT_FALSE(stream.can_continue());
    // A further call gives false without touching the source, which would throw again.
    EXPECT_FALSE(stream.next(entry));
}

// A fault in the bytes held is told where it stands, before a read past
// them fails: the quick reading leaves such text to the parser at once.
TEST(JsonStream, TellsAFaultInTheBytesHeldBeforeAReadFails)
{
    // Each text breaks off right after the byte that makes it wrong: the first Z at column 9, the
    // x after a high surrogate at 13, and the A at 8 where \xE0 needs a continuation byte. The
    // last literal is split because A would otherwise be read as a further digit of the \x escape.
    for (const auto &[text, fault] :
         {std::pair{std::string_view("{\"a\":1}\n{\"a\":\"\\uZZ"), "2:9: malformed JSON: syntax error while parsing value - "
                                                                "invalid string: '\\u' must be followed by 4 hex digits"},
          std::pair{std::string_view("{\"a\":1}\n{\"a\":\"\\ud800x"), "2:13: malformed JSON: syntax error while parsing value - invalid string: surrogate"},
          std::pair{std::string_view("{\"a\":1}\n{\"a\":\"\xE0" "A"), "2:8: malformed JSON: syntax error while parsing value - "
                                                                 "invalid string: ill-formed UTF-8 byte"}}) {
        FailingSource source(text);
        JsonStream stream(source);
        JsonEntry entry;
        ASSERT_TRUE(stream.next(entry)) << text;
        try {
            stream.next(entry);
            ADD_FAILURE() << "no fault: " << text;
        } catch (const JsonInputError &e) {
            // Only the start is compared, since the end of the message quotes the token read last,
            // which is not the point here.
            EXPECT_THAT(e.what(), testing::StartsWith(fault)) << text;
        } catch (const std::system_error &e) {
            // A reader that wanted the rest of the line before judging it would end up here: the
            // second read throws before the fault is found.
            ADD_FAILURE() << "the read failed before the fault was told: " << text;
        }
    }
}

// A pipe tells no size and cannot seek: its lines are read as a writer
// gives them, a few bytes at a time.
TEST(JsonStream, ReadsAPipeAsItComes)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    constexpr int lines = 5000;
    // A thread of its own, because the lines come to about 224000 bytes, more than a pipe usually
    // holds: writing them first and reading afterwards would block in write() with nobody to empty
    // the pipe. The descriptor is copied into the lambda.
    std::thread writer([fd = ends[1]] {
        for (int i = 0; i < lines; ++i) {
            const std::string line = "{\"dev_id\": " + std::to_string(i) + ", \"description\": \"port down\"}\n";
            // Pieces of 13 bytes cut each line in several places, none of them chosen to suit a
            // token. The type of std::min is spelled out because 13 is an int and the rest of the
            // line a std::size_t.
            for (std::size_t at = 0; at < line.size(); at += 13)
                if (write(fd, line.data() + at, std::min<std::size_t>(13, line.size() - at)) < 0)
                    break;
        }
        // Closing the writing end is what gives the reader its end of input; while it stays open,
        // the last next() would wait for more bytes.
        close(fd);
    });
    // From here on the FILE owns the reading end, so the fclose below closes the descriptor too
    // and it needs no close() of its own.
    std::FILE *file = fdopen(ends[0], "rb");
    ASSERT_NE(file, nullptr);
    FileSource source(file);
    JsonStream stream(source);
    JsonEntry entry;
    int count = 0;
    while (stream.next(entry)) {
        ASSERT_EQ(entry.value()["dev_id"], count);
        // {"dev_id": N, "description" ...: the name after N's digits.
        ASSERT_EQ(trace::place(entry.position(P("/description"))),
                  std::to_string(count + 1) + ":" + std::to_string(14 + std::to_string(count).size()));
        ++count;
    }
    // The loop ends only after the writer has closed its end, so this join has next to nothing to
    // wait for.
    writer.join();
    std::fclose(file);
    // The loop would also end quietly if the reader stopped early; the count shows that the last
    // line was reached.
    EXPECT_EQ(count, lines);
    EXPECT_EQ(stream.form(), JsonStream::Form::lines);
}

} // namespace
} // namespace exlog::codec
