// The reader on small documents: the start and its refusals, the header block, the area
// walk and its numbers, the items of each phase, the texts and the notes.
#include "xml_harness.hpp"

#include "common/host/formulas/formula.hpp"

#include <gtest/gtest.h>

using converter::ReaderEnd;
using xmltest::allOptions;
using xmltest::area;
using xmltest::document;
using xmltest::item;
using xmltest::plainOptions;
using xmltest::runText;

namespace {

// Short names for the three sheet names that a run's cell() and sheet() take, so a test can read
// the notes and subtotals sheets beside the positions sheet.
const char* const kPos = converter::kPositionsSheet;
const char* const kNotes = converter::kNotesSheet;
const char* const kSums = converter::kSubtotalsSheet;

// Starts from plainOptions and applies exactly one change, so each test names only the option it
// turns on. The tests pass captureless lambdas, generic ones included, and those convert to this
// function pointer.
converter::ConversionOptions with(void (*change)(converter::ConversionOptions&))
{
    converter::ConversionOptions o = plainOptions();
    change(o);
    return o;
}

// Wraps the given items, and any remarks placed among them, in one Itemlist element, as an area
// body or a bill body holds them.
std::string itemList(const std::string& items) { return "<Itemlist>" + items + "</Itemlist>"; }

// Builds an item with quantity 1, unit St and the short text "Kurz". `extra` goes between QU and
// Description, where tests put SubDescr elements, and `detail` is the whole inside of DetailTxt.
// Column B therefore reads the kind label, then "Kurz", then one row for each piece of the long
// text.
std::string longTextItem(const std::string& rno, const std::string& detail, const std::string& extra = "")
{
    return "<Item ID=\"I" + rno + "\" RNoPart=\"" + rno + "\"><Qty>1</Qty><QU>St</QU>" + extra +
           "<Description><CompleteText><DetailTxt>" + detail +
           "</DetailTxt><OutlineText><OutlTxt><TextOutlTxt><p><span>Kurz</span></p></TextOutlTxt></OutlTxt>"
           "</OutlineText></CompleteText></Description></Item>";
}

// Builds a note holding one paragraph with one span. Every remark gets the same ID "R", so a bill
// may hold several with that ID.
std::string remark(const std::string& text)
{
    return "<Remark ID=\"R\"><Description><CompleteText><DetailTxt><Text><p><span>" + text +
           "</span></p></Text></DetailTxt></CompleteText></Description></Remark>";
}

}  // namespace

// ---- start, refusals, header ------------------------------------------------------------

TEST(XmlReaderStart, WritesTheHeaderBlockAndHeadings)
{
    // Uses document()'s defaults: phase 83, mask 224 and the project fields checked below. Plain
    // options give no calc columns and no optional sheets.
    auto run = runText(document(itemList(item("1", "1", "St", "x"))));
    EXPECT_EQ(run->end, ReaderEnd::Finish);
    EXPECT_TRUE(run->ui.messages.empty());
    // Rows 1 to 5 hold the header block: labels in column A and the values from the file's project
    // info in column B, indexed by r - 1.
    const char* labels[] = {"Projektname:", "Projektbezeichnung:", "LV-Bezeichnung:", "Auftraggeber:", "OZ-Maske:"};
    const char* values[] = {"Projekt", "Bezeichnung", "LV", "Bauherr", "224"};
    for (int r = 1; r <= 5; ++r) {
        EXPECT_EQ(run->pos(r, 1), labels[r - 1]);
        EXPECT_EQ(run->pos(r, 2), values[r - 1]);
    }
    // The heading row is row 7. Without calc columns it ends at column F, so G stays empty.
    const char* headings[] = {"Ordnungszahl", "Positionstext", "Menge", "ME", "E-Preis", "G-Preis"};
    for (int c = 1; c <= 6; ++c) EXPECT_EQ(run->pos(7, c), headings[c - 1]);
    EXPECT_EQ(run->pos(7, 7), "");
    EXPECT_EQ(run->layout->ozMask(), "224");
    EXPECT_EQ(run->layout->phase(), 83);
    // Plain options write only the positions sheet, with no notes or subtotals sheet.
    EXPECT_EQ(run->tabs(), std::vector<std::string>{"Positionsteil"});
}

TEST(XmlReaderStart, AllOptionsGiveTheCalcHeadingsAndTheOptionalSheets)
{
    // Phase 84 with every option on. The calc columns add Basispreis and Faktor at G and H. The
    // notes and subtotals sheets are added in front of the positions sheet, and the subtotals
    // sheet gets its own heading row.
    auto run = runText(document(itemList(item("1", "1", "St", "x")), "84"), allOptions(true));
    EXPECT_EQ(run->pos(7, 7), "Basispreis");
    EXPECT_EQ(run->pos(7, 8), "Faktor");
    EXPECT_EQ(run->tabs(), (std::vector<std::string>{"Hinweistext", "Teilsummen", "Positionsteil"}));
    EXPECT_EQ(run->cell(kSums, 1, 1), "Bezeichnung");
    EXPECT_EQ(run->cell(kSums, 1, 2), "Wert");
}

TEST(XmlReaderStart, AFileWithoutProjectInfoStillGetsTheLabels)
{
    std::string xml = document(itemList(item("1", "1", "St", "x")));
    // Cuts the whole PrjInfo element out. The length runs from the opening tag to the end of the
    // closing tag: 10 is the size of "</PrjInfo>". The labels must still be written, next to empty
    // values.
    xml.replace(xml.find("<PrjInfo>"), xml.find("</PrjInfo>") + 10 - xml.find("<PrjInfo>"), "");
    auto run = runText(xml);
    EXPECT_EQ(run->pos(1, 1), "Projektname:");
    EXPECT_EQ(run->pos(1, 2), "");
    EXPECT_EQ(run->pos(2, 1), "Projektbezeichnung:");
    EXPECT_EQ(run->pos(2, 2), "");
}

TEST(XmlReaderStart, PhasesOutsideEightyToEightyFourAreRefusedWithThePath)
{
    // Refused phases: 85 lies outside the range, the empty phase has no digits, 8 has one digit,
    // and "083" shows the phase is matched as text and not as a parsed number. Each gives
    // StopAndDiscard, one error message naming the source path, and no item row.
    for (const char* phase : {"85", "", "083", "8"}) {
        auto run = runText(document(itemList(item("1", "1", "St", "x")), phase));
        EXPECT_EQ(run->end, ReaderEnd::StopAndDiscard) << phase;
        ASSERT_EQ(run->ui.messages.size(), 1u) << phase;
        EXPECT_EQ(run->ui.messages[0].text, "--- GAEB XML ---\nKann die Austauschphase von " + run->sourcePath +
                                                " nicht ermitteln!\nProgrammabbruch.");
        EXPECT_EQ(run->ui.messages[0].icon, common::Icon::Error);
        EXPECT_EQ(run->pos(8, 1), "");
    }
    // Every phase from 80 to 84 is read. The item number 1 is padded to the item length 4 of the
    // default mask, giving "0001" at row 8.
    for (const char* phase : {"80", "81", "82", "83", "84"}) {
        auto run = runText(document(itemList(item("1", "1", "St", "x")), phase));
        EXPECT_EQ(run->end, ReaderEnd::Finish) << phase;
        EXPECT_EQ(run->pos(8, 1), "0001") << phase;
    }
}

TEST(XmlReaderStart, ARootOtherThanGaebGivesAnEmptyWorkbookWithoutAMessage)
{
    // A root that is neither GAEB nor its lower-case form ends as Finish with no message. The
    // sheets are still created, but nothing is written to them, not even the header block, so
    // lastRow is 0.
    auto run = runText("<?xml version=\"1.0\"?><Other><Award><DP>83</DP></Award></Other>", allOptions(true));
    EXPECT_EQ(run->end, ReaderEnd::Finish);
    EXPECT_TRUE(run->ui.messages.empty());
    EXPECT_EQ(run->tabs(), (std::vector<std::string>{"Hinweistext", "Teilsummen", "Positionsteil"}));
    EXPECT_EQ(run->positions().lastRow(), 0);
}

