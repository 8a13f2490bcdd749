// The keyword format's rules: finding markers and keys, cutting out values, dotting
// ordinal numbers, reading numbers and decoding files.
#include "converter/gaeb2000/keyword_format.hpp"

#include "common/errors.hpp"

#include <gtest/gtest.h>

using namespace converter::gaeb2000;

// holdsKey compares letter case blindly and matches the key anywhere in the line. The closing
// bracket is part of the key, so "[Bez]" does not match "[BezTX]", "#begin[LV]" does not match
// "#begin[LVInfo]", and "[ME]" does not match "[Menge]". A key left open, as "#end[", matches the
// end marker of any section.
TEST(KeyFinding, LetterCaseDoesNotMatterAndTheKeyMayStandAnywhere)
{
    struct Case {
        const char* line;
        const char* key;
        bool found;
    };
    const Case cases[] = {
        {"[bez]Haus A[END]", "[Bez]", true},
        {"   #begin[LVBereich]", "#begin[LVBereich]", true},
        {"#BEGIN[LVBEREICH]", "#begin[LVBereich]", true},
        {"[BezTX]Titel[end]", "[Bez]", false},
        {"#begin[LVInfo]", "#begin[LV]", false},
        {"#begin[LVBereich]", "#begin[LV]", false},
        {"#begin[LV]", "#begin[LV]", true},
        {"#end[GAEBInfo]", "#end[", true},
        {"[Menge]1[end]", "[ME]", false},
        {"xx[OZ]01[end]", "[OZ]", true},
    };
    for (const Case& c : cases) EXPECT_EQ(holdsKey(c.line, c.key), c.found) << c.line << " / " << c.key;
}

// fieldValue drops the key and only the first "[end]", matched in any letter case, and keeps the
// blanks around it. So " a [end] b [end]" gives " a  b [end]". A key with nothing after it gives
// the empty string, and deleteLineKey returns a line without the key unchanged.
TEST(KeyFinding, ValueLosesTheKeyAndTheFirstTerminatorOnly)
{
    EXPECT_EQ(fieldValue("[bez]Haus A[END]", "[Bez]"), "Haus A");
    EXPECT_EQ(fieldValue("[SummeBrutto][end]", "[SummeBrutto]"), "");
    EXPECT_EQ(fieldValue("[Bez] a [end] b [end]", "[Bez]"), " a  b [end]");
    EXPECT_EQ(deleteLineKey("[OZ]", "no key here"), "no key here");
}

// Any control character, such as \x01, is trimmed like a blank. The Left and Right variants trim
// only their own side.
TEST(KeyFinding, TrimmingTakesEveryControlCharacterAsBlank)
{
    EXPECT_EQ(common::trimSpaceAndControls("\t \x01 83 \r\n"), "83");
    EXPECT_EQ(common::trimSpaceAndControlsLeft("  a b  "), "a b  ");
    EXPECT_EQ(common::trimSpaceAndControlsRight("  a b \t"), "  a b");
}

// Each mask digit is the length of one level. "01020010" with "224" splits into 01, 02 and 0010.
// An area number gets a dot after each full area level, so the partial "010" gives "01.0". A
// position number adds a dot for each level it lacks, so "01" gives "01..". An empty mask gives
// empty text, and a number longer than a one-level mask is returned whole. Blanks count as digits.
TEST(OrdinalNumbers, AreasAndPositionsAreDottedByTheMask)
{
    struct Case {
        const char* number;
        const char* mask;
        const char* area;
        const char* position;
    };
    const Case cases[] = {
        {"01", "224", "01.", "01.."},
        {"0102", "224", "01.02.", "01.02."},
        {"010", "224", "01.0", "01.0."},
        {"01020010", "224", "01.02.0010", "01.02.0010"},
        {"010010", "24", "01.0010", "01.0010"},
        {"12", "2", "12", "12"},
        {"0100010", "4", "0100010", "0100010"},
        {"", "224", "", ""},
        {"0102", "", "", ""},
        {" 1 1", "224", " 1. 1.", " 1. 1."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatBereich(c.number, c.mask), c.area) << c.number << " / " << c.mask;
        EXPECT_EQ(formatPosition(c.number, c.mask), c.position) << c.number << " / " << c.mask;
    }
}

