// What the reader refuses, the messages of its guarded steps, and loops that must end on
// markers that do not pair up.
#include "gaeb2000/gaeb2000_harness.hpp"

#include <gtest/gtest.h>

using namespace gaeb2000test;
using converter::ReaderEnd;

namespace {
// Shared start of the phase refusal message; each refusal check appends the run's source path and
// the fixed ending, so the path must appear in the message exactly as the harness reports it.
const std::string kPhaseMessageStart = "--- GAEB 2000 ---\nKann die Austauschphase von ";
}

TEST(ExchangePhase, OnlyEightyOneEightyThreeAndEightyFourAreAccepted)
{
    struct Case {
        const char* line;
        bool accepted;
    };
    // Upper-case "[END]", leading blanks and a blank before the number are accepted, while a
    // leading zero, a lower-case or mixed-case "[DP]" tag, phase 86 and an empty value are
    // refused.
    const Case cases[] = {
        {"[DP]81[end]", true},     {"[DP]83[end]", true},   {"[DP]84[END]", true},
        {"  [DP] 83 [end]", true}, {"[DP]083[end]", false}, {"[dp]83[end]", false},
        {"[DP]86[end]", false},    {"[DP][end]", false},    {"[Dp]84[end]", false},
    };
    for (const Case& c : cases) {
        // Each case is a minimal bill made of the opening block line, the phase line under test
        // and billTail(); all options are on, so the outcome does not come from options being off.
        auto run = convertText(std::string("#begin[Vergabe]\r\n") + c.line + "\r\n" + billTail(), allOptions(true));
        if (c.accepted) {
            EXPECT_EQ(run->end, ReaderEnd::Finish) << c.line;
            // An accepted phase must raise no message at all, and run->messages() prints any that
            // do appear.
            EXPECT_TRUE(run->ui.messages.empty()) << c.line << run->messages();
        } else {
            // A refused phase discards the workbook, unlike the missing file below, which keeps
            // it.
            EXPECT_EQ(run->end, ReaderEnd::StopAndDiscard) << c.line;
            // ASSERT rather than EXPECT, so index 0 is never read from an empty list.
            ASSERT_EQ(run->ui.messages.size(), 1u) << c.line;
            EXPECT_EQ(run->ui.messages[0].text,
                      kPhaseMessageStart + run->sourcePath + " nicht ermitteln!\nProgrammabbruch.");
            // Exactly one beep goes with the refusal.
            EXPECT_EQ(run->ui.beeps, 1);
        }
    }
}

TEST(ExchangePhase, AFileWithoutPhaseIsRefusedBeforeAnythingIsWritten)
{
    // billHead("83") is built twice, once to find the offset of the phase line and once to cut it
    // out; the 11 characters removed are exactly "[DP]83[end]", and every other header line stays.
    auto run = convertText(billHead("83").replace(billHead("83").find("[DP]83[end]"), 11, "") +
                               position("01010010", "1") + billTail(),
                           allOptions(false));
    EXPECT_EQ(run->end, ReaderEnd::StopAndDiscard);
    // Both the header cell and the first position row stay empty, so the refusal comes before
    // anything is written.
    EXPECT_EQ(run->pos(1, 2), "");
    EXPECT_EQ(run->pos(8, 1), "");
}

TEST(Loading, AMissingFileStopsWithItsMessageAndShowsTheWorkbook)
{
    // This name is never created in the scratch directory; the run stops with StopAndKeep, so the
    // workbook is still shown.
    auto run = convertFile(testsupport::scratchDir() / "fehlt.p83", allOptions(false));
    EXPECT_EQ(run->end, ReaderEnd::StopAndKeep);
    ASSERT_EQ(run->ui.messages.size(), 1u);
    // rfind(..., 0) == 0 is a prefix test: the header line and an empty line must come first, and
    // the full text is printed if they do not.
    EXPECT_EQ(run->ui.messages[0].text.rfind("--- GAEB 2000 ---\n\n", 0), 0u) << run->ui.messages[0].text;
}