TEST(XmlReaderStart, ARootInLowerCaseIsRead)
{
    std::string xml = document(itemList(item("1", "1", "St", "x")));
    // Lower-cases both the opening and the closing root tag (5 and 7 characters), so the root name
    // is matched without regard to case.
    xml.replace(xml.find("<GAEB"), 5, "<gaeb");
    xml.replace(xml.find("</GAEB>"), 7, "</gaeb>");
    auto run = runText(xml);
    EXPECT_EQ(run->end, ReaderEnd::Finish);
    EXPECT_EQ(run->pos(8, 1), "0001");
}

TEST(XmlReaderStart, ABillWithoutBodyIsToldAsNoBill)
{
    // A BoQ with BoQInfo but no BoQBody ends as NoBill. The message says the file has header data
    // but no positions.
    auto run = runText("<GAEB><Award><DP>83</DP><BoQ><BoQInfo/></BoQ></Award></GAEB>");
    EXPECT_EQ(run->end, ReaderEnd::NoBill);
    EXPECT_EQ(run->messages(), std::vector<std::string>{converter::noBillMessage(
                                   run->sourcePath, "Sie enthält Kopfdaten, aber keine Positionen "
                                                    "(das Element „BoQBody“ fehlt).")});
}

TEST(XmlReaderStart, AFileThatIsNotWellFormedIsToldOnceWithLineAndColumn)
{
    auto run = runText("<?xml version=\"1.0\"?>\n<GAEB>\n  <Award><DP>83</DP>\n</GAEB>\n");
    EXPECT_EQ(run->end, ReaderEnd::NoBill);
    ASSERT_EQ(run->ui.messages.size(), 1u);
    const std::string& text = run->ui.messages[0].text;
    // rfind with position 0 tests for a prefix: the text must start with the no-bill message for
    // an empty reason, followed by two carriage returns.
    EXPECT_EQ(text.rfind(converter::noBillMessage(run->sourcePath, "") + "\r\r", 0), 0u) << text;
    // Where the parser stopped as an editor counts it, its reason in German, its own words
    // only as the technical detail.
    EXPECT_NE(text.find("Die Datei ist in Zeile 4, Spalte 3 kein wohlgeformtes XML-Dokument"), std::string::npos)
        << text;
    EXPECT_NE(text.find("Start- und End-Tag passen nicht zusammen"), std::string::npos);
    EXPECT_NE(text.find("\nTechnische Angabe: Start-end tags mismatch"), std::string::npos);
}

TEST(XmlReaderStart, AFileThatCannotBeReadIsToldAsNoBill)
{
    // The file does not exist. It ends as NoBill, and the technical detail names EFileError.
    auto run = xmltest::runFile(testsupport::scratchDir() / "missing.x83", plainOptions());
    EXPECT_EQ(run->end, ReaderEnd::NoBill);
    EXPECT_EQ(run->messages(), std::vector<std::string>{converter::noBillMessage(
                                   run->sourcePath, "Die Datei kann nicht gelesen werden.\nTechnische Angabe: EFileError")});
}

TEST(XmlReaderStart, TheMaskTakesTheBreakdownUpToTheFirstOtherElement)
{
    // Worked example of the mask. The first BoQLevel gives "2". The BoQLevel without Length adds
    // nothing. Item adds "4" and Index adds "1". The Other element ends the scan, so the BoQLevel
    // of length 9 after it is never read. The result is "241".
    std::string bkdn = "<BoQBkdn><Type>BoQLevel</Type><Length>2</Length></BoQBkdn>"
                       "<BoQBkdn><Type>BoQLevel</Type></BoQBkdn>"
                       "<BoQBkdn><Type>Item</Type><Length>4</Length></BoQBkdn>"
                       "<BoQBkdn><Type>Index</Type><Length>1</Length></BoQBkdn>"
                       "<Other/>"
                       "<BoQBkdn><Type>BoQLevel</Type><Length>9</Length></BoQBkdn>";
    std::string xml = "<GAEB><Award><DP>83</DP><BoQ><BoQInfo>" + bkdn + "</BoQInfo><BoQBody>" +
                      itemList("<Item ID=\"a\" RNoPart=\"7\" RNoIndex=\"3\"><Qty>1</Qty><QU>m</QU></Item>") +
                      "</BoQBody></BoQ></Award></GAEB>";
    // With mask "241", item number 7 is padded to 4 digits and index 3 follows after a dot, giving
    // "0007.3".
    auto run = runText(xml);
    EXPECT_EQ(run->pos(5, 2), "241");
    EXPECT_EQ(run->pos(8, 1), "0007.3");
}

// ---- areas ------------------------------------------------------------------------------

TEST(XmlReaderAreas, RowsNumbersAndTitlesOfTwoLevels)
{
    // The level-1 title takes only its first span. The level-2 title joins its spans with a blank.
    // The subtotal label below joins the same spans with no blank at all.
    std::string level2 = "<BoQCtgy ID=\"c2\" RNoPart=\"2\"><LblTx><p><span>Aushub</span><span>Boden</span></p></LblTx>"
                         "<BoQBody>" +
                         itemList(item("10", "12.5", "m3", "Boden lösen")) + "</BoQBody></BoQCtgy>";
    std::string level1 = "<BoQCtgy ID=\"c1\" RNoPart=\"1\"><LblTx><p><span>Erdarbeiten</span><span>Zweite</span></p>"
                         "</LblTx><BoQBody>" +
                         level2 + "</BoQBody></BoQCtgy>";
    // With every option on, the area rows sit at 8 and 9, the item row at 10 and its short text at
    // 11.
    auto run = runText(document(level1), allOptions(true));
    EXPECT_TRUE(run->ui.messages.empty()) << run->messages()[0];
    EXPECT_EQ(run->pos(8, 2), "LV-Bereich 01. -  Erdarbeiten");
    EXPECT_EQ(run->pos(9, 2), "LV-Bereich 01.02. -   Aushub Boden");
    // Area rows leave column A empty and use a blue font. Item rows show their kind label in red.
    EXPECT_EQ(run->pos(8, 1), "");
    EXPECT_EQ(*run->positions().effectiveStyle(8, 2).fontColor, host::xl::ColorBlue);
    EXPECT_EQ(run->pos(10, 1), "01.02.0010");
    EXPECT_EQ(run->pos(10, 2), "*** Normalposition");
    EXPECT_EQ(*run->positions().effectiveStyle(10, 2).fontColor, host::xl::ColorRed);
    EXPECT_EQ(run->pos(10, 3), "12.5");
    EXPECT_EQ(run->pos(10, 4), "m3");
    EXPECT_EQ(run->pos(11, 2), "Boden lösen");
    // The subtotal of the inner area sums column F over its item rows only, here the single row
    // 10.
    EXPECT_EQ(run->cell(kSums, 2, 1), "01.02. AushubBoden");
    EXPECT_EQ(run->cell(kSums, 2, 2), "=SUM(Positionsteil!$F$10:$F$10)");
}

TEST(XmlReaderAreas, ItemsOfAnAreaAboveTheDeepestLevelGetFullNumbers)
{
    // The bill has one area level, but the default mask 224 names two area levels. The missing
    // second area part is written as zeros: "03.00.0001".
    auto run = runText(document(area("3", "Rohbau", itemList(item("1", "1", "St", "x")))));
    EXPECT_EQ(run->pos(9, 1), "03.00.0001");
}

