// Positions and prices: tender rows with their input cells and formulas, the prices of
// record 23, bids, the heading row, and what a file without record 03 gets.
#include "converter/finishing.hpp"
#include "gaeb90/gaeb90_harness.hpp"
#include "gaeb90/records.hpp"

#include <gtest/gtest.h>

using namespace gaeb90test;
using converter::ReaderEnd;

namespace {

// Options for most position tests: calculation columns, rounding and faulty-line logging switched
// on, on top of allOptions(false), so the formulas below are the ROUND forms that read columns G
// and H.
converter::ConversionOptions calcAndRound()
{
    converter::ConversionOptions o = allOptions(false);
    o.useCalcColumns = true;
    o.roundPrices = true;
    o.logFaultyLines = true;
    return o;
}

// Records 00 to 03 with the given phase and OZ mask, so the header block fills rows 1 to 5,
// headings sit on row 7 and the first position lands on row 8. Each recordFile call numbers its
// records from 1 again.
std::string header(const std::string& phase, const std::string& mask = "1122PPPPI")
{
    return recordFile({rec00(phase, mask), rec01("Bill", "01.02.26"), rec02("Project"), rec03("Client")});
}

}  // namespace

TEST(Positions, TenderPositionWithCalculationColumnsAndRounding)
{
    // Phase 83 with one position and the closing record 99. Quantity "00000012500" carries three
    // implied decimals, so it reads as 12500 / 1000 = 12.5.
    auto run =
        convertSource(header("83") + recordFile({rec21("01020010", "NNN", "00000012500", "m2"), "99"}), calcAndRound());
    ASSERT_EQ(run->end, ReaderEnd::Finish);
    EXPECT_EQ(run->pos(8, 1), "01.02.0010");
    EXPECT_EQ(run->pos(8, 2), "*** Normalposition, Typ NNN");
    // The kind label is set in red to stand apart from the position's own text.
    EXPECT_EQ(run->positions().effectiveStyle(8, 2).fontColor, host::xl::ColorRed);
    EXPECT_EQ(run->pos(8, 3), "12.5");
    EXPECT_EQ(run->pos(8, 4), "m2  ");
    // E is the unit price worked out as base price times factor (G times H, two places), and F the
    // total as quantity times unit price (C times E).
    EXPECT_EQ(run->pos(8, 5), "=ROUND($G$8*$H$8,2)");
    EXPECT_EQ(run->pos(8, 6), "=ROUND($C$8*$E$8,2)");
    // The base price starts at 0 and the factor at 1, so E evaluates to 0 until the user types a
    // base price.
    EXPECT_EQ(run->pos(8, 7), "0");
    EXPECT_EQ(run->pos(8, 8), "1");
    // G and H are the input cells: light turquoise with a full frame.
    for (int c : {7, 8}) {
        host::CellStyle s = run->positions().effectiveStyle(8, c);
        EXPECT_EQ(s.interiorColorIndex, host::xl::ColorIndexLightTurquoise);
        EXPECT_EQ(s.borders, host::BorderLeft | host::BorderRight | host::BorderTop | host::BorderBottom);
    }
    // The position took one row, so the next free row is 9.
    EXPECT_EQ(run->layout->positionRow(), 9);
    EXPECT_TRUE(run->messages().empty());
}

TEST(Positions, FormulasFollowTheOptions)
{
    // Phase 81 is used here. Without calculation columns E holds a plain 0 instead of a formula, G
    // stays empty, and the heading in G is dropped.
    struct Case {
        bool calc, round;
        const char* e;
        const char* f;
        const char* g;
    };
    const Case cases[] = {
        {true, true, "=ROUND($G$8*$H$8,2)", "=ROUND($C$8*$E$8,2)", "0"},
        {true, false, "=$G$8*$H$8", "=$C$8*$E$8", "0"},
        {false, true, "0", "=ROUND($C$8*$E$8,2)", ""},
        {false, false, "0", "=$C$8*$E$8", ""},
    };
    for (const Case& c : cases) {
        converter::ConversionOptions o = allOptions(false);
        o.useCalcColumns = c.calc;
        o.roundPrices = c.round;
        auto run = convertSource(header("81") + recordFile({rec21("01020010", "NNN", "00000012500", "m2")}), o);
        EXPECT_EQ(run->pos(8, 5), c.e);
        EXPECT_EQ(run->pos(8, 6), c.f);
        EXPECT_EQ(run->pos(8, 7), c.g);
        EXPECT_EQ(run->pos(7, 7), c.calc ? "Basispreis" : "");
    }
}