TEST(Loading, StlbLinesAreGoneBeforeTheLinesAreCounted)
{
    // Of these seven lines, four form the STLBBau block, including the lower-case key
    // [stlbbauKat].
    const std::string bill = "#begin[Vergabe]\r\n[DP]83[end]\r\n#begin[STLBBau]\r\n[stlbbauKat]x[end]\r\n"
                             "[STLBBAUIdent]1[end]\r\n#end[STLBBau]\r\n#end[Vergabe]\r\n";
    auto run = convertText(bill, allOptions(false));
    // 7 - 4 = 3, so the progress maximum is counted after the block is removed, and progress
    // reaches it by the end.
    EXPECT_EQ(run->ui.progressMaximum, 3);
    EXPECT_EQ(run->ui.progress, 3);
}

TEST(Header, MaskOfTheLevelsIndexLeftOut)
{
    auto run = convertText(billHead() + billTail(), allOptions(false));
    // The level lengths run together in the head's order; together with the tests below this shows
    // the head declares 2, 2 and 4.
    EXPECT_EQ(run->pos(5, 2), "224");
    EXPECT_EQ(run->pos(2, 2), "Bill");
    EXPECT_EQ(run->pos(3, 1), "");  // no [Datum]
    EXPECT_EQ(run->pos(4, 1), "");  // no AG
}

TEST(Header, ALevelLengthThatIsNoNumberEndsTheBillHeaderWithoutMaskRow)
{
    std::string head = billHead();
    // 14 is the length of "[Laenge]4[end]", so the last level's length becomes a word.
    head.replace(head.find("[Laenge]4[end]"), 14, "[Laenge]vier[end]");
    auto run = convertText(head + position("01010010", "1") + billTail(), allOptions(false));
    ASSERT_GE(run->ui.messages.size(), 1u);
    // The message names the LVInfo module, quotes the bad text and gives the exception class.
    EXPECT_EQ(run->ui.messages[0].text,
              "GAEB2000-Modul „LVInfo“\n\n'vier' ist kein gültiger Integerwert\nTechnische Angabe: EConvertError");
    // Header values read before the bad length stay written, but no mask row is written.
    EXPECT_EQ(run->pos(2, 2), "Bill");
    EXPECT_EQ(run->pos(5, 1), "");
}

TEST(Header, AnLvGliedThatIsNeverClosedEndsTheMaskLoop)
{
    // The first LVGlied is closed with length 2; the second opens with length 4 and is followed
    // directly by #end[LVInfo].
    const std::string bill =
        "[DP]83[end]\r\n#begin[LVInfo]\r\n#begin[LVGlied]\r\n[Typ]LVStufe[end]\r\n[Laenge]2[end]\r\n"
        "#end[LVGlied]\r\n#begin[LVGlied]\r\n[Typ]Position[end]\r\n[Laenge]4[end]\r\n#end[LVInfo]\r\n";
    auto run = convertText(bill, allOptions(false));
    // The LVGlied loop stops at #end[LVInfo], and the run still finishes normally.
    EXPECT_EQ(run->end, ReaderEnd::Finish);
    // Only the closed level contributes, so the mask is "2", not "24".
    EXPECT_EQ(run->pos(5, 2), "2");
}

TEST(Positions, AValueThatIsNoNumberLeavesTheRowWithItsOzAndTheTextsStartThere)
{
    // Nothing beside the OZ is written from a position whose quantity or unit price cannot
    // be read: no half a row with a unit but no input cells.
    struct Case {
        // quantity goes into [Menge], priceLine is an optional line inserted before the short
        // text, and badValue is the text the message must quote.
        const char *quantity, *priceLine, *badValue;
    };
    // The first case has an unreadable quantity; the second has a valid quantity of 2 and an
    // unreadable unit price.
    const Case cases[] = {
        {"viel", "", "viel"},
        {"2", "[EP]teuer[end]\r\n", "teuer"},
    };
    for (const Case& c : cases) {
        // The second position is valid, to show that reading goes on after the bad one.
        const std::string bill =
            billHead() + position("01010010", c.quantity, std::string(c.priceLine) + "[Kurztext]Text A[end]\r\n") +
            position("01010020", "2", "[Kurztext]Text B[end]\r\n") + billTail();
        auto run = convertText(bill, allOptions(false));
        ASSERT_EQ(run->ui.messages.size(), 1u) << c.badValue;
        // The message names the Positionen module and the insert step, and reports a
        // floating-point conversion error.
        EXPECT_EQ(run->ui.messages[0].text, "GAEB2000-Modul „Positionen“, Abschnitt: Position einfügen\n\n'" +
                                                std::string(c.badValue) +
                                                "' ist kein gültiger Gleitkommawert\nTechnische Angabe: EConvertError");
        // With the mask 2-2-4, OZ 01010010 is dotted as 01.01.0010.
        EXPECT_EQ(run->pos(8, 1), "01.01.0010");
        EXPECT_EQ(run->pos(8, 2), "Text A");
        // Columns 3 to 8 must all be empty, even the quantity "2" in the price case.
        for (int column = 3; column <= 8; ++column) EXPECT_EQ(run->pos(8, column), "") << c.badValue << column;
        // The bad position's short text shares row 8 with its OZ, so the next position starts on
        // row 9; a valid position's text goes to the following row, here row 10.
        EXPECT_EQ(run->pos(9, 1), "01.01.0020");
        EXPECT_EQ(run->pos(9, 3), "2");
        EXPECT_EQ(run->pos(10, 2), "Text B");
    }
}

