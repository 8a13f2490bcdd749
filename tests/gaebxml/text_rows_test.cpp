// Texts cut into rows of 140 characters, and the ordinal numbers built from the mask.
#include "common/codepage.hpp"
#include "common/errors.hpp"
#include "converter/gaebxml/text_rows.hpp"

#include <gtest/gtest.h>

using namespace converter::gaebxml;

namespace {

// Measures every row of cutIntoRows in code points, not bytes, so cases built from umlauts or
// emoji compare character counts. The Empty case shows that an empty text gives no rows at all,
// not one empty row.
std::vector<std::size_t> rowLengths(const std::string& text)
{
    std::vector<std::size_t> lengths;
    for (const std::string& row : cutIntoRows(text)) lengths.push_back(common::codePointCount(row));
    return lengths;
}

// Positions are 1-based, so position 0 never matches and the text has no blank at all;
// withBlankAt(5, 2) gives "x xxx", and with fill "\xC3\xA4" each of the `length` characters is two
// bytes.
std::string withBlankAt(std::size_t length, std::size_t position, const std::string& fill = "x")
{
    std::string out;
    for (std::size_t i = 1; i <= length; ++i) out += i == position ? std::string(" ") : fill;
    return out;
}

std::string repeated(const std::string& piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

}  // namespace

// The name becomes the test's suffix through the lambda given to the instantiation; lengths are
// the expected code point counts, row by row.
struct CutCase {
    const char* name;
    std::string text;
    std::vector<std::size_t> lengths;
};

class CutIntoRows : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutIntoRows, GivesRowsOfTheseLengths) { EXPECT_EQ(rowLengths(GetParam().text), GetParam().lengths); }

// A row ends after the last blank within the first 140 characters, else hard at 140. For
// OnlyBlankAt200Of300 the first 140 hold no blank, so the cut is hard. The rest starts at
// character 141, and its blank is its 60th character, which gives 140, 60, 100. A blank at 141
// starts the second row, while a blank at 140 ends the first. UmlautEverySeventh has 43 × 7 = 301
// characters, and EmojiEveryEighth has 40 × 8 = 320.
INSTANTIATE_TEST_SUITE_P(Cases, CutIntoRows,
                         ::testing::Values(CutCase{"Empty", "", {}},
                                           CutCase{"Exactly140", std::string(140, 'x'), {140}},
                                           CutCase{"BlankAt100Of141", withBlankAt(141, 100), {100, 41}},
                                           CutCase{"NoBlankIn300", std::string(300, 'x'), {140, 140, 20}},
                                           CutCase{"OnlyBlankAt200Of300", withBlankAt(300, 200), {140, 60, 100}},
                                           CutCase{"BlankAt141IsNotUsed", withBlankAt(150, 141), {140, 10}},
                                           CutCase{"BlankAt140EndsTheRow", withBlankAt(145, 140), {140, 5}},
                                           // Umlauts are one character each, never cut in two.
                                           CutCase{"UmlautsNoBlank", withBlankAt(300, 0, "\xC3\xA4"), {140, 140, 20}},
                                           // Characters of two and four bytes among ASCII, at
                                           // every place of an eight-byte step.
                                           CutCase{"UmlautEverySeventh", repeated("abcdef\xC3\xA4", 43), {140, 140, 21}},
                                           CutCase{"EmojiEveryEighth", repeated("abcdefg\xF0\x9F\x98\x80", 40),
                                                   {140, 140, 40}}),
                         [](const auto& info) { return std::string(info.param.name); });

// "Erste Zeile " has blanks at 6 and 12, and the text is 152 long. The cut takes the later blank,
// so the first row keeps it and the 140 y's fill the second row exactly.
TEST(CutIntoRowsText, TheBlankStaysAtTheEndOfTheUpperRow)
{
    std::string text = "Erste Zeile " + std::string(140, 'y');
    std::vector<std::string> rows = cutIntoRows(text);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], "Erste Zeile ");
    EXPECT_EQ(rows[1], std::string(140, 'y'));
}

