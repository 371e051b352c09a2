// The line-card service and the catalogues on the sample catalogue: every
// text within the bounds the plug-in relies on, and a text of its own for
// what a table does not know.
#include <climits>
#include <cstring>
#include <set>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "standin/catalogue.h"
#include <exceptionlog/platform/error_catalogues.h>
#include <exceptionlog/platform/linecard.h>
#include "standin/opcode_names.h"

namespace exlog::standin {
namespace {

// The name a line-card lookup writes, checked against the 80 bytes the
// plug-in gives it: terminated within them and nothing written after.
std::string looked_up(std::int32_t (*lookup)(std::int32_t, char *), std::int32_t code)
{
    // The plug-in's 80 bytes and 16 guard bytes after them; all are filled with '#', so a write
    // past the 80 shows as a changed guard byte.
    char buffer[96];
    std::memset(buffer, '#', sizeof buffer);
    lookup(code, buffer);
    // The search ends at byte 80, so the terminator must be at index 79 or lower and the text can
    // have at most 79 characters.
    const void *end = std::memchr(buffer, '\0', 80);
    EXPECT_NE(end, nullptr) << "code " << code;
    for (std::size_t i = 80; i < sizeof buffer; ++i)
        EXPECT_EQ(buffer[i], '#') << "code " << code << " wrote byte " << i;
    // Without a terminator the buffer cannot be read as a string, for that would run past its end;
    // the caller gets an empty text and the failure is already recorded.
    return end != nullptr ? std::string(buffer) : std::string();
}

// The sample, as the library finds it, in use.
class OnTheSample : public testing::Test {
protected:
    // Reads the catalogue anew for each test and puts it in use. Only the address of the one in
    // use is kept, so it must stay in place until the test ends.
    void SetUp() override { sample_ = &use_catalogue(read_catalogue(shipped_catalogue_path())); }
    const Catalogue &sample() const { return *sample_; }

private:
    const Catalogue *sample_ = nullptr;
};

using LineCardService = OnTheSample;
using ErrorCatalogues = OnTheSample;
using OpcodeNames = OnTheSample;

TEST_F(LineCardService, NamesEveryKnownDeviceAndLayerWithin79Characters)
{
    EXPECT_EQ(sample().name, "sample");
    // The count comes first because an empty table would let the loop below pass without a single
    // lookup.
    EXPECT_EQ(sample().device_names.size(), 9U);
    for (const auto &[code, text] : sample().device_names)
        EXPECT_EQ(looked_up(lc_get_dev_name, static_cast<std::int32_t>(code)), text);
    EXPECT_EQ(sample().phy_layer_names.size(), 6U);
    for (const auto &[code, text] : sample().phy_layer_names)
        EXPECT_EQ(looked_up(lc_get_portphylayer_name, static_cast<std::int32_t>(code)), text);
    // The loops compare the lookups with the same table they read from; these fixed texts also
    // catch a wrong entry in the table itself.
    EXPECT_EQ(looked_up(lc_get_dev_name, 16), "Forwarding ASIC");
    EXPECT_EQ(looked_up(lc_get_portphylayer_name, 3), "Front-panel Ethernet");
}

TEST_F(LineCardService, GivesUnknownCodesANameThatSaysSo)
{
    EXPECT_EQ(looked_up(lc_get_dev_name, 65535), "Unknown device 65535");
    // The longest number an int32 can give: the text has 26 characters, well within the 80 bytes.
    EXPECT_EQ(looked_up(lc_get_dev_name, INT_MIN), "Unknown device -2147483648");
    EXPECT_EQ(looked_up(lc_get_portphylayer_name, 255), "Unknown layer 255");
    // A null buffer is answered with -1 and nothing is written.
    EXPECT_EQ(lc_get_dev_name(1, nullptr), -1);
}

TEST_F(ErrorCatalogues, HaveSixteenDistinctErrorTypesAndATextBeyondThem)
{
    std::set<std::string> texts;
    for (std::int32_t i = 0; i < 16; ++i) {
        // Must hold before strlen() and the set read the text, as both would follow a null
        // pointer.
        ASSERT_NE(get_err_type_str(i), nullptr);
        EXPECT_LE(std::strlen(get_err_type_str(i)), 31U) << "the plug-in shows 31 characters";
        texts.insert(get_err_type_str(i));
    }
    // A set keeps equal texts once, so two types that shared a text would leave 15.
    EXPECT_EQ(texts.size(), 16U);
    // The codes just outside the range 0 to 15, on both sides, get a text and not a null pointer.
    EXPECT_STREQ(get_err_type_str(16), "Unknown error type");
    EXPECT_STREQ(get_err_type_str(-1), "Unknown error type");
}

TEST_F(ErrorCatalogues, KnowTheirCodesAndNameTheOthersUnknown)
{
    EXPECT_STREQ(deverrcode_to_str(0x00020401), "Front-panel link down");
    // A code with its top bit set, which must pass through the lookup as unsigned.
    EXPECT_STREQ(deverrcode_to_str(0xFFFFFFFF), "Unknown device error");
    EXPECT_STREQ(syserr2str(0x40030008), "Uncorrectable memory error");
    EXPECT_STREQ(syserr2str(1), "Unknown system error");
    EXPECT_EQ(sample().device_error_names.size(), 12U);
    for (const auto &[code, text] : sample().device_error_names) {
        EXPECT_EQ(deverrcode_to_str(static_cast<std::uint32_t>(code)), text);
        // The plug-in would cut a longer text, so the table may not hold one.
        EXPECT_LE(text.size(), 127U) << "the plug-in shows 127 characters";
    }
    EXPECT_EQ(sample().system_error_texts.size(), 9U);
    for (const auto &[code, text] : sample().system_error_texts)
        EXPECT_EQ(syserr2str(static_cast<std::uint32_t>(code)), text);
}

TEST_F(OpcodeNames, NameEveryOpcodeWithAStableText)
{
    EXPECT_STREQ(opcode_name(7008), "EXCEPTION_LOG_GET");
    EXPECT_STREQ(opcode_name(7010), "EXCEPTION_LOG_NOT_READY");
    // An opcode without a name gets one built from its number, the minus sign included.
    EXPECT_STREQ(opcode_name(42), "OPC_42");
    EXPECT_STREQ(opcode_name(-5), "OPC_-5");
    // Compares the pointers, not the characters: both calls must return the same stored text, so a
    // caller may keep the pointer while other names are looked up.
    EXPECT_EQ(opcode_name(42), opcode_name(42)) << "the text outlives the call";
}

} // namespace
} // namespace exlog::standin
