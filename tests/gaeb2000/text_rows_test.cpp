// Cutting text lines into rows and cleaning long texts.
#include "converter/gaeb2000/text_cleaning.hpp"
#include "converter/gaeb2000/text_rows.hpp"

#include "common/codepage.hpp"

#include <gtest/gtest.h>

using namespace converter::gaeb2000;
using Lines = std::vector<std::string>;

namespace {
// Lengths are counted in code points, so rows of ä compare by characters rather than bytes.
std::vector<std::size_t> lengths(const Lines& rows)
{
    std::vector<std::size_t> out;
    for (const std::string& r : rows) out.push_back(common::codePointCount(r));
    return out;
}
std::string repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}
}  // namespace

TEST(ShortTextRows, SlicesOfOneHundredFortyCharacters)
{
    // 300 = 140 + 140 + 20, and 280 gives exactly two rows with no empty third one.
    EXPECT_EQ(lengths(sliceRows(std::string(300, 'x'), 140)), (std::vector<std::size_t>{140, 140, 20}));
    EXPECT_EQ(lengths(sliceRows(std::string(280, 'x'), 140)), (std::vector<std::size_t>{140, 140}));
    EXPECT_EQ(lengths(sliceRows(repeat("ä", 300), 140)), (std::vector<std::size_t>{140, 140, 20}));
    EXPECT_EQ(sliceRows("  kurz", 140), (Lines{"kurz"}));
    // Widths count characters, not bytes: at and beyond 140 bytes, fewer characters.
    EXPECT_EQ(sliceRows(" " + repeat("ä", 69) + "x", 140), (Lines{repeat("ä", 69) + "x"}));
    // Two blanks and 71 ä make 144 bytes but 73 characters, which is still one row.
    EXPECT_EQ(sliceRows("  " + repeat("ä", 71), 140), (Lines{repeat("ä", 71)}));
    // Blanks alone give one empty row, and empty text gives none.
    EXPECT_EQ(sliceRows("   ", 140), (Lines{""}));
    EXPECT_TRUE(sliceRows("", 140).empty());
    // Slices lose their leading blanks; the remaining piece comes unchanged.
    EXPECT_EQ(sliceRows(std::string(140, 'a') + " b" + std::string(139, 'c') + "  d", 140),
              (Lines{std::string(140, 'a'), "b" + std::string(138, 'c'), "c  d"}));
}

TEST(WrappedRows, CutAtTheLastBlankWithinTheWidth)
{
    // The leftover "aaaaaaaaa " plus 150 b has its last blank at character 10, so that piece keeps
    // the blank; the 150 b have no blank, so 140 are cut and 10 remain as rest.
    WrappedLine w = wrapAtBlanks(std::string(149, 'a') + " " + std::string(150, 'b'), 140);
    // No blank within the first 140: a full row; then the rest by the same rule.
    EXPECT_EQ(w.pieces, (Lines{std::string(140, 'a'), std::string(9, 'a') + " ", std::string(140, 'b')}));
    EXPECT_EQ(w.rest, std::string(10, 'b'));

    std::string words;
    for (int i = 0; i < 80; ++i) words += "wort ";
    // 80 times "wort " is 400 characters.
    w = wrapAtBlanks(words, 150);
    for (const std::string& piece : w.pieces) {
        EXPECT_LE(common::codePointCount(piece), 150u);
        EXPECT_EQ(piece.back(), ' ');
    }
    // Of 400 ü, two full pieces of 150 are cut and the last 100 stay in rest.
    EXPECT_EQ(lengths(wrapAtBlanks(repeat("ü", 400), 150).pieces), (std::vector<std::size_t>{150, 150}));
    EXPECT_TRUE(wrapAtBlanks("kurz", 150).pieces.empty());
    // 70 and 71 ö exceed 140 bytes but not 150 characters, and a blank plus 149 ö is exactly 150;
    // a line no longer than the width gives no piece and comes back whole as rest.
    for (const std::string& line : {repeat("ö", 70), repeat("ö", 71), " " + repeat("ö", 149)}) {
        w = wrapAtBlanks(line, 150);
        EXPECT_TRUE(w.pieces.empty());
        EXPECT_EQ(w.rest, line);
    }
}

TEST(LongTextCleaning, PicturesTabsTokensAndEntities)
{
    EXPECT_EQ(removePictures("{\\rtf1 a{\\pict\\wmetafile8 0a{\\x}ff}b}"), "{\\rtf1 ab}");
    // Groups nested inside a picture, and two pictures in a row, are all removed.
    EXPECT_EQ(removePictures("{\\rtf1 a{\\pict\\b{\\c}b}{\\pict x}b}"), "{\\rtf1 ab}");
    // A picture that is never closed drops everything after it.
    EXPECT_EQ(removePictures("{\\rtf1 a{\\pict nie geschlossen"), "{\\rtf1 a");
    EXPECT_EQ(cleanLongText("\r\n\r\nText"), "Text");
    // Both the \tab word and the tab character are removed.
    EXPECT_EQ(cleanLongText("a\\tab b\tc"), "a bc");
    // Of the five tokens only TB81 and Feld60 stay, and the blanks around the removed tokens
    // remain.
    EXPECT_EQ(cleanLongText("TB61 Feld80 TB81 Feld60 TB70"), "  TB81 Feld60 ");
    // The numeric entities for brackets are decoded, and &#128; becomes the word "Euro".
    EXPECT_EQ(cleanLongText("&#91;A&#93; 5 &#128;"), "[A] 5 Euro");
}