// Only the kind field decides the label; an unknown or blank kind still gets the normal total
// formula.
TEST(Positions, KindsDecideLabelAndTotal)
{
    // An alternative and a provisional position without total get no total formula, so
    // that no sum counts them; their unit price is still asked for.
    struct Case {
        const char* kind;
        const char* label;
        bool total;
    };
    const Case cases[] = {
        {"NNN", "*** Normalposition, Typ NNN", true},
        {"NEN", "*** Bedarfsposition ohne G-Preis, Typ NEN", false},
        {"NMN", "*** Bedarfsposition mit G-Preis, Typ NMN", true},
        {"ANN", "*** Alternativposition, Typ ANN", false},
        {"GNN", "*** Grundposition, Typ GNN", true},
        {"NNL", "*** Leitende Position, Typ NNL", true},
        {"XYZ", "", true},  // unknown: no label, but a total
        {"", "", true},     // a blank kind field: no label, but a total
    };
    for (const Case& c : cases) {
        auto run =
            convertSource(header("83") + recordFile({rec21("01020010", c.kind, "00000012500", "m2")}), calcAndRound());
        EXPECT_EQ(run->pos(8, 2), c.label) << c.kind;
        EXPECT_EQ(run->pos(8, 5), "=ROUND($G$8*$H$8,2)") << c.kind;
        // NEN and ANN are the two kinds asserted to get an empty F.
        EXPECT_EQ(run->pos(8, 6), c.total ? "=ROUND($C$8*$E$8,2)" : "") << c.kind;
    }
}

TEST(Positions, SubtotalAndGrandTotalLeaveOutPositionsWithoutTotal)
{
    // 2 x 10 + 3 x 100 (alternative) + 1 x 1000 (without total) + 4 x 5 + 1 x 7: the bid
    // sums 20 + 20 + 7.
    converter::ConversionOptions options = calcAndRound();
    options.createSubtotals = true;
    // Prices "00000010000" etc. read as 10, 100, 1000, 5, 7. The ANN (300) and NEN (1000) rows
    // have no total formula, so the group sums 2 × 10 + 4 × 5 + 1 × 7 = 47.
    auto run = convertSource(
        header("83") + recordFile({rec11("01"), rec12("Rohbau"), rec21("01010010", "NNN", "00000002000", "St"),
                                   rec23("", "00000010000"), rec21("01010020", "ANN", "00000003000", "St"),
                                   rec23("", "00000100000"), rec21("01010030", "NEN", "00000001000", "St"),
                                   rec23("", "00001000000"), rec21("01010040", "NMN", "00000004000", "St"),
                                   rec23("", "00000005000"), rec21("01010050", "GNN", "00000001000", "St"),
                                   rec23("", "00000007000"), rec31("01"), "99"}),
        options);
    ASSERT_EQ(run->end, ReaderEnd::Finish);
    converter::Finishing(*run->layout).run();

    host::Worksheet& subtotals = run->sheet("Teilsummen");
    // The group row shows the group number and its name from record 12, padded to 40.
    EXPECT_EQ(run->at("Teilsummen", 2, 1), "LV-Gruppe 01 - " + pad("Rohbau", 40));
    EXPECT_DOUBLE_EQ(subtotals.formulaValue(2, 2).number, 47);
    // The grand total sits on row 4, below the single group on row 2, and repeats the 47 because
    // there is only one group.
    ASSERT_EQ(run->at("Teilsummen", 4, 1), "Gesamt");
    EXPECT_DOUBLE_EQ(subtotals.formulaValue(4, 2).number, 47);
}

TEST(Positions, UnitPriceOfRecord23GoesBackIntoThePositionRow)
{
    // Record 23 follows the short and long text, yet its price still belongs to the position row 8
    // and not to a text row.
    const std::string body = recordFile({rec21("01020010", "NNN", "00000012500", "m2"), rec25("Short text"),
                                         rec26("Long text line"), rec23("", "00001234500")});
    auto withCalc = convertSource(header("83") + body, calcAndRound());
    // The price "00001234500" is 1234500 / 1000 = 1234.5. With calculation columns it goes into
    // the base price G, and F evaluates to 12.5 × 1234.5 = 15431.25, shown in German format as
    // "15.431,25".
    EXPECT_EQ(withCalc->pos(8, 7), "1234.5");
    EXPECT_EQ(withCalc->pos(8, 5), "=ROUND($G$8*$H$8,2)");
    EXPECT_EQ(withCalc->positions().cells(8, 6).text(), "15.431,25");

    converter::ConversionOptions plain = calcAndRound();
    plain.useCalcColumns = false;
    auto without = convertSource(header("83") + body, plain);
    // Without calculation columns the price is written straight into E, which then takes the
    // input-cell colour itself.
    EXPECT_EQ(without->pos(8, 5), "1234.5");
    EXPECT_EQ(without->positions().effectiveStyle(8, 5).interiorColorIndex, host::xl::ColorIndexLightTurquoise);

    // The sign argument '-' makes the same price come out negative.
    auto negative = convertSource(
        header("83") + recordFile({rec21("01020010", "NNN", "00000012500", "m2"), rec23("", "00001234500", "", '-')}),
        plain);
    EXPECT_EQ(negative->pos(8, 5), "-1234.5");
}