// A mask character that is not a digit, in any place, throws EConvertError.
TEST(OrdinalNumbers, AMaskLetterFails)
{
    EXPECT_THROW(formatBereich("0102", "2x4"), common::EConvertError);
    EXPECT_THROW(formatPosition("0102", "x24"), common::EConvertError);
}

// A single point or comma is the decimal separator and never a thousands mark, so "93.000" is 93
// and "1,000" is 1. Surrounding blanks are trimmed.
TEST(FileNumbers, PointAndCommaAreBothTheDecimalSeparator)
{
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {{"1,000", 1.0},     {"93.000", 93.0},    {"12.5", 12.5}, {"12,5", 12.5},
                          {" 4,125 ", 4.125}, {"3312,00", 3312.0}, {"-2.5", -2.5}, {"7", 7.0}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(readFileNumber(c.text), c.value) << c.text;
}

// Empty or blank text, both separators in one number, letters and a trailing unit all throw. The
// message quotes the input between apostrophes.
TEST(FileNumbers, AnythingElseIsAConversionError)
{
    for (const char* text : {"", "  ", "1.000,50", "1,000.5", "abc", "12 m"}) {
        try {
            readFileNumber(text);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const common::EConvertError& e) {
            EXPECT_EQ(std::string(e.what()), "'" + std::string(text) + "' ist kein gültiger Gleitkommawert");
        }
    }
}

// CRLF is one break, and a lone CR or a lone LF is one break each. A break at the very end adds no
// empty last line. "a\r\r\nb" is a CR followed by a CRLF, which leaves one empty line between a
// and b.
TEST(Loading, EveryKindOfLineBreakEndsALine)
{
    EXPECT_EQ(splitLines("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(splitLines("a\r\n"), (std::vector<std::string>{"a"}));
    EXPECT_EQ(splitLines("a\r\n\r\nb"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(splitLines("a\r\r\nb"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_TRUE(splitLines("").empty());
    // A CR at the very end, an LF before a CR, and a last line without a break.
    EXPECT_EQ(splitLines("a\r"), (std::vector<std::string>{"a"}));
    // LF followed by CR is two breaks, not one pair, so two empty lines come before x.
    EXPECT_EQ(splitLines("\n\rx"), (std::vector<std::string>{"", "", "x"}));
    EXPECT_EQ(splitLines("a\nb\r\nc\rd\n\ne"), (std::vector<std::string>{"a", "b", "c", "d", "", "e"}));
}

// Without a byte order mark the bytes are decoded in the given code page. A UTF-8 mark is removed,
// and the UTF-16 marks select little- or big-endian decoding.
TEST(Loading, AByteOrderMarkSelectsTheEncodingElseTheAnsiCodePage)
{
    const std::string expected = "[Bez]Gerätehaus €[end]";
    EXPECT_EQ(decodeKeywordFile("[Bez]Ger\xE4tehaus \x80[end]", "CP1252"), expected);
    EXPECT_EQ(decodeKeywordFile("\xEF\xBB\xBF" + expected, "CP1252"), expected);
    std::string le = "\xFF\xFE", be = "\xFE\xFF";
    // Builds both UTF-16 byte orders from the same code units, low byte first for le and high byte
    // first for be.
    for (char16_t u : std::u16string(u"[Bez]Gerätehaus €[end]")) {
        le += static_cast<char>(u & 0xFF);
        le += static_cast<char>(u >> 8);
        be += static_cast<char>(u >> 8);
        be += static_cast<char>(u & 0xFF);
    }
    EXPECT_EQ(decodeKeywordFile(le, "CP1252"), expected);
    EXPECT_EQ(decodeKeywordFile(be, "CP1252"), expected);
    // A byte that is not valid in a UTF-8 file becomes U+FFFD instead of failing.
    EXPECT_EQ(decodeKeywordFile("\xEF\xBB\xBF"
                                "a\xFF"
                                "b",
                                "CP1252"),
              "a\uFFFDb");
}

// Cuts count code points. "äöüß" cut to 2 keeps two whole umlauts (four bytes), and a limit above
// the length returns the text unchanged.
TEST(Loading, CutsCountCharactersNotBytes)
{
    EXPECT_EQ(common::cutToChars("äöüß", 2), "äö");
    EXPECT_EQ(common::cutToChars("ab", 5), "ab");
}
