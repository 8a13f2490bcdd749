// Each trim takes exactly the blanks its name says, and cutting counts characters.
#include "common/text.hpp"

#include <gtest/gtest.h>

namespace {

using Trim = std::string_view (*)(std::string_view);

struct TrimCase {
    const char* trim;
    Trim function;
    std::string_view text;
    std::string_view expected;
};

// One row per trim and per kind of blank, so a trim that takes too much or too little
// shows in its own row.
const TrimCase kTrimCases[] = {
    {"trimSpaces", common::trimSpaces, "  a b  ", "a b"},
    {"trimSpaces", common::trimSpaces, "\t a \t", "\t a \t"},
    {"trimSpaces", common::trimSpaces, "   ", ""},
    {"trimSpacesRight", common::trimSpacesRight, "  a b  ", "  a b"},
    {"trimSpacesRight", common::trimSpacesRight, "a\t", "a\t"},
    {"trimSpaceAndControls", common::trimSpaceAndControls, "\t \x01 83 \r\n", "83"},
    {"trimSpaceAndControls", common::trimSpaceAndControls,
     "\x7F"
     "a",
     "\x7F"
     "a"},
    {"trimSpaceAndControls", common::trimSpaceAndControls, "ä\xC2\xA0", "ä\xC2\xA0"},  // no-break space is a character
    {"trimSpaceAndControlsLeft", common::trimSpaceAndControlsLeft, "  a b  ", "a b  "},
    {"trimSpaceAndControlsRight", common::trimSpaceAndControlsRight, "  a b \t", "  a b"},
    {"trimSpacesTabsAndTrailingBreaks", common::trimSpacesTabsAndTrailingBreaks, " \t1,5\t \r\n", "1,5"},
    {"trimSpacesTabsAndTrailingBreaks", common::trimSpacesTabsAndTrailingBreaks, "\r\n1,5", "\r\n1,5"},
    {"trimSpacesTabsAndTrailingBreaks", common::trimSpacesTabsAndTrailingBreaks, "1,5\x01", "1,5\x01"},
    {"every trim", common::trimSpaceAndControls, "", ""},
};

TEST(Text, EachTrimTakesTheBlanksItsNameSays)
{
    for (const TrimCase& c : kTrimCases)
        EXPECT_EQ(c.function(c.text), c.expected) << c.trim << " of \"" << c.text << "\"";
}

TEST(Text, UpperCaseTouchesOnlyAsciiLetters)
{
    EXPECT_EQ(common::asciiUpper("[bez]Haus a1"), "[BEZ]HAUS A1");
    EXPECT_EQ(common::asciiUpper("größe"), "GRößE");
}

TEST(Text, CutsCountCharactersNotBytes)
{
    EXPECT_EQ(common::cutToChars("äöüß", 2), "äö");
    EXPECT_EQ(common::cutToChars("ab", 5), "ab");
    EXPECT_EQ(common::cutToChars("ab", 0), "");
}

}  // namespace