TEST(Positions, BlankOrUnconvertibleUnitPrices)
{
    // A blank price writes nothing; a price before any position has no row to go to.
    auto blank = convertSource(
        header("83") + recordFile({rec23("", ""), rec21("01020010", "NNN", "00000012500", "m2"), rec23("", ""), "99"}),
        calcAndRound());
    EXPECT_EQ(blank->pos(8, 7), "0");
    EXPECT_TRUE(blank->messages().empty());

    auto bad = convertSource(header("83") +
                                 recordFile({rec21("01020010", "NNN", "00000012500", "m2"), rec23("", "0000ABC0000"), "99"}),
                             calcAndRound());
    ASSERT_EQ(bad->messages().size(), 1u);
    // The message shows the field with a decimal comma placed before its last three digits, as
    // handed to the conversion, under the procedure name sa23.
    EXPECT_EQ(bad->messages()[0], "Prozedur sa23\n\n'0000ABC0,000' ist kein gültiger Gleitkommawert\nTechnische Angabe: EConvertError");
    // A failed price conversion leaves G at its starting value.
    EXPECT_EQ(bad->pos(8, 7), "0");
}

TEST(Positions, QuantityThatIsNoNumberLeavesTheRowWithItsOzOnly)
{
    // The failed quantity conversion is reported under sa21, and the row keeps only its OZ.
    auto run = convertSource(header("83") + recordFile({rec21("01020010", "NNN", "0000ABC0000", "m2"), rec25("Short"), "99"}),
                             calcAndRound());
    ASSERT_EQ(run->messages().size(), 1u);
    EXPECT_EQ(run->messages()[0], "Prozedur sa21\n\n'0000ABC0,000' ist kein gültiger Gleitkommawert\nTechnische Angabe: EConvertError");
    EXPECT_EQ(run->pos(8, 1), "01.02.0010");
    // Because the position row was never finished, the short text of record 25 is written into row
    // 8 instead of the row below.
    EXPECT_EQ(run->pos(8, 2), pad("Short", 70));  // the next row-writing record takes the same row
    EXPECT_EQ(run->pos(8, 3), "");
}

TEST(Positions, BlankQuantityLeavesOnlyTheQuantityCellEmpty)
{
    // Other programs leave the quantity of a position still to be measured blank.
    auto run = convertSource(
        header("83") + recordFile({rec21("01020010", "NNN", "", "psch"), rec25("Short A"), rec23("", "00001234500"),
                                   rec21("01020020", "NNN", "00000012500", "m2"), rec25("Short B"), "99"}),
        calcAndRound());
    EXPECT_TRUE(run->messages().empty());
    EXPECT_FALSE(run->errorsReported());
    EXPECT_EQ(run->pos(8, 1), "01.02.0010");
    EXPECT_EQ(run->pos(8, 2), "*** Normalposition, Typ NNN");
    EXPECT_EQ(run->pos(8, 3), "");
    EXPECT_EQ(run->pos(8, 4), "psch");
    EXPECT_EQ(run->pos(8, 5), "=ROUND($G$8*$H$8,2)");
    EXPECT_EQ(run->pos(8, 6), "=ROUND($C$8*$E$8,2)");
    EXPECT_EQ(run->pos(8, 7), "1234.5");
    EXPECT_EQ(run->pos(8, 8), "1");
    // The short text goes below its position, so each position with a short text uses two rows,
    // and the next free row ends at 12.
    EXPECT_EQ(run->pos(9, 2), pad("Short A", 70));
    EXPECT_EQ(run->pos(10, 1), "01.02.0020");
    EXPECT_EQ(run->pos(10, 3), "12.5");
    EXPECT_EQ(run->pos(10, 4), "m2  ");
    EXPECT_EQ(run->pos(11, 2), pad("Short B", 70));
    EXPECT_EQ(run->layout->positionRow(), 12);
}