TEST(Positions, ABlankOrMissingQuantityLeavesOnlyTheQuantityCellEmpty)
{
    // Other programs leave the quantity of a position still to be measured blank, or omit it.
    const char* quantityLines[] = {"[Menge][end]\r\n", "[Menge]   [end]\r\n", ""};
    for (const char* quantityLine : quantityLines) {
        // The position is built by hand rather than with position(), so that the quantity line can
        // be left out; its unit is psch and its unit price 12.5.
        const std::string open = "#begin[Position]\r\n[OZ]01010010[end]\r\n" + std::string(quantityLine) +
                                 "[ME]psch[end]\r\n[EP]12.5[end]\r\n[Kurztext]Text A[end]\r\n#end[Position]\r\n";
        const std::string bill =
            billHead() + open + position("01010020", "2", "[Kurztext]Text B[end]\r\n") + billTail();
        // richOptions writes a label row for the position, so the short text moves down to row 9.
        auto run = convertText(bill, richOptions());
        EXPECT_TRUE(run->ui.messages.empty()) << quantityLine << run->messages();
        // Neither a dialog nor a recorded error is expected.
        EXPECT_FALSE(run->errorsReported()) << quantityLine;
        EXPECT_EQ(run->pos(8, 1), "01.01.0010") << quantityLine;
        EXPECT_EQ(run->pos(8, 2), "*** Normalposition, Typ NNN") << quantityLine;
        // The quantity cell stays empty rather than showing 0.
        EXPECT_EQ(run->pos(8, 3), "") << quantityLine;
        EXPECT_EQ(run->pos(8, 4), "psch") << quantityLine;
        // Both formulas are still written and refer to row 8's own cells, although C8 is empty.
        EXPECT_EQ(run->pos(8, 5), "=ROUND($G$8*$H$8,2)") << quantityLine;
        EXPECT_EQ(run->pos(8, 6), "=ROUND($C$8*$E$8,2)") << quantityLine;
        EXPECT_EQ(run->pos(8, 7), "12.5") << quantityLine;
        EXPECT_EQ(run->pos(8, 8), "1") << quantityLine;
        EXPECT_EQ(run->pos(9, 2), "Text A") << quantityLine;
        EXPECT_EQ(run->pos(10, 1), "01.01.0020") << quantityLine;
        EXPECT_EQ(run->pos(10, 3), "2") << quantityLine;
        // position() gives the second position the unit m2.
        EXPECT_EQ(run->pos(10, 4), "m2") << quantityLine;
        EXPECT_EQ(run->pos(11, 2), "Text B") << quantityLine;
    }
}

TEST(Positions, AMaskLetterReportsThePositionAndEndsTheArea)
{
    std::string head = billHead();
    head.replace(head.find("[Laenge]2[end]"), 14, "[Laenge]2[end]");
    // The last "[Laenge]2[end]" of the head, the second level, becomes "X", which gives the mask
    // "2X4".
    head.replace(head.rfind("[Laenge]2[end]"), 14, "[Laenge]X[end]");
    auto run = convertText(head + position("01010010", "1") + billTail(), allOptions(false));
    ASSERT_EQ(run->ui.messages.size(), 1u) << run->messages();
    // Unlike the header error, this message names the position whose OZ was being split with the
    // mask.
    EXPECT_EQ(run->ui.messages[0].text,
              "GAEB2000-Modul „Positionen“, Position: 01010010\n\n'X' ist kein gültiger Integerwert\nTechnische Angabe: EConvertError");
    EXPECT_EQ(run->pos(5, 2), "2X4");
    // No row is written for the position, and the area ends there.
    EXPECT_EQ(run->pos(8, 1), "");
}

