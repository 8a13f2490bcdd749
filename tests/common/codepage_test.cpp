// Text crosses into and out of the Windows code pages without silent loss.
#include "common/codepage.hpp"

#include <gtest/gtest.h>

TEST(CodePage, OemAndAnsiUmlautsAndUnits)
{
    EXPECT_EQ(common::toUtf8("\x84\x94\x81\xE1\x8E", "CP850"), "äöüßÄ");
    EXPECT_EQ(common::toUtf8("m\xFD m\xFC", "CP850"), "m² m³");
    EXPECT_EQ(common::toUtf8("m\xB2 \x80", "CP1252"), "m² €");
    EXPECT_EQ(common::fromUtf8("Größe m²", "CP850"), "Gr\x94\xE1"
                                                     "e m\xFD");
    EXPECT_EQ(common::fromUtf8("€ 5", "CP1252"), "\x80 5");
}

TEST(CodePage, MissingCharactersBecomeQuestionMarks)
{
    EXPECT_EQ(common::fromUtf8("a€b", "CP850"), "a?b");
    EXPECT_EQ(common::fromUtf8("日本", "CP1252"), "??");
    // Bytes CP1252 leaves undefined come in as U+FFFD, not dropped.
    EXPECT_EQ(common::toUtf8("a\x81z", "CP1252"), "a\xEF\xBF\xBDz");
    // Each byte value is converted once and then reused: repeats, an undefined byte among
    // them and bytes at both ends all come out in place.
    EXPECT_EQ(common::toUtf8("\x80"
                             "a\x81\x80\x81\xFC"
                             "b\x80",
                             "CP1252"),
              "€a\xEF\xBF\xBD€\xEF\xBF\xBDüb€");
}

TEST(CodePage, Utf8IsValidatedAndCutByCodePoints)
{
    EXPECT_FALSE(common::isValidUtf8("a\xC3"));
    EXPECT_EQ(common::validUtf8("a\xC3z"), "a\xEF\xBF\xBDz");
    EXPECT_EQ(common::validUtf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(common::codePointCount("Größe"), 5u);
    EXPECT_EQ(common::utf8Prefix("Größe", 3), "Grö");
    EXPECT_EQ(common::utf8Substr("Größe", 2, 2), "öß");
    EXPECT_EQ(common::utf8Substr("ab", 5, 2), "");
    EXPECT_EQ(common::upperCase("#begin[gaeb] äö"), "#BEGIN[GAEB] ÄÖ");
}

TEST(CodePage, CodePointsAppendAsUtf8AndInvalidOnesAsReplacement)
{
    std::string s;
    for (long cp : {0x41L, 0xE4L, 0x20ACL, 0x1F600L, 0xD800L, 0x110000L, -1L}) common::appendCodePoint(s, cp);
    EXPECT_EQ(s, "Aä€\xF0\x9F\x98\x80\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(CodePage, ConvertingInPlaceGivesWhatACopyGives)
{
    // Bytes beyond ASCII at both ends, side by side, undefined in the code page (0x81),
    // and none at all; with and without room reserved beyond the text.
    const std::string cases[] = {"", "Mauerwerk", "\xE4", "\xE4pfel", "Ma\xDF", "\xC4\xD6\xDC\x80\x81x\xDF",
                                 std::string(1000, 'a') + "\xFC" + std::string(999, 'b') + "\x80"};
    for (const std::string& bytes : cases) {
        for (std::size_t room : {std::size_t{0}, bytes.size()}) {
            std::string text = bytes;
            text.reserve(bytes.size() + room);
            common::toUtf8InPlace(text, "CP1252");
            EXPECT_EQ(text, common::toUtf8(bytes, "CP1252")) << bytes;
        }
        std::string utf8 = bytes;
        common::toUtf8InPlace(utf8, "UTF-8");
        EXPECT_EQ(utf8, common::toUtf8(bytes, "UTF-8")) << bytes;
    }
}