TEST(Positions, BidRecord23IsAPositionWithItsPrices)
{
    // Phase 84 is a bid. Record 23 carries its own OZ and opens the row. The unit price
    // "00000010000" is 10, and the total "000000125000" is 125000 / 100 = 1250.
    auto run =
        convertSource(header("84") + recordFile({rec23("01020010", "00000010000", "000000125000")}), calcAndRound());
    EXPECT_EQ(run->pos(8, 1), "01.02.0010");
    // In a bid the quantity is derived: 1250 / 10 = 125, rounded to three places and shown as
    // "125,000".
    EXPECT_EQ(run->pos(8, 3), "=ROUND($F$8/$E$8,3)");
    EXPECT_EQ(run->pos(8, 5), "10");
    EXPECT_EQ(run->pos(8, 6), "1250");
    EXPECT_EQ(run->positions().cells(8, 3).text(), "125,000");
    EXPECT_EQ(run->layout->positionRow(), 9);
    // A bid gets no calculation columns, and its heading styling ends at F.
    EXPECT_EQ(run->pos(7, 7), "");
    EXPECT_FALSE(run->positions().effectiveStyle(7, 7).interiorColorIndex.has_value());
    EXPECT_EQ(run->positions().effectiveStyle(7, 6).interiorColorIndex, host::xl::ColorIndexLightYellow);
}

TEST(Positions, BidPositionWithoutTotalKeepsItsRow)
{
    // A bid's NEN position carries no total. Its row stays, with the unit price, and the
    // next position goes below it.
    auto run = convertSource(header("84") + recordFile({rec23("01020010", "00000060000", ""),
                                                        rec23("01020020", "00000010000", "000000125000"), "99"}),
                             calcAndRound());
    EXPECT_TRUE(run->messages().empty());
    EXPECT_EQ(run->pos(8, 1), "01.02.0010");
    EXPECT_EQ(run->pos(8, 5), "60");
    EXPECT_EQ(run->pos(8, 3), "");
    EXPECT_EQ(run->pos(8, 6), "");
    EXPECT_EQ(run->pos(9, 1), "01.02.0020");
    EXPECT_EQ(run->pos(9, 6), "1250");
}

TEST(Positions, BidTextLinesStartInThePositionRow)
{
    // In a bid the first long-text line shares the position row 8. Long-text lines are padded to
    // 55, while short texts elsewhere are padded to 70.
    auto run = convertSource(header("84") +
                                 recordFile({rec23("01020010", "00000010000", "000000125000"), rec26("first line"),
                                             rec26("second line"), rec23("01020020", "00000010000", "000000125000")}),
                             calcAndRound());
    EXPECT_EQ(run->pos(8, 2), pad("first line", 55));
    EXPECT_EQ(run->pos(9, 2), pad("second line", 55));
    // Column B of row 10 stays empty, and the second position comes on row 11.
    EXPECT_EQ(run->pos(10, 2), "");
    EXPECT_EQ(run->pos(11, 1), "01.02.0020");
}

TEST(Positions, BidShortTextIsNotOverwrittenByTheFirstLongTextLine)
{
    // A record 21 and a record 23 with the same OZ share row 8. The short text goes below on row 9
    // and the long text to row 10, so neither overwrites the other.
    auto run = convertSource(
        header("84") + recordFile({rec21("01020010", "NNN", "", ""), rec23("01020010", "00000010000", "000000125000"),
                                   rec25("Short text"), rec26("long line")}),
        calcAndRound());
    EXPECT_EQ(run->pos(8, 1), "01.02.0010");
    EXPECT_EQ(run->pos(9, 2), pad("Short text", 70));
    EXPECT_EQ(run->pos(10, 2), pad("long line", 55));
}

TEST(Positions, PhaseEightyTwoWritesOnlyTheOz)
{
    // Phase 82 writes the OZ only. The record 23 price is ignored, and the short text fills the
    // OZ's own row.
    auto run = convertSource(header("82") + recordFile({rec21("01020010", "NNN", "00000012500", "m2"),
                                                        rec23("", "00001234500"), rec25("Short")}),
                             calcAndRound());
    EXPECT_EQ(run->pos(8, 1), "01.02.0010");
    EXPECT_EQ(run->pos(8, 2), pad("Short", 70));
    EXPECT_EQ(run->pos(8, 3), "");
    EXPECT_EQ(run->pos(8, 7), "");
    // The calculation headings stay in phase 82.
    EXPECT_EQ(run->pos(7, 7), "Basispreis");  // only a bid goes without them
}

TEST(Positions, EnglishLocaleReadsTheSameNumbers)
{
    // With English locale settings the implied-decimal fields give the same stored numbers, 12.5
    // and 1234.5.
    auto run = convertSource(header("83") +
                                 recordFile({rec21("01020010", "NNN", "00000012500", "m2"), rec23("", "00001234500")}),
                             calcAndRound(), {}, common::LocaleSettings::english());
    EXPECT_EQ(run->pos(8, 3), "12.5");
    EXPECT_EQ(run->pos(8, 7), "1234.5");
}

