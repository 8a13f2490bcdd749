// The parts both programs number a GAEB DA XML item with: a part padded to its level's
// length (counted in characters, a level without a length keeping the part as it stands),
// and element names without their namespace prefix.
#include "common/gaebxml/ordinal_parts.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

struct PaddingCase {
    std::string_view part;
    int length;
    std::string expected;
};

const PaddingCase kPaddingCases[] = {
    {"10", 4, "0010"},
    {"1", 2, "01"},
    {"0010", 4, "0010"},    // already as long
    {"12345", 4, "12345"},  // longer: never cut
    {"10", 0, "10"},        // a level deeper than the breakdown
    {"10", -3, "10"},       // a length that is no length
    {"", 3, "000"},         // nothing to pad: the zeros alone
    {"", 0, ""},
    {"Ä", 3, "00Ä"},                                 // characters, not bytes
    {"A", 2, "0A"},                                  // an index is padded like a number
    {"7", 1000000000, std::string(100, '0') + "7"},  // no more zeros than a number ever holds
};

TEST(OrdinalParts, APartIsPaddedToItsLevelsLengthInCharacters)
{
    for (const PaddingCase& c : kPaddingCases) {
        EXPECT_EQ(common::gaebxml::paddedPart(c.part, c.length), c.expected) << c.part << " to " << c.length;
    }
}

TEST(OrdinalParts, ANameLosesOnlyItsNamespacePrefix)
{
    struct Case {
        std::string_view name;
        std::string_view local;
    };
    for (const Case& c : {Case{"g:Item", "Item"}, Case{"Item", "Item"}, Case{"a:b:c", "b:c"}, Case{":Item", "Item"},
                          Case{"g:", ""}, Case{"", ""}}) {
        EXPECT_EQ(common::gaebxml::localName(c.name), c.local) << c.name;
    }
}

}  // namespace