// Each "€ü" is five bytes and two characters, so 200 characters without a blank take 500 bytes. A
// cut counted in bytes would fall inside a character, and these checks catch both that and an
// overlong row.
TEST(CutIntoRowsText, NoRowSplitsACharacter)
{
    std::string text;
    for (int i = 0; i < 100; ++i) text += "\xE2\x82\xAC\xC3\xBC";  // €ü
    for (const std::string& row : cutIntoRows(text)) {
        EXPECT_TRUE(common::isValidUtf8(row));
        EXPECT_LE(common::codePointCount(row), 140u);
    }
}

// The number is padded with leading zeros up to the length, a longer one is kept whole, and an
// empty number or a length of zero or less gives an empty string.
TEST(OzNumbers, FormatItemPadsToTheLength)
{
    EXPECT_EQ(paddedItemNumber("10", 4), "0010");
    EXPECT_EQ(paddedItemNumber("12345", 4), "12345");
    EXPECT_EQ(paddedItemNumber("1234", 4), "1234");
    EXPECT_EQ(paddedItemNumber("", 4), "");
    EXPECT_EQ(paddedItemNumber("7", 0), "");
    EXPECT_EQ(paddedItemNumber("7", -1), "");
}

// Unlike the item form, an empty area number is padded to all zeros, and the dot follows the
// padding.
TEST(OzNumbers, FormatAreaPadsAndEndsWithADot)
{
    EXPECT_EQ(paddedAreaNumber("1", 2), "01.");
    EXPECT_EQ(paddedAreaNumber("123", 2), "123.");
    EXPECT_EQ(paddedAreaNumber("", 2), "00.");
    EXPECT_EQ(paddedAreaNumber("1", 0), "");
}

// With index "1", the last mask digit belongs to the index and the one before it to the item. The
// digits before those are the area levels, each filled with zeros to its length if the given
// number stops short.
TEST(OzNumbers, CompleteAreaNumberFillsUpToTheAreaLevels)
{
    std::string built;
    // Mask 2 2 2 4 1 with an index: three area levels.
    EXPECT_EQ(completeAreaNumber("01.", "22241", "1", built), "01.00.00.");
    EXPECT_EQ(completeAreaNumber("01.02.", "22241", "1", built), "01.02.00.");
    EXPECT_EQ(completeAreaNumber("01.02.03.", "22241", "1", built), "01.02.03.");
    // Mask 2 4 1 with an index: one area level.
    EXPECT_EQ(completeAreaNumber("01.", "241", "1", built), "01.");
    // Without an index the last digit alone is the item's.
    EXPECT_EQ(completeAreaNumber("03.", "224", "0", built), "03.00.");
    EXPECT_EQ(completeAreaNumber("", "224", "0", built), "00.00.");
    // A digit of 0 adds a part without zeros.
    EXPECT_EQ(completeAreaNumber("1.", "104", "0", built), "1..");
}

// `built` holds what was completed before the bad mask character, here only the first level.
// maskDigit counts from 1: position 2 of "29" is 9, and position 3 of "22" lies past the end.
TEST(OzNumbers, AMaskCharacterThatIsNoDigitStopsWhereItStands)
{
    std::string built;
    EXPECT_THROW(completeAreaNumber("01.", "2x24", "0", built), common::EConvertError);
    EXPECT_EQ(built, "01.");
    EXPECT_THROW(maskDigit("22", 3), common::EConvertError);
    EXPECT_EQ(maskDigit("29", 2), 9);
}

// The padded number stops at 101 characters, and the area form adds its dot to make 102.
TEST(OzNumbers, AnAbsurdLengthBuildsNoHugeNumber)
{
    EXPECT_EQ(paddedItemNumber("1", 1000000000).size(), 101u);
    EXPECT_EQ(paddedAreaNumber("1", 1000000000).size(), 102u);
}