TEST(UnpairedMarkers, EveryLoopEndsAndEachUnclosedBlockIsReportedOnce)
{
    // The fixture is read with richOptions; its unpaired markers are given by the expected
    // messages below.
    auto run = convertFile(testsupport::fixture("gaeb2000/unpaired_markers.p83"), richOptions());
    // The reader finishes despite the unpaired markers, and the header mask stays intact.
    EXPECT_EQ(run->end, ReaderEnd::Finish);
    EXPECT_EQ(run->pos(5, 2), "224");
    // Each block without its end is read up to the next block of its level and named once.
    const std::vector<std::string> expected = {
        "GAEB 2000: Zu #begin[ZusText] in Zeile 24 fehlt #end[ZusText].\nDer Abschnitt wurde bis Zeile 25 gelesen.",
        "GAEB 2000: Zu #begin[Hinweis] in Zeile 49 fehlt #end[Hinweis].\nDer Abschnitt wurde bis Zeile 50 gelesen.",
        "GAEB 2000: Zu #begin[LVBereich] in Zeile 51 (OZ 01) fehlt #end[LVBereich].\n"
        "Der Abschnitt wurde bis Zeile 66 gelesen.",
        "GAEB 2000: Zu #begin[UnterBeschr] in Zeile 62 (OZ 01010010) fehlt #end[UnterBeschr].\n"
        "Der Abschnitt wurde bis Zeile 63 gelesen.",
        "GAEB 2000: Zu #begin[Position] in Zeile 65 (OZ 01010020) fehlt #end[Position].\n"
        "Der Abschnitt wurde bis Zeile 66 gelesen.",
    };
    std::vector<std::string> shown;
    // Only the texts are compared, in the order they were shown.
    for (const auto& m : run->ui.messages) shown.push_back(m.text);
    EXPECT_EQ(shown, expected);
    // The additional text that is never closed still reaches the first cell of Hinweistext.
    EXPECT_EQ(run->cell("Hinweistext", 1, 1), "Zusatztext ohne Ende");
    EXPECT_EQ(run->pos(8, 2), "LV-Bereich 01., Offen");
    EXPECT_EQ(run->pos(9, 1), "01.01.0010");
    // The second position's row depends on how many text rows the first one takes, so the test
    // only checks that it appears somewhere in rows 10 to 20.
    int second = 0;
    for (int row = 10; row <= 20; ++row)
        if (run->pos(row, 1) == "01.01.0020") second = row;
    EXPECT_GT(second, 0);
}

TEST(UnpairedMarkers, PositionsPicturesAndSubDescriptionsThatAreNeverClosed)
{
    const std::string bill =
        billHead() + "#begin[LVBereich]\r\n[OZ]01[end]\r\n[Bez]Bereich[end]\r\n" +
        position("01010010", "1",
                 "#begin[Beschreibung]\r\n[Langtext]{\\rtf1 a{\\pict offen b\\par}[end]\r\n#end[Beschreibung]\r\n") +
        position("01010020", "1",
                 "#begin[Beschreibung]\r\n[Langtext]Text[end]\r\n#end[Beschreibung]\r\n#begin[UnterBeschr]\r\n"
                 "[UbNr]01[end]\r\n") +
        "#begin[Position]\r\n[OZ]01010030[end]\r\n#end[LVBereich]\r\n" + "#begin[Hinweis]\r\n[Langtext]x[end]\r\n" +
        billTail();
    auto run = convertText(bill, richOptions());
    EXPECT_EQ(run->end, ReaderEnd::Finish);
    // Two reports are expected, one for the sub-description and one for the position; the picture
    // that is never closed produces no message of its own.
    ASSERT_EQ(run->ui.messages.size(), 2u) << run->messages();
    EXPECT_EQ(run->ui.messages[0].text.rfind("GAEB 2000: Zu #begin[UnterBeschr] in Zeile 41 (OZ 01010020)", 0), 0u);
    EXPECT_EQ(run->ui.messages[1].text.rfind("GAEB 2000: Zu #begin[Position] in Zeile 44 (OZ 01010030)", 0), 0u);
    // Row 8 holds the area title, so the first position is on row 9.
    EXPECT_EQ(run->pos(9, 1), "01.01.0010");
    EXPECT_EQ(run->pos(10, 2), "a");  // the picture that is never closed takes the rest
    EXPECT_EQ(run->pos(11, 1), "01.01.0020");
    EXPECT_EQ(run->pos(12, 2), "Text");
    // A sub-description header shows its number; with no quantity given, the quantity part stays
    // blank.
    EXPECT_EQ(run->pos(13, 2), "Unterposition: 01, Menge:  ");
    // The position never closed ends before its area's closing line.
    EXPECT_EQ(run->pos(14, 1), "01.01.0030");
}

