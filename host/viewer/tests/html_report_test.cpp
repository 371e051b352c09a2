// The parts of --html's page: text escaped for HTML, the hashes of its
// style and script for the Content-Security-Policy, the time bins and
// their ladder, the bounded table of records, the counts that the charts
// draw, the kind of an entry, and the page as written: markup in a record
// shown as text, its own script the one that the policy allows.
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "viewer/entry_kind.h"
#include "viewer/html_page.h"
#include "viewer/html_text.h"
#include "viewer/page_tally.h"
#include "viewer/record_table.h"
#include "viewer/sha256.h"
#include "viewer/tests/sample_entries.h"
#include "viewer/time_bins.h"

namespace {

using namespace exlog::view;
using nlohmann::ordered_json;

TEST(HtmlText, EscapesMarkupAndWhatIsNoText)
{
    struct Case {
        std::string text, html;
    };
    // EF BF BD is U+FFFD in UTF-8. It is expected for NUL, bell and DEL and for a byte that is not
    // valid UTF-8, while newline and tab stay as they are. The text with a NUL is given its
    // length, 8, because a plain literal would end at the NUL.
    const Case cases[] = {
        {"plain text", "plain text"},
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"a & b", "a &amp; b"},
        {"\"quoted\" 'single'", "&quot;quoted&quot; &#39;single&#39;"},
        {"<!-- comment -->", "&lt;!-- comment --&gt;"},
        {"line\nfeed\ttab", "line\nfeed\ttab"},
        {std::string("nul\0here", 8), "nul\xEF\xBF\xBDhere"},
        {"bell\a del\x7F", "bell\xEF\xBF\xBD del\xEF\xBF\xBD"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
        {"cut \xC3", "cut \xEF\xBF\xBD"},
        {"\xFF<", "\xEF\xBF\xBD&lt;"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(html(c.text), c.html) << c.text;
}

TEST(Sha256, KnownDigestsAcrossBlockBoundaries)
{
    // Writes each byte as two digits, the high half first: 0xba gives digits[11] and digits[10],
    // "ba".
    const auto hex = [](const std::array<std::uint8_t, 32> &digest) {
        std::string text;
        for (const std::uint8_t b : digest) {
            static constexpr char digits[] = "0123456789abcdef";
            text += digits[b >> 4];
            text += digits[b & 15];
        }
        return text;
    };
    struct Case {
        std::string data, digest;
    };
    // The lengths try the padding, which adds one byte and an eight-byte length. 55 bytes are the
    // most that fit one block of 64 with it, so 56 need a second. The next text has 112 bytes: 48
    // are left for its second block, and the padding still fits there. A million bytes fill 15625
    // blocks exactly, which leaves the padding a block of its own.
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 56 bytes: the length no longer fits the first block.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrst"
         "nopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(hex(sha256(c.data)), c.digest) << c.data.size() << " bytes";
}

TEST(Sha256, Base64AndTheSourceOfAPolicy)
{
    // Covers the three possible endings: one byte left gives two signs and "==", two give three
    // signs and "=", none gives no padding. FF FE splits into the six-bit groups 63, 63 and 56,
    // which are '/', '/' and '4'.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xFF\xFE", "//4="},
    };
    for (const auto &[data, text] : cases)
        EXPECT_EQ(base64(reinterpret_cast<const std::uint8_t *>(data.data()), data.size()), text) << data;
    // The base64 form of the raw digest, not of its hex text: the digest of "" starts with e3 b0
    // c4, which gives "47DE". The single quotes belong to the value, as the policy's syntax asks
    // for them.
    EXPECT_EQ(csp_hash(""), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
}

// Adds up every count in every cell. The tests compare it with the number of entries added, to
// show that widening and merging lose none and count none twice.
std::uint64_t total(const TimeBins::Merged &merged)
{
    std::uint64_t n = 0;
    for (const TimeBins::Bin &bin : merged.cells)
        for (const std::uint64_t c : bin.counts)
            n += c;
    return n;
}

TEST(TimeBins, LadderOfWholeMultiples)
{
    std::int64_t width = 1;
    for (int i = 0; i < 30; ++i) {
        const std::int64_t next = TimeBins::wider(width);
        EXPECT_GT(next, width);
        // Each width has to be a whole multiple of the one before, so that bins can be joined into
        // wider ones. If it were not, a bin could straddle two wider ones, and its count could not
        // be divided between them.
        EXPECT_EQ(next % width, 0) << width << " does not divide " << next;
        width = next;
    }
    // Division in C++ rounds towards zero, so -1 / 60 would be 0 and the last second before 1970
    // would share a bin with the first minute after it. Rounding down puts -1 to -60 in bin -1 and
    // -61 in bin -2.
    EXPECT_EQ(floor_div(-1, 60), -1);
    EXPECT_EQ(floor_div(-60, 60), -1);
    EXPECT_EQ(floor_div(-61, 60), -2);
    EXPECT_EQ(floor_div(59, 60), 0);
}

TEST(TimeBins, StayBoundedOverAnySpanAndKeepEveryCount)
{
    TimeBins bins;
    // The arguments are the time in seconds, the lane and the kind. These three adds are the 3 in
    // the expected total further down.
    bins.add(0, 0, 0);
    bins.add(0, 0, 0);
    bins.add(1, 1, 2);
    EXPECT_EQ(bins.width(), 1);
    // Over the whole of 32-bit time, before 1970 too.
    for (std::int64_t t = -2147483648LL; t <= 2147483647LL; t += 1000003)
        bins.add(static_cast<std::int32_t>(t), static_cast<std::size_t>(t & 3), 1);
    // Asking for as many bins as may be held calls for no more merging, so the width is the one at
    // which the entries are kept.
    const TimeBins::Merged held = bins.merged(TimeBins::max_bins);
    EXPECT_LE(held.bins, TimeBins::max_bins);
    EXPECT_EQ(held.width, bins.width());
    // The loop covers 4294967295 seconds in steps of 1000003. That is 4294 whole steps, and 4295
    // entries with the one at the start, so 4298 with the three before it.
    const std::uint64_t added = 3 + (4294967295ULL / 1000003 + 1);
    EXPECT_EQ(total(held), added);
    const TimeBins::Merged few = bins.merged(60);
    EXPECT_LE(few.bins, 60U);
    EXPECT_EQ(total(few), added);
    EXPECT_LE(few.first, -2147483648LL);
    // `first` is a time in seconds, not an index, so adding the bins times their width gives the
    // end of the last bin.
    EXPECT_GE(few.first + static_cast<std::int64_t>(few.bins) * few.width, 2147483647LL);
}

TEST(TimeBins, ManyLanesMakeTheBinsWiderNotMore)
{
    TimeBins bins;
    std::uint64_t added = 0;
    // 7 and 5000 have no common factor, so the lanes do not repeat until all 5000 have had an
    // entry. That makes the cells, one for a bin and a lane, run out long before the bins do.
    for (std::int32_t t = 0; t < 1000000; t += 7, ++added)
        bins.add(t, static_cast<std::size_t>(t) % 5000, 0);
    // The right side is about the width that the time span alone would call for. A greater width
    // shows that the limit on cells has widened the bins as well.
    EXPECT_GT(bins.width(), 1000000 / static_cast<std::int64_t>(TimeBins::max_bins));
    const TimeBins::Merged held = bins.merged(TimeBins::max_bins);
    EXPECT_LE(held.cells.size(), TimeBins::max_cells);
    EXPECT_EQ(total(held), added);
}

TEST(TimeBins, MergedBinsAlignToTheirWidth)
{
    TimeBins bins;
    bins.add(-90, 0, 0); // 1969, a minute and a half before
    bins.add(30, 0, 3);
    bins.add(3599, 1, 3);
    // With at most 4 bins, a width of 900 is too small: the entries at -90 and 3599 would be in
    // bins -1 and 3, which makes five. At 1800 they are in bins -1 and 1, which makes three. The
    // first bin starts at -1800, a multiple of the width, and not at the first entry.
    const TimeBins::Merged merged = bins.merged(4);
    EXPECT_EQ(merged.width, 1800);
    EXPECT_EQ(merged.first, -1800);
    EXPECT_EQ(merged.bins, 3U);
    // Three bins and two lanes would make six cells; just those with an entry are listed, here by
    // rising start.
    ASSERT_EQ(merged.cells.size(), 3U);
    EXPECT_EQ(merged.cells[0].start, -1800);
    EXPECT_EQ(merged.cells[1].start, 0);
    EXPECT_EQ(merged.cells[1].counts[3], 1U);
    EXPECT_EQ(merged.cells[2].lane, 1U);
}

HeldRow row(std::uint64_t number, std::size_t lane)
{
    HeldRow r;
    r.number = number;
    r.lane = lane;
    return r;
}

// The numbers of the rows held, in the order in which rows() gives them, so that a case can state
// its result as a plain list.
std::vector<std::uint64_t> numbers(const RecordTable &table)
{
    std::vector<std::uint64_t> n;
    for (const HeldRow *r : table.rows())
        n.push_back(r->number);
    return n;
}

TEST(RecordTable, FirstAndLastOfEachLane)
{
    struct Case {
        const char *name;
        std::size_t most;
        std::vector<std::size_t> lanes; // of entries 0, 1, 2...
        std::vector<std::uint64_t> held;
    };
    // Each lane may hold most / (2 * lanes) first rows and as many last ones, but at least one of
    // each. In the first case of two lanes this is 4 / 4 = 1: lane 0 keeps 0 and 6, lane 1 keeps 1
    // and 7. In the last case 2 / 6 is raised to 1, and three lanes then hold six rows, more than
    // the 2 asked for.
    const Case cases[] = {
        {"all fit", 10, {0, 0, 0}, {0, 1, 2}},
        {"one lane, first and last two", 4, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 6, 7}},
        {"two lanes share", 4, {0, 1, 0, 1, 0, 1, 0, 1}, {0, 1, 6, 7}},
        // A lane met later halves the first lane's share: its first rows
        // past the share become its last ones, which keep the newest.
        {"a lane met later", 8, {0, 0, 0, 0, 0, 0, 1, 0}, {0, 1, 5, 6, 7}},
        {"a share of one at least", 2, {0, 1, 2, 0, 1, 2, 0}, {0, 1, 2, 4, 5, 6}},
    };
    for (const Case &c : cases) {
        RecordTable table(c.most);
        for (std::size_t i = 0; i < c.lanes.size(); ++i)
            table.offer(row(i, c.lanes[i]));
        EXPECT_EQ(numbers(table), c.held) << c.name;
        EXPECT_EQ(table.held(), c.held.size()) << c.name;
        EXPECT_EQ(table.offered(), c.lanes.size()) << c.name;
    }
}

TEST(RecordTable, BoundedOverManyEntries)
{
    RecordTable table(2000);
    for (std::uint64_t i = 0; i < 200000; ++i)
        table.offer(row(i, static_cast<std::size_t>(i % 7)));
    EXPECT_LE(table.held(), 2000U);
    // Seven lanes with a first and a last part each make 14 parts, and 2000 / 14 is 142. Full,
    // they come to 1988 rows, which is within the bound.
    EXPECT_EQ(table.share(), 2000U / 14);
    const std::vector<std::uint64_t> held = numbers(table);
    EXPECT_EQ(held.front(), 0U);
    EXPECT_EQ(held.back(), 199999U);
}

// A captured log record as JSON, with the members that the tally, the kinds and the page read. The
// name with angle brackets and the description with a newline are there for the page tests, where
// markup must come out as text.
ordered_json captured(std::int32_t dev_id, const char *errtype, std::int64_t code, std::vector<int> ports)
{
    return {{"source", "c.txt"},
            {"entry", 1},
            {"data_type", 1027},
            {"record",
             {{"dev_id", dev_id},
              {"errtype_text", errtype},
              {"dev_err_code", code},
              {"dev_err_name", "Link <down>"},
              {"ports_affected", ports},
              {"description", "first line\nsecond"}}}};
}

TEST(EntryKind, ByErrtypeReportOrNoFields)
{
    // The second value is the index of the kind. The texts are matched exactly, so "catastrophic"
    // in small letters is kind 4, the same as an unknown text or a log record without
    // errtype_text. A report is 5 whatever its fields are, and an entry with bytes and no record
    // is 6.
    const std::pair<ordered_json, std::size_t> cases[] = {
        {captured(1, "CATASTROPHIC", 1, {}), 0},
        {captured(1, "NON-CATASTROPHIC", 1, {}), 1},
        {captured(1, "WARNING", 1, {}), 2},
        {captured(1, "INFORMATIONAL", 1, {}), 3},
        {captured(1, "UNKNOWN", 1, {}), 4},
        {captured(1, "catastrophic", 1, {}), 4},
        {{{"data_type", 1027}, {"record", {{"dev_id", 1}}}}, 4},
        {{{"data_type", 1028}, {"record", {{"dev_id", 1}}}}, 5},
        {{{"data_type", 1029}, {"bytes", "00"}}, 6},
    };
    for (const auto &[entry, kind] : cases)
        EXPECT_EQ(kind_of_entry(entry), kind) << entry.dump();
    // Takes each pair of kinds once, so two kinds that share a shape or a letter fail here when
    // the table is changed.
    for (std::size_t k = 0; k < entry_kinds; ++k)
        for (std::size_t j = 0; j < k; ++j) {
            EXPECT_NE(entry_kind_table[k].shape, entry_kind_table[j].shape); // told apart without colour
            EXPECT_NE(entry_kind_table[k].letter, entry_kind_table[j].letter);
        }
}

TEST(PageTally, CountsByLaneCodePortAndTime)
{
    PageTally tally;
    // Gives an index that the later calls use for the lane. The same name and flag give the same
    // index again and make no second lane.
    const std::size_t a = tally.lane("edge-1", true);
    const std::size_t b = tally.lane("b.txt", false);
    EXPECT_EQ(tally.lane("edge-1", true), a);
    tally.add(captured(32, "WARNING", 0x20402, {8, 9}), a, 2, 100);
    tally.add(captured(32, "WARNING", 0x20402, {9}), b, 2, 50);
    // Without a time the entry still counts for its lane and its code, but it has no part in
    // first(), last() or the marks.
    tally.add(captured(48, "CATASTROPHIC", 0x10302, {}), a, 0, std::nullopt);
    tally.skip();
    EXPECT_EQ(tally.entries(), 3U);
    EXPECT_EQ(tally.skipped(), 1U);
    EXPECT_EQ(tally.without_time(), 1U);
    // The earliest time and not the first to arrive: the entry at 100 was added before the one at
    // 50.
    EXPECT_EQ(*tally.first(), 50);
    EXPECT_EQ(*tally.last(), 100);
    EXPECT_EQ(tally.lanes()[a].entries, 2U);
    EXPECT_EQ(tally.lanes()[a].kinds[0], 1U);
    const PageTally::Code &code = tally.codes().at({1027, 0x20402});
    EXPECT_EQ(code.entries, 2U);
    EXPECT_EQ(code.name, "Link <down>");
    // One flag for each lane, by its index. The list reaches just as far as the last lane that had
    // the code, so the code seen in lane a alone has a single flag below. Code that reads it has
    // to check the length before it asks for a lane.
    EXPECT_EQ(code.lanes, (std::vector<bool>{true, true}));
    EXPECT_EQ(tally.codes().at({1027, 0x10302}).lanes, (std::vector<bool>{true}));
    EXPECT_EQ(tally.ports().at({a, 9}), 1U);
    EXPECT_EQ(tally.ports().at({b, 9}), 1U);
    // The keys are pairs of lane and port: a with 8, a with 9 and b with 9. The same port in two
    // lanes is counted apart.
    EXPECT_EQ(tally.ports().size(), 3U);
    ASSERT_EQ(tally.marks().size(), 2U); // the entry without a time has none
    EXPECT_EQ(tally.marks()[1].entry, 1U);
}

TEST(PageTally, MarksGiveWayToBinsPastTheirBound)
{
    PageTally tally;
    const std::size_t lane = tally.lane("x", false);
    // Fills the marks exactly to their bound, which is still allowed; the one entry added after
    // the checks is what goes past it.
    for (std::size_t i = 0; i < PageTally::max_marks; ++i)
        tally.add(captured(1, "WARNING", 1, {}), lane, 2, static_cast<std::int32_t>(i));
    EXPECT_FALSE(tally.dense());
    EXPECT_EQ(tally.marks().size(), PageTally::max_marks);
    tally.add(captured(1, "WARNING", 1, {}), lane, 2, 0);
    EXPECT_TRUE(tally.dense());
    // All the marks go at once and not just the newest, so the page has either marks or bins to
    // draw, never a part of each.
    EXPECT_TRUE(tally.marks().empty());
}

TEST(LocalTimeText, BeyondThirtyTwoBitsAsWithin)
{
    const char *const zone = std::getenv("TZ");
    // Copied before the first setenv, as that call may make the pointer from getenv invalid. After
    // this, `zone` serves just to tell whether TZ was set at all.
    const std::string saved = zone != nullptr ? zone : "";
    struct Case {
        const char *tz;
        std::int64_t seconds;
        const char *text;
    };
    // In a POSIX TZ value the sign counts hours west of Greenwich, so "UTC-2" is two hours ahead
    // and "UTC+5" five behind. That is why the last case falls on the evening of the day before.
    const Case cases[] = {
        {"UTC0", 0, "1970-01-01 00:00:00"},
        {"UTC0", -1, "1969-12-31 23:59:59"},
        {"UTC0", -2147483648LL, "1901-12-13 20:45:52"},
        {"UTC0", 2147483648LL, "2038-01-19 03:14:08"},
        {"UTC0", -2208988800LL, "1900-01-01 00:00:00"},
        {"UTC0", 4102444800LL, "2100-01-01 00:00:00"},
        {"UTC-2", 0, "1970-01-01 02:00:00"},
        {"UTC+5", 4102444800LL, "2099-12-31 19:00:00"},
    };
    for (const Case &c : cases) {
        setenv("TZ", c.tz, 1);
        tzset();
        // An EXPECT and not an ASSERT, so that a failed case still reaches the code that puts the
        // time zone back for the tests that follow.
        EXPECT_EQ(local_time_text(c.seconds), c.text) << c.tz << " " << c.seconds;
    }
    // A TZ that was not set is removed and not set to an empty text, since the two may mean
    // different zones.
    if (zone != nullptr)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

// The page of two captured records, one of whose texts holds markup.
std::string page_of(const std::string &listing)
{
    PageTally tally;
    RecordTable table(10);
    // The first device name holds markup too, so lane labels are tried as well as record texts.
    const char *devices[] = {"edge-<1>", "edge-2"};
    for (std::uint64_t i = 0; i < 2; ++i) {
        ordered_json json = captured(32, "WARNING", 0x20402, {8});
        json["record"]["description"] = "<script>alert(1)</script>";
        const std::size_t lane = tally.lane(devices[i], true);
        tally.add(json, lane, 2, 1751327999);
        // The row repeats the lane, kind and time given to the tally, because the page draws its
        // charts from the tally and its records from the table, and the two have to agree.
        HeldRow r;
        r.number = i;
        r.lane = lane;
        r.kind = 2;
        r.time = 1751327999;
        r.entry.captured = test::captured_of(json);
        r.entry.place = "c.txt, entry 1";
        table.offer(std::move(r));
    }
    std::string page;
    // The page comes out in pieces through the last argument and is put together here. The
    // callback before it supplies the listing of a row, the same text for both records.
    write_page(
        tally, table, {{"c.txt"}, "sample", "UTC", {"c.txt:3:1: <b>note</b>"}, 1},
        [&](const HeldRow &) { return listing; }, [&](std::string_view piece) { page += piece; });
    return page;
}

std::size_t occurrences(const std::string &text, const std::string &what)
{
    std::size_t n = 0;
    // Goes on from the next character and not from the end of the match, so overlapping matches
    // would count too.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(HtmlPage, MarkupFromInputsIsText)
{
    const std::string page = page_of("Error Description : </pre><script>x()</script>");
    // Closing tags do not match, since they have a slash after the bracket, so this counts just
    // the opening ones.
    EXPECT_EQ(occurrences(page, "<script"), 1U); // its own
    EXPECT_EQ(occurrences(page, "&lt;script&gt;alert(1)&lt;/script&gt;"), 4U); // row and mark, twice
    EXPECT_EQ(occurrences(page, "&lt;/pre&gt;&lt;script&gt;x()&lt;/script&gt;"), 2U);
    EXPECT_NE(page.find("edge-&lt;1&gt;"), std::string::npos);
    EXPECT_NE(page.find("Link &lt;down&gt;"), std::string::npos);
    EXPECT_NE(page.find("c.txt:3:1: &lt;b&gt;note&lt;/b&gt;"), std::string::npos);
    EXPECT_EQ(page.find("<b>"), std::string::npos);
}

TEST(HtmlPage, DrawsTheBusiestLanesOfMany)
{
    PageTally tally;
    RecordTable table(10);
    for (std::size_t i = 0; i < 250; ++i) {
        const std::size_t lane = tally.lane("device-" + std::to_string(i), true);
        // Devices 7, 57, 107, 157 and 207 get three entries and the others one. Number 207 comes
        // after the first 200, so finding it on the page shows that lanes are chosen by their
        // entries and not by their order of arrival.
        for (std::size_t n = 0; n < (i % 50 == 7 ? 3 : 1); ++n)
            tally.add(captured(1, "WARNING", 1, {static_cast<int>(i % 64) + 1}), lane, 2, static_cast<std::int32_t>(i));
    }
    std::string page;
    // No row was offered to the table, so what is counted below comes from the tally alone.
    write_page(
        tally, table, {{"c.txt"}, "sample", "UTC", {}, 0}, [](const HeldRow &) { return std::string(); },
        [&](std::string_view piece) { page += piece; });
    EXPECT_EQ(occurrences(page, "<g class=\"lane\""), 200U);
    EXPECT_NE(page.find("<g class=\"lane\" data-lane=\"207\">"), std::string::npos); // one of the busiest
    EXPECT_NE(page.find("The 200 devices with the most entries are drawn; the table below has all 250."),
              std::string::npos);
    EXPECT_NE(page.find("The 200 of 250 devices that name the most ports are shown."), std::string::npos);
    EXPECT_EQ(occurrences(page, "<tr><th>device-"), 200U); // the heat map's rows
}

// The text between `open` and the next `close` after it.
std::string between(const std::string &text, const std::string &open, const std::string &close)
{
    const std::size_t from = text.find(open);
    if (from == std::string::npos)
        return {};
    const std::size_t start = from + open.size();
    // If `close` is missing, find() gives npos and the count becomes larger than what is left, so
    // substr() returns everything up to the end.
    return text.substr(start, text.find(close, start) - start);
}

TEST(HtmlPage, PolicyAllowsItsOwnStyleAndScriptAndLoadsNothing)
{
    const std::string page = page_of("listing");
    // The policy is cut at the next double quote. The hashes in it are in single quotes and so do
    // not end it early.
    const std::string policy = between(page, "http-equiv=\"Content-Security-Policy\" content=\"", "\"");
    EXPECT_EQ(policy.rfind("default-src 'none'; ", 0), 0U) << policy;
    // A browser hashes the exact bytes between the tags, newlines included, and ignores a style or
    // script whose hash is not listed. The test therefore takes its hashes from the finished page,
    // where a change of even one byte after hashing would show.
    EXPECT_NE(policy.find("style-src " + csp_hash(between(page, "<style>", "</style>")) + ";"), std::string::npos);
    EXPECT_NE(policy.find("script-src " + csp_hash(between(page, "<script>", "</script>")) + ";"), std::string::npos);
    // Plain text searches over the whole page, so the page's own script and style may not hold
    // these strings either, not even in a comment.
    for (const char *reference : {"src=", "url(", "@import", "http:", "https:", "file:"})
        EXPECT_EQ(page.find(reference), std::string::npos) << reference;
    // Seven characters are compared, which is the length of href="#, so a link has to point to a
    // place within the page.
    for (std::size_t at = page.find("href="); at != std::string::npos; at = page.find("href=", at + 1))
        EXPECT_EQ(page.compare(at, 7, "href=\"#"), 0) << page.substr(at, 40); // within the page
    EXPECT_EQ(occurrences(page, "<g class=\"lane\""), 2U);
    // Both records are of kind 2, which is where the k2 comes from. They are drawn one by one
    // because two entries are far from the bound at which marks turn into bins.
    EXPECT_EQ(occurrences(page, "<g class=\"mark k2\" tabindex=\"0\""), 2U);
    EXPECT_EQ(occurrences(page, "<tr class=\"rec\""), 2U);
}

} // namespace
