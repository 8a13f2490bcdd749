// The GAEB 90 line layout: fields by byte column, the OZ mask and displayed OZ, the
// number layouts and the record type numbers.
#include "common/errors.hpp"
#include "converter/gaeb90/oem_text.hpp"
#include "converter/gaeb90/record_format.hpp"

#include <gtest/gtest.h>

using namespace converter::gaeb90;

TEST(RecordLine, FieldsAreByteColumnsAndLinesBeyondEightyAreCut)
{
    std::string line = "21010010   NNN         00000125500m2  " + std::string(36, ' ') + "000011";
    ASSERT_EQ(line.size(), 80u);
    RecordLine exact = RecordLine::fromRaw(line);
    RecordLine longer = RecordLine::fromRaw(line + "EXTRA TEXT");
    EXPECT_EQ(exact.type, "21");
    EXPECT_EQ(exact.body.size(), 78u);
    EXPECT_EQ(exact.body, longer.body);
    EXPECT_EQ(exact.field(3, 9), "010010   ");
    EXPECT_EQ(exact.field(12, 3), "NNN");
    EXPECT_EQ(exact.field(24, 11), "00000125500");
    EXPECT_EQ(exact.field(35, 4), "m2  ");
    EXPECT_EQ(exact.whole(), line);
}

TEST(RecordLine, ShortLinesGiveShorterOrEmptyFields)
{
    // A record 26 that ends after column 40 yields columns 6-40; one that ends after
    // column 5 yields nothing.
    RecordLine upTo40 = RecordLine::fromRaw("26   " + std::string(35, 'x'));
    EXPECT_EQ(upTo40.field(6, 55).size(), 35u);
    RecordLine upTo5 = RecordLine::fromRaw("26   ");
    EXPECT_EQ(upTo5.field(6, 55), "");
    RecordLine typeOnly = RecordLine::fromRaw("2");
    EXPECT_EQ(typeOnly.type, "2");
    EXPECT_EQ(typeOnly.body, "");
    // Multi-byte OEM text is never split by the cut: the bytes are cut, then converted.
    RecordLine umlauts = RecordLine::fromRaw("25\x84\x94\x81");
    EXPECT_EQ(OemText("CP850")(umlauts.field(3, 2)), "äö");
}