TEST(UnpairedMarkers, ATitleWithoutItsEndKeepsTheAreasPositions)
{
    // The [Bez] value has no [end] and runs on into the next line.
    const std::string bill = billHead() +
                             "#begin[LVBereich]\r\n[OZ]01[end]\r\n[Bez]Titel ohne Ende\r\nzweite Zeile\r\n" +
                             position("01010010", "1") + "#end[LVBereich]\r\n" + billTail();
    auto run = convertText(bill, allOptions(false));
    // A value that runs over two lines is not reported as an unclosed block.
    EXPECT_TRUE(run->ui.messages.empty()) << run->messages();
    // The two lines are joined with no separator.
    EXPECT_EQ(run->pos(8, 2), "LV-Bereich 01., Titel ohne Endezweite Zeile");
    EXPECT_EQ(run->pos(9, 1), "01.01.0010");
}

TEST(UnpairedMarkers, NotesInAnAreaWhoseMarkersDoNotPairUp)
{
    // A stray #end[Hinweis] comes before the note's #begin, and that note then runs into the
    // position without an end of its own.
    const std::string bill = billHead() +
                             "#begin[LVBereich]\r\n[OZ]01[end]\r\n[Bez]Bereich[end]\r\n"
                             "#end[Hinweis]\r\n#begin[Hinweis]\r\n[Langtext]x[end]\r\n" +
                             position("01010010", "1") + "#end[LVBereich]\r\n" + billTail();
    auto run = convertText(bill, richOptions());
    EXPECT_EQ(run->end, ReaderEnd::Finish);
    ASSERT_EQ(run->ui.messages.size(), 1u) << run->messages();
    EXPECT_EQ(run->ui.messages[0].text.rfind("GAEB 2000: Zu #begin[Hinweis] in Zeile 27 fehlt #end[Hinweis].", 0), 0u);
    // The position after the note is still read.
    EXPECT_EQ(run->pos(9, 1), "01.01.0010");
}

TEST(AreaDepth, PositionsBesideNestedAreasAreReadNotLost)
{
    const std::string bill = billHead() + "#begin[LVBereich]\r\n[OZ]01[end]\r\n[Bez]Oben[end]\r\n" +
                             position("01000010", "1") + "#begin[LVBereich]\r\n[OZ]0101[end]\r\n[Bez]Unten[end]\r\n" +
                             position("01010010", "2") + "#end[LVBereich]\r\n#end[LVBereich]\r\n" + billTail();
    // With all options off, each position takes one row and no text rows.
    auto run = convertText(bill, allOptions(false));
    EXPECT_TRUE(run->ui.messages.empty()) << run->messages();
    // In the order of the file, each under its own area's title.
    EXPECT_EQ(run->pos(8, 2), "LV-Bereich 01., Oben");
    // OZ 01000010 is dotted as 01.00.0010 with the mask 2-2-4.
    EXPECT_EQ(run->pos(9, 1), "01.00.0010");
    EXPECT_EQ(run->pos(10, 2), "LV-Bereich 01.01., Unten");
    // The nested area's title row comes between the outer area's position and the inner one.
    EXPECT_EQ(run->pos(11, 1), "01.01.0010");
}