TEST(XmlReaderAreas, ABillWithoutAreasGetsNoAreaRowsAndNoSubtotal)
{
    // With no areas, each item takes two rows (kind row, short text), so the second item lands at
    // row 10. subtotalRow is the next free subtotal row, and 2 means none was written below the
    // heading.
    auto run = runText(document(itemList(item("1", "2", "m", "a") + item("2", "3", "m", "b"))), allOptions(true));
    EXPECT_EQ(run->pos(8, 1), "0001");
    EXPECT_EQ(run->pos(10, 1), "0002");
    EXPECT_EQ(run->layout->subtotalRow(), 2);
}

TEST(XmlReaderAreas, SiblingAreasStartFromTheirOwnNumbers)
{
    // Rows: A at 8, B at 9, its item at 10 with short text at 11, C at 12, its item at 13. Each
    // sibling area numbers from its own RNoPart, and each gets a subtotal over its own item rows.
    std::string body =
        area("1", "A",
             area("1", "B", itemList(item("1", "1", "m", "x"))) + area("2", "C", itemList(item("1", "1", "m", "y"))));
    auto run = runText(document(body), with([](auto& o) { o.createSubtotals = true; }));
    EXPECT_EQ(run->pos(10, 1), "01.01.0001");
    EXPECT_EQ(run->pos(13, 1), "01.02.0001");
    EXPECT_EQ(run->cell(kSums, 2, 1), "01.01. B");
    EXPECT_EQ(run->cell(kSums, 2, 2), "=SUM(Positionsteil!$F$10:$F$10)");
    EXPECT_EQ(run->cell(kSums, 3, 1), "01.02. C");
    EXPECT_EQ(run->cell(kSums, 3, 2), "=SUM(Positionsteil!$F$13:$F$13)");
}

TEST(XmlReaderAreas, SubtotalsOfLevelOneAreasCarryTheirTitles)
{
    // With mask "24" the areas are level 1, and their subtotal labels use the "NN. -  title" form.
    // The empty area "Leer" still takes row 11 but gets no subtotal, so only two are written and
    // the next free row is 4.
    std::string body = area("1", "Erdarbeiten", itemList(item("1", "1", "m", "x"))) + area("2", "Leer", "") +
                       area("3", "Mauern", itemList(item("1", "1", "m", "y")));
    auto run = runText(document(body, "83", "24"), with([](auto& o) { o.createSubtotals = true; }));
    EXPECT_EQ(run->cell(kSums, 2, 1), "01. -  Erdarbeiten");
    EXPECT_EQ(run->cell(kSums, 2, 2), "=SUM(Positionsteil!$F$9:$F$9)");
    EXPECT_EQ(run->cell(kSums, 3, 1), "03. -  Mauern");
    EXPECT_EQ(run->cell(kSums, 3, 2), "=SUM(Positionsteil!$F$13:$F$13)");
    EXPECT_EQ(run->layout->subtotalRow(), 4);
}

TEST(XmlReaderAreas, AnAreaWithoutRNoPartGetsNoRowButItsItemsAreRead)
{
    // An area without RNoPart writes no row of its own. Its item starts at row 8, and every area
    // part of its number is zeros.
    std::string body = "<BoQCtgy ID=\"x\"><LblTx><p><span>Ohne</span></p></LblTx><BoQBody>" +
                       itemList(item("5", "1", "m", "x")) + "</BoQBody></BoQCtgy>";
    auto run = runText(document(body));
    EXPECT_EQ(run->pos(8, 1), "00.00.0005");
    EXPECT_EQ(run->pos(8, 2), "*** Normalposition");
}

TEST(XmlReaderAreas, AnAreaWithoutTitleSpanStillGetsAnEmptyBlueRow)
{
    // An empty paragraph gives no title, but the area row is still written blue at row 8, and the
    // item follows at row 9.
    std::string body = "<BoQCtgy ID=\"x\" RNoPart=\"1\"><LblTx><p/></LblTx><BoQBody>" +
                       itemList(item("5", "1", "m", "x")) + "</BoQBody></BoQCtgy>";
    auto run = runText(document(body, "83", "24"));
    EXPECT_EQ(run->pos(8, 2), "");
    EXPECT_EQ(*run->positions().effectiveStyle(8, 2).fontColor, host::xl::ColorBlue);
    EXPECT_EQ(run->pos(9, 1), "01.0005");
}

TEST(XmlReaderAreas, MoreThanFiftyAreasAreAllWalked)
{
    // Each area takes three rows: area row, item row and short text. Area i starts at row 8 + (i -
    // 1) * 3, so area 60 is at row 185 and its item at row 186.
    std::string body;
    for (int i = 1; i <= 60; ++i)
        body += area(std::to_string(i), "B" + std::to_string(i), itemList(item("1", "1", "m", "x")));
    auto run = runText(document(body, "83", "24"));
    EXPECT_EQ(run->pos(8 + 59 * 3, 2), "LV-Bereich 60. -  B60");
    EXPECT_EQ(run->pos(9 + 59 * 3, 1), "60.0001");
}

TEST(XmlReaderAreas, ASeventhLevelIsReportedOncePerSixthLevelArea)
{
    // Seven nested areas under mask "1111114". Levels one to six write rows 8 to 13. The seventh
    // level and its item write nothing, and one message is shown. The run still ends as Finish.
    std::string body = area("1", "L7", itemList(item("1", "1", "m", "x")));
    for (int level = 6; level >= 1; --level) body = area("1", "L" + std::to_string(level), body);
    auto run = runText(document(body, "83", "1111114"));
    EXPECT_EQ(run->messages(),
              std::vector<std::string>{"6. Bereichstufe B0QCtgy vorhanden\n\nSubbereich6-Prozedur existiert nicht"});
    EXPECT_EQ(run->pos(8, 2), "LV-Bereich 1. -  L1");
    EXPECT_EQ(run->pos(13, 2), "LV-Bereich 1.1.1.1.1.1. -   L6");
    EXPECT_EQ(run->positions().lastRow(), 13);
    EXPECT_EQ(run->end, ReaderEnd::Finish);
}

TEST(XmlReaderAreas, AMaskCharacterThatIsNoDigitIsReportedByTheFirstLevel)
{
    // A mask character that is no digit gives one message, which names the first level's section.
    // The run still finishes.
    auto run = runText(document(area("1", "A", area("2", "B", itemList(item("1", "1", "m", "x")))), "83", "2x4"));
    ASSERT_EQ(run->ui.messages.size(), 1u);
    EXPECT_EQ(run->ui.messages[0].text.rfind(
                  "XML-Modul-Hauptroutine, Verarbeitungsfehler im Abschnitt „Subbereich1“\n\n", 0),
              0u);
    EXPECT_EQ(run->end, ReaderEnd::Finish);
}

// One mask and what it yields for the same two nested areas numbered "01" and an item numbered
// "0010". `withIndex` is passed on to document().
struct DeeperThanMask {
    const char* name;
    const char* mask;
    bool withIndex;
    const char* level1;  // the two area rows and the item's number
    const char* level2;
    const char* itemOz;
};

class XmlDeeperThanMask : public ::testing::TestWithParam<DeeperThanMask> {};

// Whatever the mask names, the number parts keep the digits the file gives, so an area "01" stays
// "01." even under a mask of 4 alone. Only a named level of width 3 pads it, to "001.".
TEST_P(XmlDeeperThanMask, UnnamedLevelsKeepTheirNumbersAsTheyStand)
{
    const DeeperThanMask& c = GetParam();
    auto run = runText(
        document(area("01", "A", area("01", "B", itemList(item("0010", "1", "m", "x")))), "83", c.mask, c.withIndex));
    EXPECT_TRUE(run->ui.messages.empty());
    EXPECT_EQ(run->pos(8, 2), std::string("LV-Bereich ") + c.level1 + " -  A");
    EXPECT_EQ(run->pos(9, 2), std::string("LV-Bereich ") + c.level2 + " -   B");
    EXPECT_EQ(run->pos(10, 1), c.itemOz);
}