TEST(RecordNumber, DecimalDigitsWithLeadingBlanksOnly)
{
    struct Case {
        const char* type;
        std::optional<int> number;
    };
    const Case cases[] = {
        {"21", 21},
        {"00", 0},
        {"99", 99},
        {" 5", 5},
        {"5", 5},
        {"5 ", std::nullopt},
        {"T0", std::nullopt},
        {"AB", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"-1", std::nullopt},
        {"+5", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(recordNumber(c.type), c.number) << "'" << c.type << "'";
}

TEST(OzMask, CountsTheSixPartLettersOnly)
{
    OzMask mask("1122PPPPI");
    EXPECT_EQ(mask.level(1), 2);
    EXPECT_EQ(mask.level(2), 2);
    EXPECT_EQ(mask.level(3), 0);
    EXPECT_EQ(mask.level(4), 0);
    EXPECT_EQ(mask.positionWidth(), 4);
    EXPECT_EQ(mask.indexWidth(), 1);
    OzMask other("11PPPP0X9");
    EXPECT_EQ(other.level(1), 2);
    EXPECT_EQ(other.positionWidth(), 4);
    EXPECT_EQ(other.indexWidth(), 0);
}

TEST(OzMask, DisplayedOzOfPositions)
{
    struct Case {
        const char* mask;
        const char* field;
        const char* shown;
    };
    const Case cases[] = {
        {"1122PPPPI", "01020010A", "01.02.0010.A"},
        {"1122PPPPI", "01020010 ", "01.02.0010"},
        {"11PPPPI00", "010010A  ", "01.0010.A"},
        {"11PPPPI00", "010010   ", "01.0010"},
        {"11PPPP000", "010020   ", "01.0020"},
        {"1122PPPP0", "01010001 ", "01.01.0001"},
        {"112233PPP", "010203001", "01.02.03.001"},
        {"1234PPPPI", "12340010B", "1.2.3.4.0010.B"},
        {"PPPPI0000", "0010A    ", "0010.A"},
        {"PPPP00000", "0010     ", "0010"},
        // A line that ended early: the missing index column counts as blank.
        {"1122PPPPI", "0102001", "01.02.001"},
    };
    for (const Case& c : cases) EXPECT_EQ(OzMask(c.mask).displayedOz(c.field), c.shown) << c.mask << " " << c.field;
}

TEST(OzMask, DisplayedOzKeepsAtMostFifteenCharacters)
{
    // Four levels of one, a position of five: "1.2.3.4.56789" is 13; with an index 15.
    EXPECT_EQ(OzMask("1234PPPPP").displayedOz("123456789"), "1.2.3.4.56789");
    EXPECT_LE(OzMask("1234PPPPI").displayedOz("12345678Z").size(), 15u);
}

TEST(OzMask, GroupOzByTheLevelWidths)
{
    OzMask mask("1122PPPPI");
    EXPECT_EQ(mask.groupOz("01"), "01");
    EXPECT_EQ(mask.groupOz("0102"), "01.02");
    EXPECT_EQ(mask.groupOz("010"), "");  // matches no level sum
    EXPECT_EQ(mask.groupOz(""), "");
    OzMask four("11223344P");
    EXPECT_EQ(four.groupOz("010203"), "01.02.03");
    EXPECT_EQ(four.groupOz("01020304"), "01.02.03.04");
}

TEST(PositionKinds, SixKnownLabels)
{
    EXPECT_EQ(positionKindLabel("NNN"), "*** Normalposition, Typ NNN");
    EXPECT_EQ(positionKindLabel("NEN"), "*** Bedarfsposition ohne G-Preis, Typ NEN");
    EXPECT_EQ(positionKindLabel("NMN"), "*** Bedarfsposition mit G-Preis, Typ NMN");
    EXPECT_EQ(positionKindLabel("ANN"), "*** Alternativposition, Typ ANN");
    EXPECT_EQ(positionKindLabel("GNN"), "*** Grundposition, Typ GNN");
    EXPECT_EQ(positionKindLabel("NNL"), "*** Leitende Position, Typ NNL");
    EXPECT_EQ(positionKindLabel("XYZ"), "");
    EXPECT_EQ(positionKindLabel(""), "");
}

TEST(PositionKinds, AlternativesAndPositionsWithoutTotalGetNone)
{
    struct Case {
        const char* kind;
        bool total;
    };
    const Case cases[] = {
        {"NNN", true},   // normal
        {"NMN", true},   // provisional with total
        {"GNN", true},   // base position of alternatives
        {"NNL", true},   // leading position
        {"ANN", false},  // alternative
        {"AMN", false},  // alternative, though provisional with total
        {"NEN", false},  // provisional without total
        {"AEN", false},  // both
        {"NNA", true},   // "A" counts only in the first place
        {"ENN", true},   // "E" only in the second
        {"XYZ", true},   // unknown
        {"   ", true},   // blank
        {"A", false},    // lines that end inside the kind
        {"NE", false},   // ...
        {"N", true},     // ...
        {"", false},     // a line that ends before the kind
    };
    for (const Case& c : cases) EXPECT_EQ(positionKindHasTotal(c.kind), c.total) << '"' << c.kind << '"';
}

TEST(NumberLayouts, QuantityEightDotThree)
{
    const auto de = common::LocaleSettings::german();
    const auto en = common::LocaleSettings::english();
    EXPECT_DOUBLE_EQ(readQuantity("00000012500", de), 12.5);
    EXPECT_DOUBLE_EQ(readQuantity("00000012500", en), 12.5);
    EXPECT_DOUBLE_EQ(readQuantity("99999999999", de), 99999999.999);
    EXPECT_DOUBLE_EQ(readQuantity("     125500", de), 125.5);  // leading blanks are trimmed
    EXPECT_THROW(readQuantity("           ", de), common::EConvertError);
    EXPECT_THROW(readQuantity("0000001A500", de), common::EConvertError);
    EXPECT_THROW(readQuantity("0000 012500", de), common::EConvertError);
}

TEST(NumberLayouts, SignedUnitPriceAndTotal)
{
    const auto de = common::LocaleSettings::german();
    EXPECT_EQ(amountText(' ', "00001234500", 8, ','), "00001234,500");
    EXPECT_DOUBLE_EQ(amountValue(amountText(' ', "00001234500", 8, ','), 3, de), 1234.5);
    EXPECT_DOUBLE_EQ(amountValue(amountText('-', "00001234500", 8, ','), 3, de), -1234.5);
    EXPECT_DOUBLE_EQ(amountValue(amountText(' ', "000000125000", 10, ','), 2, de), 1250.0);
    EXPECT_DOUBLE_EQ(amountValue(amountText('-', "000000030625", 10, ','), 2, de), -306.25);
    // The English locale reads the same digits with its own separator.
    const auto en = common::LocaleSettings::english();
    EXPECT_DOUBLE_EQ(amountValue(amountText(' ', "00001234567", 8, '.'), 3, en), 1234.567);
    // A blank field is no price at all, not zero.
    EXPECT_EQ(amountText(' ', "           ", 8, ','), "");
    EXPECT_EQ(amountText(' ', "", 8, ','), "");
    // A "-" before a blank field leaves more than the separator: it does not convert.
    EXPECT_THROW(amountValue(amountText('-', "           ", 8, ','), 3, de), common::EConvertError);
    EXPECT_THROW(amountValue(amountText(' ', "0000ABC0000", 8, ','), 3, de), common::EConvertError);
}

TEST(OemText, GermanLettersAndUnitsOfCodePage850)
{
    OemText oem("CP850");
    EXPECT_EQ(oem("\x84\x94\x81\x8e\x99\x9a\xe1"), "äöüÄÖÜß");
    EXPECT_EQ(oem("m\xfd"), "m²");
    EXPECT_EQ(oem("m\xfc"), "m³");
    EXPECT_EQ(oem(""), "");
    EXPECT_EQ(oem("plain"), "plain");
    // Another OEM code page is a setting.
    EXPECT_EQ(OemText("CP437")("\x84"), "ä");
    EXPECT_THROW(OemText("NO-SUCH-CODEPAGE"), common::EConvertError);
}