TEST(HeaderRecords, HeaderBlockAndHeadingRow)
{
    // Rows 1 to 5 hold the labelled header block from records 02, 01, 03 and the mask from 00.
    auto run = convertSource(recordFile({rec00("83", "1122PPPPI"), rec01("Name of the bill", "13.11.26"),
                                         rec02("Projekt Gärten"), rec03("Stadt Köln")}),
                             calcAndRound());
    EXPECT_EQ(run->pos(1, 1), "Projektname:");
    // The project name is padded to 61 and then cut to 61 columns.
    EXPECT_EQ(run->pos(1, 2), pad("Projekt Gärten", 61).substr(0, 61));
    EXPECT_EQ(run->pos(2, 1), "LV-Bezeichnung:");
    EXPECT_EQ(run->pos(2, 2), pad("Name of the bill", 40));
    EXPECT_EQ(run->pos(3, 1), "LV-Datum:");
    EXPECT_EQ(run->pos(3, 2), "13.11.26");
    EXPECT_EQ(run->pos(4, 1), "Auftraggeber:");
    EXPECT_EQ(run->pos(5, 1), "OZ-Maske:");
    EXPECT_EQ(run->pos(5, 2), "1122PPPPI");
    const char* headings[] = {"Ordnungszahl", "Positionstext", "Menge",      "ME",
                              "E-Preis",      "G-Preis",       "Basispreis", "Faktor"};
    // Row 7 is the heading row with eight columns, A to H.
    for (int c = 1; c <= 8; ++c) EXPECT_EQ(run->pos(7, c), headings[c - 1]);
    EXPECT_EQ(run->layout->positionRow(), 8);
}

TEST(HeaderRecords, FileWithoutRecord03StartsItsRowsBelowTheHeadings)
{
    // 00, 01, 04, 08, 23, 99 as a bid from another program: record 01's data stays, and
    // the positions start at row 8 under the heading row.
    auto run = convertSource(recordFile({rec00("84", "11PPPP000"), rec01("Rohbau", "16.11.26"), "04Bau GmbH",
                                         "08EUR   Euro", rec23("010010", "0000002450", "000000030625"), "99"}),
                             calcAndRound());
    EXPECT_EQ(run->pos(2, 2), pad("Rohbau", 40));
    EXPECT_EQ(run->pos(3, 2), "16.11.26");
    EXPECT_EQ(run->pos(4, 1), "");
    EXPECT_EQ(run->pos(5, 1), "OZ-Maske:");
    EXPECT_EQ(run->pos(5, 2), "11PPPP000");
    EXPECT_EQ(run->pos(7, 1), "Ordnungszahl");
    EXPECT_EQ(run->pos(8, 1), "01.0010");
    EXPECT_EQ(run->pos(8, 6), "306.25");
    EXPECT_EQ(run->layout->positionRow(), 9);
}

TEST(HeaderRecords, LateRecord03DoesNotSendTheRowsBack)
{
    // Record 03 arrives after a position. The client is written into row 4, padded to 60, but the
    // second position still goes to row 9.
    auto run = convertSource(recordFile({rec00("83", "11PPPP000"), rec21("010010", "NNN", "00000001000", "St"),
                                         rec03("Late client"), rec21("010020", "NNN", "00000002000", "St")}),
                             calcAndRound());
    EXPECT_EQ(run->pos(4, 2), pad("Late client", 60));
    EXPECT_EQ(run->pos(5, 2), "11PPPP000");
    EXPECT_EQ(run->pos(8, 1), "01.0010");
    EXPECT_EQ(run->pos(9, 1), "01.0020");
    EXPECT_EQ(run->pos(7, 1), "Ordnungszahl");
}

TEST(HeaderRecords, SquareAndCubicMetresAndUmlautsFromCodePage850)
{
    // Entries with "!" are taken as raw CP850 bytes without padding. The unit and text bytes must
    // come out as the UTF-8 texts asserted below.
    auto run = convertSource(header("83") +
                                 recordFile({"!21010200010NNN         00000012500m\xfd  ",
                                             "!21010200020NNN         00000012500m\xfc  ", "!25W\x84nde \x94\x81\xe1"}),
                             calcAndRound());
    EXPECT_EQ(run->pos(8, 4), "m²  ");
    EXPECT_EQ(run->pos(9, 4), "m³  ");
    EXPECT_EQ(run->pos(10, 2), "Wände öüß");
}