INSTANTIATE_TEST_SUITE_P(
    Masks, XmlDeeperThanMask,
    ::testing::Values(DeeperThanMask{"NoAreaLevelNamed", "4", false, "01.", "01.01.", "01.01.0010"},
                      DeeperThanMask{"OneOfTwoNamed", "24", false, "01.", "01.01.", "01.01.0010"},
                      DeeperThanMask{"TheIndexNamesNoArea", "241", true, "01.", "01.01.", "01.01.0010"},
                      DeeperThanMask{"BothNamed", "334", false, "001.", "001.001.", "001.001.0010"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(XmlReaderAreas, ATitleThatCannotBeReadBelowTheFirstLevelEndsTheRun)
{
    // A level-2 title whose span holds an element cannot be read.
    std::string level2 = "<BoQCtgy ID=\"c2\" RNoPart=\"2\"><LblTx><p><span>A<b>x</b></span></p></LblTx><BoQBody>" +
                         itemList(item("1", "1", "m", "x")) + "</BoQBody></BoQCtgy>";
    // Below the first level this ends the run as StopAndKeep with one message. The message names
    // the area number 01.02.
    auto run = runText(document(area("1", "A", level2)));
    EXPECT_EQ(run->end, ReaderEnd::StopAndKeep);
    ASSERT_EQ(run->ui.messages.size(), 1u);
    EXPECT_EQ(run->ui.messages[0].text.rfind(
                  "Kann die Sub1-LV-Bezeichnung (BoQCtgy) nicht ermitteln\nSubbereich1 01.02.\n\n", 0),
              0u);
}

TEST(XmlReaderAreas, ATitleThatCannotBeReadAtTheFirstLevelIsReportedAndTheRowWritten)
{
    // The same unreadable title, but at level 1.
    std::string level1 = "<BoQCtgy ID=\"c1\" RNoPart=\"1\"><LblTx><p><span>A<b>x</b></span></p></LblTx><BoQBody>" +
                         itemList(item("1", "1", "m", "x")) + "</BoQBody></BoQCtgy>";
    // At level 1 the message is shown, yet the area row and its item are still written, and the
    // run finishes. This differs from the deeper level above.
    auto run = runText(document(level1, "83", "24"));
    ASSERT_EQ(run->ui.messages.size(), 1u);
    EXPECT_EQ(run->ui.messages[0].text.rfind(
                  "Kann die LV-Bezeichnung (BoQCtgy) nicht ermitteln\nLV-Bereich 01.\n\n", 0),
              0u);
    EXPECT_EQ(run->pos(9, 1), "01.0001");
    EXPECT_EQ(run->end, ReaderEnd::Finish);
}

// ---- items ------------------------------------------------------------------------------

TEST(XmlReaderItems, TenderRowWithAndWithoutCalcColumns)
{
    // In the default phase 83 (a tender) the unit price in UP is not used. E is set to 0, marked
    // with interior colour index 34, and F multiplies C by E.
    std::string body = itemList(item("1", "10.5", "m2", "x", "<UP>12.50</UP>"));
    auto plain = runText(document(body));
    EXPECT_EQ(plain->pos(8, 3), "10.5");
    EXPECT_EQ(plain->pos(8, 5), "0");  // a tender's unit price is not taken over
    EXPECT_EQ(*plain->positions().effectiveStyle(8, 5).interiorColorIndex, 34);
    EXPECT_EQ(plain->pos(8, 6), "=$C$8*$E$8");

    // With calc columns the price from UP goes to G, with factor 1 in H. E becomes G*H and, with
    // roundPrices, both E and F are wrapped in ROUND(...,2).
    auto calc = runText(document(body), with([](auto& o) {
                            o.useCalcColumns = true;
                            o.roundPrices = true;
                        }));
    EXPECT_EQ(calc->pos(8, 5), "=ROUND($G$8*$H$8,2)");
    EXPECT_EQ(calc->pos(8, 6), "=ROUND($C$8*$E$8,2)");
    EXPECT_EQ(calc->pos(8, 7), "12.5");
    EXPECT_EQ(calc->pos(8, 8), "1");
    EXPECT_EQ(*calc->positions().effectiveStyle(8, 7).interiorColorIndex, 34);
}

TEST(XmlReaderItems, BidRowTakesThePricesAndComputesTheQuantityBack)
{
    // Phase 84 (a bid) takes the prices and leaves out quantity and unit.
    std::string body = itemList(item("1", "", "", "x", "<UP>12.50</UP><IT>125.00</IT>") +
                                item("2", "", "", "y", "<UP>0</UP><IT>0</IT>"));
    auto run = runText(document(body, "84"));
    EXPECT_EQ(run->pos(8, 2), "*** Angebotsposition");
    // C computes the quantity back from the total: 125 / 12.5 gives 10, shown as "10,000" in the
    // German locale.
    EXPECT_EQ(run->pos(8, 3), "=$F$8/$E$8");
    EXPECT_EQ(run->positions().displayText(8, 3), "10,000");
    EXPECT_EQ(run->pos(8, 4), "");
    EXPECT_EQ(run->pos(8, 5), "12.5");
    EXPECT_EQ(run->pos(8, 6), "125");
    // The second item has unit price 0, so its quantity cell stays empty and no division by zero
    // is written.
    EXPECT_EQ(run->pos(10, 3), "");
    EXPECT_EQ(run->pos(10, 5), "0");

    // With calc columns, G takes the unit price, E becomes G*H without rounding, and F still holds
    // the total from IT.
    auto calc = runText(document(body, "84"), with([](auto& o) { o.useCalcColumns = true; }));
    EXPECT_EQ(calc->pos(8, 3), "=$F$8/$E$8");
    EXPECT_EQ(calc->pos(8, 5), "=$G$8*$H$8");
    EXPECT_EQ(calc->pos(8, 7), "12.5");
    EXPECT_EQ(calc->pos(8, 6), "125");
}

// One item kind: the elements added to the item, the phase, the expected label in column B, and
// whether a total formula is expected in F outside phase 84.
struct KindCase {
    const char* name;
    const char* extra;
    const char* phase;
    const char* kind;
    bool total;
};

class XmlItemKind : public ::testing::TestWithParam<KindCase> {};

TEST_P(XmlItemKind, LabelAndTotal)
{
    const KindCase& k = GetParam();
    // Every case carries UP 1.5 and IT 3, so phase 84 can be told apart by F holding the file's
    // total.
    auto run =
        runText(document(itemList(item("1", "2", "m", "x", std::string(k.extra) + "<UP>1.5</UP><IT>3</IT>")), k.phase));
    EXPECT_TRUE(run->ui.messages.empty());
    EXPECT_EQ(run->pos(8, 2), k.kind);
    if (std::string(k.phase) == "84")
        EXPECT_EQ(run->pos(8, 6), "3");
    else
        EXPECT_EQ(run->pos(8, 6), k.total ? "=$C$8*$E$8" : "");
}

// ALNSerNo 0 still counts as normal, and any other value marks an alternative without total.
// Provis is matched without regard to case. WithoutTotal with ALNSerNo keeps its label without
// "(Alternative)". An unknown Provis gives an empty label but keeps the total.
INSTANTIATE_TEST_SUITE_P(
    Kinds, XmlItemKind,
    ::testing::Values(
        KindCase{"Normal", "", "83", "*** Normalposition", true},
        KindCase{"NormalAlnZero", "<ALNSerNo>0</ALNSerNo>", "81", "*** Normalposition", true},
        KindCase{"Bid", "", "84", "*** Angebotsposition", true},
        KindCase{"Alternative", "<ALNGroupNo>1</ALNGroupNo><ALNSerNo>1</ALNSerNo>", "83",
                 "*** Normalposition (Alternative)", false},
        KindCase{"AlternativeInBid", "<ALNSerNo>2</ALNSerNo>", "84", "*** Normalposition (Alternative)", false},
        KindCase{"WithTotal", "<Provis>WithTotal</Provis>", "83", "*** Bedarfsposition mit G-Preis", true},
        KindCase{"WithTotalUpperCase", "<Provis>WITHTOTAL</Provis>", "83", "*** Bedarfsposition mit G-Preis", true},
        KindCase{"WithTotalAlternative", "<Provis>WithTotal</Provis><ALNSerNo>1</ALNSerNo>", "83",
                 "*** Bedarfsposition mit G-Preis (Alternative)", false},
        KindCase{"WithoutTotal", "<Provis>WithoutTotal</Provis>", "83", "*** Bedarfsposition ohne G-Preis", false},
        KindCase{"WithoutTotalAlternative", "<Provis>WithoutTotal</Provis><ALNSerNo>1</ALNSerNo>", "83",
                 "*** Bedarfsposition ohne G-Preis", false},
        KindCase{"OtherProvis", "<Provis>Other</Provis>", "83", "", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(XmlReaderItems, NumberWithIndex)
{
    // Mask "2241" with an index level: areas 1 and 2, item 10 padded to 4 and index 2, giving
    // "01.02.0010.2".
    std::string it = "<Item ID=\"a\" RNoPart=\"10\" RNoIndex=\"2\"><Qty>1</Qty><QU>m</QU></Item>";
    auto run = runText(document(area("1", "A", area("2", "B", itemList(it))), "83", "2241", true));
    EXPECT_EQ(run->pos(10, 1), "01.02.0010.2");
    // The same mask for an item with no RNoIndex writes no index part and no trailing dot.
    auto without =
        runText(document(area("1", "A", area("2", "B", itemList(item("10", "1", "m", "x")))), "83", "2241", true));
    EXPECT_EQ(without->pos(10, 1), "01.02.0010");
}

TEST(XmlReaderItems, AnItemWithoutQuantityIsNotedAndItsRowWritten)
{
    // A missing quantity is not shown as a message. It is collected as a position note naming the
    // OZ and the row, and errorsReported turns true. The row is still written with C empty and E
    // 0.
    auto run = runText(document(itemList(item("10", "", "m", "x"))));
    EXPECT_TRUE(run->messages().empty()) << "noted for the list at the end, not shown on its own";
    EXPECT_EQ(run->layout->positionNotes(), std::vector<std::string>{"Position 0010 (Zeile 8): keine Menge angegeben"});
    EXPECT_TRUE(run->errorsReported());
    EXPECT_EQ(run->pos(8, 1), "0010");
    EXPECT_EQ(run->pos(8, 2), "*** Normalposition");
    EXPECT_EQ(run->pos(8, 3), "");
    EXPECT_EQ(run->pos(8, 4), "m");  // the unit the file carries is kept
    EXPECT_EQ(run->pos(8, 5), "0");
}

TEST(XmlReaderItems, EachNoteNamesTheOzTheRowAndWhatIsMissing)
{
    // One note per item lists everything missing. Rows: area 8, item 10 at 9, item 20 at 11. The
    // item 30 is complete and gives no note.
    const std::string items = item("10", "", "", "a") + item("20", "2", "m", "b", "<UP>zwölf</UP>") +
                              item("30", "3", "m", "c");
    auto run = runText(document(area("1", "A", itemList(items)), "83", "24"));
    EXPECT_EQ(run->layout->positionNotes(),
              (std::vector<std::string>{"Position 01.0010 (Zeile 9): keine Menge angegeben, keine Einheit angegeben",
                                        "Position 01.0020 (Zeile 11): der Einheitspreis „zwölf“ ist keine Zahl"}));
}

TEST(XmlReaderItems, AnItemWithoutItemLengthGetsAnEmptyNumber)
{
    // Turning the Item entry of the breakdown into a BoQLevel leaves no item length. The OZ cannot
    // be formed, so the note names only the row and the raw number, column A stays empty, and the
    // rest of the row is filled.
    std::string xml = document(itemList(item("10", "1", "m", "x")));
    xml.replace(xml.find("<Type>Item</Type>"), 17, "<Type>BoQLevel</Type>");
    auto run = runText(xml);
    EXPECT_EQ(run->layout->positionNotes(),
              std::vector<std::string>{
                  "Position in Zeile 8: die Ordnungszahl lässt sich nicht bilden (Positionsnummer „10“)"});
    EXPECT_EQ(run->pos(8, 1), "");
    EXPECT_EQ(run->pos(8, 2), "*** Normalposition");
    EXPECT_EQ(run->pos(8, 3), "1");  // quantity and unit are still read
    EXPECT_EQ(run->pos(8, 4), "m");
}

TEST(XmlReaderItems, ItemsWithoutIdOrRNoPartAreSkippedAndGiveNoSubtotal)
{
    // One item lacks ID and the other lacks RNoPart. Neither writes a row, so only the area row 8
    // remains, and the area gets no subtotal: the next free subtotal row stays 2.
    std::string items = "<Item RNoPart=\"1\"><Qty>1</Qty><QU>m</QU></Item><Item ID=\"x\"><Qty>1</Qty><QU>m</QU></Item>";
    auto run =
        runText(document(area("1", "A", itemList(items)), "83", "24"), with([](auto& o) { o.createSubtotals = true; }));
    EXPECT_EQ(run->positions().lastRow(), 8);
    EXPECT_EQ(run->layout->subtotalRow(), 2);
    EXPECT_EQ(run->cell(kSums, 2, 1), "");
}

TEST(XmlReaderItems, AQuantityThatIsNoNumberIsReportedKeptBesideTheKindAndLeavesTheTotalsNumbers)
{
    // Rows: area 8, the "pauschal" item at 9.
    auto run = runText(
        document(area("1", "A", itemList(item("1", "pauschal", "psch", "x") + item("2", "2", "m", "y"))), "83", "24"),
        with([](auto& o) { o.createSubtotals = true; }));
    EXPECT_EQ(run->layout->positionNotes(),
              std::vector<std::string>{"Position 01.0001 (Zeile 9): die Menge „pauschal“ ist keine Zahl"});
    EXPECT_EQ(run->pos(9, 1), "01.0001");
    const host::Cell* quantity = run->positions().cellAt(9, 3);
    // cellAt may return null for a cell never written, so both null and an Empty cell count as
    // empty.
    EXPECT_TRUE(!quantity || quantity->kind == host::CellKind::Empty);  // C stays empty
    EXPECT_EQ(run->pos(9, 2), "*** Normalposition, Menge: pauschal");
    EXPECT_EQ(run->pos(9, 4), "psch");
    // The position's total and its area's subtotal stay numbers.
    host::FormulaValue total = host::evaluateFormula(run->pos(9, 6), run->positions());
    EXPECT_EQ(total.kind, host::FormulaValue::Kind::Number) << total.error;
    host::FormulaValue subtotal = host::evaluateFormula(run->cell(kSums, 2, 2), run->sheet(kSums));
    EXPECT_EQ(subtotal.kind, host::FormulaValue::Kind::Number) << subtotal.error;
}

TEST(XmlReaderItems, AQuantityIsReadWithTheLocalesSeparator)
{
    // Written to a file so that runFile can take the English locale. The quantity and the unit
    // price are then read with the dot as decimal separator.
    std::filesystem::path path = testsupport::scratchDir() / "en.x83";
    testsupport::writeFile(path, document(itemList(item("1", "1234.567", "m", "x", "<UP>2.5</UP>")), "83"));
    auto run =
        xmltest::runFile(path, with([](auto& o) { o.useCalcColumns = true; }), common::LocaleSettings::english());
    EXPECT_EQ(run->pos(8, 3), "1234.567");
    EXPECT_EQ(run->pos(8, 7), "2.5");
}

// ---- texts ------------------------------------------------------------------------------

TEST(XmlReaderTexts, LongTextComplementsAndOutlineGroup)
{
    // Each span of a paragraph gets its own row. The CR LF inside a span becomes one blank. The
    // complement's caption and body are joined, each with a leading blank.
    std::string detail = "<Text><p><span>Erste</span><span>Zweite</span></p><span>mit\r\nUmbruch</span></Text>"
                         "<TextComplement><ComplCaption><span>erstes</span></ComplCaption>"
                         "<ComplBody><span>zweites</span></ComplBody></TextComplement>";
    auto run = runText(document(itemList(longTextItem("1", detail))));
    EXPECT_EQ(run->columnB(), (std::vector<std::string>{"*** Normalposition", "Kurz", "Erste", "Zweite", "mit Umbruch",
                                                        " erstes zweites"}));
    // The kind row and short text row stay at outline level 0. The long text rows 10 to 13 are
    // grouped at level 1.
    for (int r = 8; r <= 9; ++r) EXPECT_EQ(run->positions().rowOutlineLevel(r), 0) << r;
    for (int r = 10; r <= 13; ++r) EXPECT_EQ(run->positions().rowOutlineLevel(r), 1) << r;
}

TEST(XmlReaderTexts, AShortTextKeepsItsLineBreaks)
{
    // Unlike the CR LF inside a long-text span, a line break in the short text is kept in its
    // cell, and the row stays ungrouped.
    auto run = runText(document(itemList(item("1", "1", "m", "zwei\nZeilen"))));
    EXPECT_EQ(run->pos(9, 2), "zwei\nZeilen");
    EXPECT_EQ(run->positions().rowOutlineLevel(9), 0);
}

TEST(XmlReaderTexts, ComplementPartsKeepEverySpan)
{
    // Every span of every complement part gets a leading blank, including the span after a br: "
    // Nr " + " '" + " Inhalt'" + " .".
    std::string detail = "<TextComplement><ComplCaption><span>Nr </span></ComplCaption><ComplBody><span>'</span><br/>"
                         "<span>Inhalt'</span></ComplBody><ComplTail><span>.</span></ComplTail></TextComplement>";
    auto run = runText(document(itemList(longTextItem("1", detail))));
    EXPECT_EQ(run->pos(10, 2), " Nr  ' Inhalt' .");
}

TEST(XmlReaderTexts, SubDescriptionsWithAndWithoutLongText)
{
    // Two identical sub-descriptions. Each writes a blue "Unterbeschreibung:" heading, its short
    // text, then one row per long-text paragraph.
    std::string sub =
        "<SubDescr><SubDNo>1</SubDNo><Description><CompleteText><DetailTxt><Text><p><span>Lang 1</span></p>"
        "<p><span>Lang 2</span></p></Text></DetailTxt><OutlineText><OutlTxt><TextOutlTxt><p><span>Kurz U"
        "</span></p></TextOutlTxt></OutlTxt></OutlineText></CompleteText></Description></SubDescr>";
    std::string body = itemList(longTextItem("1", "<Text><p><span>L</span></p></Text>", sub + sub));
    auto full = runText(document(body));
    EXPECT_EQ(full->columnB(),
              (std::vector<std::string>{"*** Normalposition", "Kurz", "L", "Unterbeschreibung:", "Kurz U", "Lang 1",
                                        "Lang 2", "Unterbeschreibung:", "Kurz U", "Lang 1", "Lang 2"}));
    // Rows: 8 kind, 9 Kurz, 10 L, 11 heading, then 12 to 14 and 15 to 18 for the two
    // sub-descriptions, so row 18 is the last long-text row and is grouped.
    EXPECT_EQ(*full->positions().effectiveStyle(11, 2).fontColor, host::xl::ColorBlue);
    EXPECT_EQ(full->positions().rowOutlineLevel(18), 1);
    EXPECT_EQ(full->positions().rowOutlineLevel(9), 0);

    // onlyShortText drops every long text, both the item's and those of its sub-descriptions. It
    // keeps the headings and the short texts, and groups no row.
    auto brief = runText(document(body), with([](auto& o) { o.onlyShortText = true; }));
    EXPECT_EQ(brief->columnB(), (std::vector<std::string>{"*** Normalposition", "Kurz", "Unterbeschreibung:", "Kurz U",
                                                          "Unterbeschreibung:", "Kurz U"}));
    for (int r = 8; r <= 13; ++r) EXPECT_EQ(brief->positions().rowOutlineLevel(r), 0);
}

TEST(XmlReaderTexts, EveryBlockAndComplementOfASubDescriptionIsWritten)
{
    // As a partition wall's insulation is written: text blocks and complements alternate,
    // and a complement may hold its text without a span.
    std::string detail = "<Text><p><span>Dämmschicht</span><br/><span>in Platten,</span></p></Text>"
                         "<TextComplement Kind=\"Owner\"><ComplCaption><span>Mindestrohdichte in kg/m3 </span>"
                         "</ComplCaption><ComplBody><span>'40'</span></ComplBody><ComplTail><span>,</span></ComplTail>"
                         "</TextComplement><Text><p><span>Schmelzpunkt mind. 1000 K,</span></p></Text>"
                         "<TextComplement Kind=\"Owner\"><ComplCaption>Dicke in mm </ComplCaption>"
                         "<ComplBody>'40'</ComplBody><ComplTail><span>.</span></ComplTail></TextComplement><Text/>";
    std::string sub = "<SubDescr><SubDNo>2</SubDNo><Description><CompleteText><DetailTxt>" + detail +
                      "</DetailTxt><OutlineText><OutlTxt><TextOutlTxt><p><span>Dämmschicht mineralisch</span></p>"
                      "</TextOutlTxt></OutlTxt></OutlineText></CompleteText></Description></SubDescr>";
    // The item and its sub-description carry the same detail, so the detail rows appear twice:
    // first under the item, then after the sub-description's heading and short text.
    auto run = runText(document(itemList(longTextItem("1", detail, sub))));
    EXPECT_TRUE(run->ui.messages.empty());
    const std::vector<std::string> detailRows = {"Dämmschicht", "in Platten,", " Mindestrohdichte in kg/m3  '40' ,",
                                                 "Schmelzpunkt mind. 1000 K,", " Dicke in mm  '40' ."};
    std::vector<std::string> expected = {"*** Normalposition", "Kurz"};
    expected.insert(expected.end(), detailRows.begin(), detailRows.end());
    expected.insert(expected.end(), {"Unterbeschreibung:", "Dämmschicht mineralisch"});
    expected.insert(expected.end(), detailRows.begin(), detailRows.end());
    EXPECT_EQ(run->columnB(), expected);
}

TEST(XmlReaderTexts, TextWithoutASpanReachesTheSheet)
{
    // Bare text directly in Text, and bare text in a complement body, each reach column B just as
    // spans do.
    std::string detail = "<Text>frei<p>im Absatz</p></Text>"
                         "<TextComplement><ComplCaption><p>Fabrikat:</p></ComplCaption><ComplBody>Muster</ComplBody>"
                         "</TextComplement>";
    auto run = runText(document(itemList(longTextItem("1", detail))));
    EXPECT_EQ(run->columnB(),
              (std::vector<std::string>{"*** Normalposition", "Kurz", "frei", "im Absatz", " Fabrikat: Muster"}));
}

TEST(XmlReaderTexts, ASpanHoldingElementsIsReportedAndTheNextOneWritten)
{
    // The middle span holds a b element. It is dropped with one message, and the span after it is
    // still written.
    std::string detail = "<Text><p><span>vor</span><span>a<b>b</b></span><span>nach</span></p></Text>";
    auto run = runText(document(itemList(longTextItem("1", detail))));
    EXPECT_EQ(run->messages(), std::vector<std::string>{"Fehler bei der Ermittlung des Positionstextes"});
    EXPECT_EQ(run->columnB(), (std::vector<std::string>{"*** Normalposition", "Kurz", "vor", "nach"}));
}

TEST(XmlReaderTexts, LongSpansAreCutAtBlanks)
{
    // 99 a's, a blank, 41 b's. The cut falls after the blank, so the first row holds 100
    // characters ending in the blank and the second holds the 41 b's.
    std::string text = std::string(99, 'a') + " " + std::string(41, 'b');  // 141 characters, blank at 100
    auto run = runText(document(itemList(longTextItem("1", "<Text><p><span>" + text + "</span></p></Text>"))));
    EXPECT_EQ(run->pos(10, 2), std::string(99, 'a') + " ");
    EXPECT_EQ(run->pos(11, 2), std::string(41, 'b'));
}

// ---- notes ------------------------------------------------------------------------------

TEST(XmlReaderNotes, BodyNotesComeFirstThenTheAreasNotesInTheirPlaces)
{
    // Level-2 area "b" holds a note and two level-3 areas. Area "c" holds a note inside its
    // Itemlist.
    std::string level3 =
        area("1", "D3a", itemList(item("1", "1", "m", "x"))) + area("2", "D3b", itemList(item("1", "1", "m", "y")));
    std::string level2a = "<BoQCtgy ID=\"b\" RNoPart=\"1\"><LblTx><p><span>Zwei</span></p></LblTx><BoQBody>" +
                          remark("beside level 3") + level3 + "</BoQBody></BoQCtgy>";
    std::string level2b =
        "<BoQCtgy ID=\"c\" RNoPart=\"2\"><LblTx><p><span>ZweiB</span></p></LblTx><BoQBody><Itemlist>" +
        remark("in list") + item("1", "1", "m", "z") + "</Itemlist></BoQBody></BoQCtgy>";
    std::string level1 = "<BoQCtgy ID=\"a\" RNoPart=\"1\"><LblTx><p><span>Eins</span></p></LblTx><BoQBody>" +
                         remark("in level 1") + level2a + level2b + "</BoQBody></BoQCtgy>";
    // The note before the areas is a body note. exportNotes sends all notes to the notes sheet.
    auto run =
        runText(document(remark("Vorbemerkung") + level1, "83", "2224"), with([](auto& o) { o.exportNotes = true; }));
    EXPECT_TRUE(run->ui.messages.empty());
    std::vector<std::string> notes;
    // notesRow is the next free row of the notes sheet, so rows 1 to notesRow - 1 hold everything
    // written.
    for (int r = 1; r < run->layout->notesRow(); ++r) notes.push_back(run->cell(kNotes, r, 1));
    // Body notes come first. Each area with notes then gets a heading followed by its notes. The
    // note of area 01.01 is repeated under each of its two sub-areas, and 01.01 gets no heading of
    // its own.
    EXPECT_EQ(notes, (std::vector<std::string>{"Vorbemerkung", "LV-Bereich 01. -  Eins", "in level 1",
                                               "LV-Bereich 01.01.01. -   D3a", "beside level 3",
                                               "LV-Bereich 01.01.02. -   D3b", "beside level 3",
                                               "LV-Bereich 01.02. -   ZweiB", "in list"}));
    // Area headings on the notes sheet are bold. Row 2 is the first one.
    EXPECT_EQ(*run->sheet(kNotes).effectiveStyle(2, 1).bold, true);
}

TEST(XmlReaderNotes, EveryParagraphOfALongNoteIsWritten)
{
    std::string paragraphs;
    // The same 600-paragraph note stands before the areas and inside area 1.
    for (int i = 1; i <= 600; ++i) paragraphs += "<p><span>Absatz " + std::to_string(i) + "</span></p>";
    std::string note = "<Remark ID=\"R\"><Description><CompleteText><DetailTxt><Text>" + paragraphs +
                       "</Text></DetailTxt></CompleteText></Description></Remark>";
    std::string body = "<BoQCtgy ID=\"a\" RNoPart=\"1\"><LblTx><p><span>Eins</span></p></LblTx><BoQBody>" + note +
                       itemList(item("1", "1", "m", "x")) + "</BoQBody></BoQCtgy>";
    auto run = runText(document(note + body, "83", "24"), with([](auto& o) { o.exportNotes = true; }));
    // Rows 1 to 600 hold the body note, 601 the area heading, 602 to 1201 the area's copy. The
    // next free row is 1202.
    EXPECT_EQ(run->cell(kNotes, 600, 1), "Absatz 600");
    EXPECT_EQ(run->cell(kNotes, 601, 1), "LV-Bereich 01. -  Eins");
    EXPECT_EQ(run->cell(kNotes, 1201, 1), "Absatz 600");
    EXPECT_EQ(run->layout->notesRow(), 1202);
}

TEST(XmlReaderNotes, AnAreaNoteWithoutSpansStillGetsItsHeading)
{
    // A note with an empty Description writes no text, but its area heading is still written, so
    // one row is used.
    std::string body = "<BoQCtgy ID=\"a\" RNoPart=\"1\"><LblTx><p><span>Eins</span></p></LblTx><BoQBody>"
                       "<Remark ID=\"r\"><Description/></Remark>" +
                       itemList(item("1", "1", "m", "x")) + "</BoQBody></BoQCtgy>";
    auto run = runText(document(body, "83", "24"), with([](auto& o) { o.exportNotes = true; }));
    EXPECT_EQ(run->cell(kNotes, 1, 1), "LV-Bereich 01. -  Eins");
    EXPECT_EQ(run->layout->notesRow(), 2);
}

// ---- what the file holds beyond the plain paths is kept ---------------------------------

TEST(XmlReaderKeeps, ComplementBodiesWrittenAsParagraphs)
{
    // A complement body written as a paragraph, with no bare span, still gives the one joined row
    // with its leading blank.
    std::string detail = "<TextComplement><ComplBody><p><span>Fabrikat: Muster</span></p></ComplBody></TextComplement>";
    auto run = runText(document(itemList(longTextItem("1", detail))));
    EXPECT_EQ(run->pos(10, 2), " Fabrikat: Muster");
}

TEST(XmlReaderKeeps, AnIndexWithoutIndexLevelInTheBreakdown)
{
    // Mask "4" has no index level, yet the RNoIndex is still appended. The item without one keeps
    // the plain number.
    std::string items = "<Item ID=\"a\" RNoPart=\"10\"><Qty>1</Qty><QU>m</QU></Item>"
                        "<Item ID=\"b\" RNoPart=\"10\" RNoIndex=\"1\"><Qty>1</Qty><QU>m</QU></Item>";
    auto run = runText(document(itemList(items), "83", "4"));
    EXPECT_EQ(run->pos(8, 1), "0010");
    EXPECT_EQ(run->pos(9, 1), "0010.1");
}

TEST(XmlReaderKeeps, TablesAndListsInALongText)
{
    // Table cells and list items are read in document order. The empty span of the first cell
    // gives no row.
    std::string detail =
        "<Text><p><span>Vor</span></p><table><tr><td><p><span/></p></td><td><p><span>Zelle 1</span></p>"
        "</td></tr><tr><td><p><span>Zelle 2</span></p></td></tr></table>"
        "<ul><li><span>Punkt 1</span><br/></li><li><span>Punkt 2</span></li></ul><p><span>Nach</span></p></Text>";
    auto run = runText(document(itemList(longTextItem("1", detail))));
    EXPECT_EQ(run->columnB(), (std::vector<std::string>{"*** Normalposition", "Kurz", "Vor", "Zelle 1", "Zelle 2",
                                                        "Punkt 1", "Punkt 2", "Nach"}));
}

TEST(XmlReaderKeeps, EveryNoteOfAnItemListAtAnyLevel)
{
    // Notes before and after an item in an Itemlist are all kept. Area 3 writes its body notes
    // before the notes of its sub-area 03.02.
    std::string level1 = "<BoQCtgy ID=\"a\" RNoPart=\"1\"><LblTx><p><span>Eins</span></p></LblTx><BoQBody><Itemlist>" +
                         remark("n1") + item("1", "1", "m", "x") + remark("n2") + "</Itemlist></BoQBody></BoQCtgy>";
    std::string level2 = "<BoQCtgy ID=\"b\" RNoPart=\"2\"><LblTx><p><span>Zwei</span></p></LblTx><BoQBody><Itemlist>" +
                         remark("n3") + remark("n4") + item("1", "1", "m", "y") + "</Itemlist></BoQBody></BoQCtgy>";
    std::string body = level1 + "<BoQCtgy ID=\"c\" RNoPart=\"3\"><LblTx><p><span>Drei</span></p></LblTx><BoQBody>" +
                       remark("r1") + remark("r2") + level2 + "</BoQBody></BoQCtgy>";
    auto run = runText(document(body), with([](auto& o) { o.exportNotes = true; }));
    std::vector<std::string> notes;
    for (int r = 1; r < run->layout->notesRow(); ++r) notes.push_back(run->cell(kNotes, r, 1));
    EXPECT_EQ(notes, (std::vector<std::string>{"LV-Bereich 01. -  Eins", "n1", "n2", "LV-Bereich 03. -  Drei", "r1",
                                               "r2", "LV-Bereich 03.02. -   Zwei", "n3", "n4"}));
}

TEST(XmlReaderKeeps, BodyNotesWrittenAsSpansWithoutParagraphs)
{
    // Spans directly in Text, outside any paragraph, each get their own row on the notes sheet.
    std::string note =
        "<Remark ID=\"R\"><Description><CompleteText><DetailTxt><Text><span>erste</span><span>zweite</span>"
        "</Text></DetailTxt></CompleteText></Description></Remark>";
    auto run =
        runText(document(note + itemList(item("1", "1", "m", "x"))), with([](auto& o) { o.exportNotes = true; }));
    EXPECT_EQ(run->cell(kNotes, 1, 1), "erste");
    EXPECT_EQ(run->cell(kNotes, 2, 1), "zweite");
    EXPECT_EQ(run->layout->notesRow(), 3);
}

TEST(XmlReaderKeeps, NotesInTheItemListOfABillWithoutAreas)
{
    // In a bill without areas, a note in the item list is written with no heading, and the item
    // still takes row 8.
    auto run = runText(document(itemList(remark("zwischen") + item("1", "1", "m", "x"))),
                       with([](auto& o) { o.exportNotes = true; }));
    EXPECT_EQ(run->cell(kNotes, 1, 1), "zwischen");
    EXPECT_EQ(run->layout->notesRow(), 2);
    EXPECT_EQ(run->pos(8, 1), "0001");
}

TEST(XmlReaderItems, AnAbsurdItemLengthGivesANumberOfAHundredCharacters)
{
    // The number is padded far beyond the 100 characters it is cut to: what stays is zeros.
    std::string xml = document(itemList(item("7", "1", "m", "x")));
    // Replaces the 18-character item length of the default breakdown with 999999999.
    xml.replace(xml.find("<Length>4</Length>"), 18, "<Length>999999999</Length>");
    auto run = runText(xml);
    // The padded number is cut to 100 characters, and all of them are zeros. The quantity is still
    // read.
    EXPECT_EQ(run->pos(8, 1), std::string(100, '0'));
    EXPECT_EQ(run->pos(8, 3), "1");
}

TEST(XmlReaderStops, MoreRowsThanASheetHoldsStopOnceWithWhatWasRead)
{
    // One span per row: the long text fills the sheet from row 10 to its last row, the
    // next item finds no row left.
    const int spans = 1048576 - 9;
    std::string detail = "<Text>";
    // Each "<span>x</span>" is 14 characters, so 16 per span plus 64 covers the whole text.
    detail.reserve(static_cast<std::size_t>(spans) * 16 + 64);
    for (int i = 0; i < spans; ++i) detail += "<span>x</span>";
    detail += "<span>zu viel</span></Text>";
    auto run = runText(document(itemList(longTextItem("1", detail) + item("2", "1", "m", "y"))));
    // The stop keeps what was written: one message, the item at row 8 and the last row filled with
    // "x".
    EXPECT_EQ(run->end, ReaderEnd::StopAndKeep);
    EXPECT_EQ(run->messages(),
              std::vector<std::string>{"Die Quelldatei ergibt mehr Zeilen, als ein Tabellenblatt fassen kann "
                                       "(1.048.576).\rDas Programm wird abgebrochen."});
    EXPECT_NE(run->end, ReaderEnd::Finish) << "a stop";
    EXPECT_EQ(run->pos(8, 1), "0001");
    EXPECT_EQ(run->pos(1048576, 2), "x");
}

namespace {

/// A window's Ui as far as the reader sees it: counts the long steps and notes whether
/// the work inside one showed anything or wrote to the workbook.
struct LongStepUi : common::RecordingUi {
    // Set by the test once RunSetup has created the application. runLongStep dereferences it, so
    // it must be set before the reader runs.
    host::Application* app = nullptr;
    int longSteps = 0;
    bool touchedDuringWork = false;

    // Counts each long step and compares the message count and the last row of sheet 1 before and
    // after the work. If the work throws, only the message count is compared, and the exception is
    // passed on.
    void runLongStep(const std::function<void()>& work) override
    {
        ++longSteps;
        const std::size_t shown = messages.size();
        const int rows = app->activeWorkbook().sheet(1).lastRow();
        try {
            work();
        } catch (...) {
            touchedDuringWork = touchedDuringWork || messages.size() != shown;
            throw;
        }
        touchedDuringWork =
            touchedDuringWork || messages.size() != shown || app->activeWorkbook().sheet(1).lastRow() != rows;
    }
};

// One source for the reader, and the end it must give.
struct LongStepCase {
    const char* name;
    std::string xml;
    ReaderEnd end;
};

}  // namespace

class XmlLongStep : public ::testing::TestWithParam<LongStepCase> {};

TEST_P(XmlLongStep, TheParseRunsOnceAsALongStepThatTouchesNeitherUiNorWorkbook)
{
    const LongStepCase& c = GetParam();
    std::filesystem::path path = testsupport::scratchDir() / "long_step.x83";
    testsupport::writeFile(path, c.xml);
    LongStepUi ui;
    // RunSetup is built directly, so the test can hand in its own Ui and then point ui.app at the
    // application the setup owns.
    converter::RunSetup setup(common::LocaleSettings::german(), ui, converter::SourceKind::GaebXml, plainOptions());
    ui.app = &setup.app();
    converter::ReaderSource source = testsupport::fileSource(converter::SourceKind::GaebXml, path);
    // Both a readable bill and a file that is not well-formed must be parsed in exactly one long
    // step. Nothing is shown and nothing is written to sheet 1 while it runs.
    EXPECT_EQ(converter::readGaebXml(setup.layout(), source), c.end);
    EXPECT_EQ(ui.longSteps, 1);
    EXPECT_FALSE(ui.touchedDuringWork);
}

// A minimal bill that finishes, and an unclosed Award that ends as NoBill.
INSTANTIATE_TEST_SUITE_P(
    Sources, XmlLongStep,
    ::testing::Values(LongStepCase{"ABill", document(itemList(item("1", "1", "m", "x"))), ReaderEnd::Finish},
                      LongStepCase{"NotWellFormed", "<GAEB><Award></GAEB>", ReaderEnd::NoBill}),
    [](const auto& info) { return std::string(info.param.name); });