TEST(AreaDepth, PositionsBeforeAFurtherNestedAreaAreReadNotLost)
{
    const std::string bill = billHead() +
                             "#begin[LVBereich]\r\n[OZ]01[end]\r\n[Bez]Oben[end]\r\n"
                             "#begin[LVBereich]\r\n[OZ]0101[end]\r\n[Bez]Mitte[end]\r\n" +
                             position("01010010", "1") + "#begin[LVBereich]\r\n[OZ]0102[end]\r\n[Bez]Unten[end]\r\n" +
                             position("01020010", "2") + "#end[LVBereich]\r\n#end[LVBereich]\r\n#end[LVBereich]\r\n" +
                             billTail();
    // The structure is 01 > 0101 > 0102; area 0101 holds a position before its nested area.
    auto run = convertText(bill, richOptions());
    EXPECT_TRUE(run->ui.messages.empty()) << run->messages();
    EXPECT_EQ(run->pos(8, 2), "LV-Bereich 01., Oben");
    EXPECT_EQ(run->pos(9, 2), "LV-Bereich 01.01., Mitte");
    EXPECT_EQ(run->pos(10, 1), "01.01.0010");
    EXPECT_EQ(run->pos(11, 2), "LV-Bereich 01.02., Unten");
    EXPECT_EQ(run->pos(12, 1), "01.02.0010");
    // Subtotal rows start at row 2; Oben has no position of its own and gets no row.
    EXPECT_EQ(run->cell("Teilsummen", 2, 1), "01.01. Mitte");
    // Mitte's sum covers only its own row 10, not row 12 of area 0102 nested inside it.
    EXPECT_EQ(run->cell("Teilsummen", 2, 2), "=SUM(Positionsteil!$F$10:$F$10)");
    EXPECT_EQ(run->cell("Teilsummen", 3, 1), "01.02. Unten");
    EXPECT_EQ(run->cell("Teilsummen", 3, 2), "=SUM(Positionsteil!$F$12:$F$12)");
}

TEST(AreaDepth, ThreeLevelsDeep)
{
    // Area 1 holds 11 (which holds 111 and 112) and 12; each innermost area holds one position.
    const std::string bill = billHead() +
                             "#begin[LVBereich]\r\n[OZ]1[end]\r\n[Bez]A[end]\r\n"
                             "#begin[LVBereich]\r\n[OZ]11[end]\r\n[Bez]B[end]\r\n"
                             "#begin[LVBereich]\r\n[OZ]111[end]\r\n[Bez]C[end]\r\n" +
                             position("1110001", "1") +
                             "#end[LVBereich]\r\n#begin[LVBereich]\r\n[OZ]112[end]\r\n[Bez]D[end]\r\n" +
                             position("1120001", "2") +
                             "#end[LVBereich]\r\n#end[LVBereich]\r\n"
                             "#begin[LVBereich]\r\n[OZ]12[end]\r\n[Bez]E[end]\r\n" +
                             position("1200001", "3") + "#end[LVBereich]\r\n#end[LVBereich]\r\n" + billTail();
    auto run = convertText(bill, richOptions());
    EXPECT_TRUE(run->ui.messages.empty()) << run->messages();
    std::vector<std::string> column;
    // Columns 1 and 2 are joined with "|", so title rows read "|title" and position rows
    // "OZ|label", over rows 8 to 15.
    for (int row = 8; row <= 15; ++row) column.push_back(run->pos(row, 1) + "|" + run->pos(row, 2));
    // The mask 224 dots these numbers as far as they reach.
    EXPECT_EQ(column, (std::vector<std::string>{"|LV-Bereich 1, A", "|LV-Bereich 11., B", "|LV-Bereich 11.1, C",
                                                "11.10.001|*** Normalposition, Typ NNN", "|LV-Bereich 11.2, D",
                                                "11.20.001|*** Normalposition, Typ NNN", "|LV-Bereich 12., E",
                                                "12.00.001|*** Normalposition, Typ NNN"}));
    // Only the areas with positions get subtotal rows; "1" is shorter than the first level of 2
    // and gets no dot, "11" gets "11.", and "111" becomes "11.1", while position 1110001 becomes
    // 11.10.001.
    EXPECT_EQ(run->cell("Teilsummen", 2, 1), "11.1 C");
    EXPECT_EQ(run->cell("Teilsummen", 3, 1), "11.2 D");
    EXPECT_EQ(run->cell("Teilsummen", 4, 1), "12. E");
    // E's position is on row 15, the last of the eight rows.
    EXPECT_EQ(run->cell("Teilsummen", 4, 2), "=SUM(Positionsteil!$F$15:$F$15)");
}
