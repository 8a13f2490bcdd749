// The reader on small keyword files: header block, areas to any depth, positions with
// their kinds and prices, texts, sub-descriptions, notes and subtotals.
#include "gaeb2000/gaeb2000_harness.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using namespace gaeb2000test;
using converter::ReaderEnd;

namespace {
// The font colors the reader gives area titles, position labels and sub-description headings,
// compared by value.
constexpr int kBlue = 16711680, kRed = 255, kPurple = 8388736;

// A cell without a font color gives -1, so it fails a compare against any of the colors.
int fontColor(gaeb2000test::Run& run, int row, int column)
{
    return run.positions().effectiveStyle(row, column).fontColor.value_or(-1);
}

// Sheets are numbered from 1, and the names come back in the book's order.
std::vector<std::string> sheetNames(gaeb2000test::Run& run)
{
    std::vector<std::string> names;
    for (int i = 1; i <= run.book().sheetCount(); ++i) names.push_back(run.book().sheet(i).name());
    return names;
}
}  // namespace

// Each test converts the fixture anew with every adding option on.
class NestedAreas : public ::testing::Test {
protected:
    void SetUp() override { run = convertFile(testsupport::fixture("gaeb2000/nested_areas.p83"), richOptions()); }
    std::unique_ptr<gaeb2000test::Run> run;
};

// Rows 1 to 5 hold a label in column 1 and its value in column 2, and row 5 shows the mask's
// digits. With notes and subtotals on, their sheets stand before the position sheet.
TEST_F(NestedAreas, HeaderBlockComesFromItsSections)
{
    EXPECT_EQ(run->end, ReaderEnd::Finish);
    EXPECT_TRUE(run->ui.messages.empty()) << run->messages();
    EXPECT_EQ(run->pos(1, 1), "Projektname:");
    EXPECT_EQ(run->pos(1, 2), "Neubau Halle Süd");
    // The bill's name, never the [Bez] of a level of the ordinal number.
    EXPECT_EQ(run->pos(2, 2), "Rohbau Halle");
    EXPECT_EQ(run->pos(3, 2), "01.02.2026");
    EXPECT_EQ(run->pos(4, 1), "Auftraggeber:");
    EXPECT_EQ(run->pos(4, 2), "Stadt Überlingen");
    EXPECT_EQ(run->pos(5, 2), "224");
    EXPECT_EQ(run->pos(7, 2), "Positiontext");
    EXPECT_EQ(run->pos(7, 8), "Faktor");
    EXPECT_EQ(sheetNames(*run), (std::vector<std::string>{"Hinweistext", "Teilsummen", "Positionsteil"}));
}

// Area 01 gets no subtotal because its positions lie in 01.01 and 01.02. Area 02 has no sub-areas
// and is summed under its "LV-Bereich" label. Each sum runs from the row after the title to the
// area's last row, for example title 9 gives $F$10:$F$14. The three sums fill rows 2 to 4, so the
// next free row is 5.
TEST_F(NestedAreas, EveryAreaGetsABlueTitleRowOnlyTheLowestASubtotal)
{
    EXPECT_EQ(run->pos(8, 2), "LV-Bereich 01., Rohbau");
    EXPECT_EQ(run->pos(9, 2), "LV-Bereich 01.01., Erdarbeiten");
    EXPECT_EQ(run->pos(16, 2), "LV-Bereich 01.02., Beton");
    EXPECT_EQ(run->pos(27, 2), "LV-Bereich 02., Ausbau");  // title from [BezTX]
    for (int row : {8, 9, 16, 27}) EXPECT_EQ(fontColor(*run, row, 2), kBlue) << row;

    EXPECT_EQ(run->cell("Teilsummen", 2, 1), "01.01. Erdarbeiten");
    EXPECT_EQ(run->cell("Teilsummen", 2, 2), "=SUM(Positionsteil!$F$10:$F$14)");
    EXPECT_EQ(run->cell("Teilsummen", 3, 1), "01.02. Beton");
    EXPECT_EQ(run->cell("Teilsummen", 3, 2), "=SUM(Positionsteil!$F$17:$F$26)");
    EXPECT_EQ(run->cell("Teilsummen", 4, 1), "LV-Bereich 02. Ausbau");
    EXPECT_EQ(run->cell("Teilsummen", 4, 2), "=SUM(Positionsteil!$F$28:$F$28)");
    EXPECT_EQ(run->layout->subtotalRow(), 5);
}

// The three-letter type decides the label. Only the kinds that count toward the sum get a total
// formula in F. Every kind gets E = ROUND(G*H,2) from the input price and the factor 1 in H.
TEST_F(NestedAreas, PositionKindsDecideLabelAndTotalFormula)
{
    struct Case {
        int row;
        const char* ordinal;
        const char* label;
        bool withTotal;
    };
    const Case cases[] = {
        {10, "01.01.0010", "*** Normalposition, Typ NNN", true},
        {14, "01.01.0020", "*** Bedarfsposition ohne G-Preis, Typ NEN", false},
        {17, "01.02.0010", "*** Bedarfsposition mit G-Preis, Typ NMN", true},
        {23, "01.02.0020", "*** Alternativposition, Typ ANN", false},
        {24, "01.02.0030", "*** Grundposition, Typ GNN", false},
        {25, "01.02.0040", "e", false},
        {26, "01.02.0050", "*** Normalposition, Typ NNN", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run->pos(c.row, 1), c.ordinal);
        EXPECT_EQ(run->pos(c.row, 2), c.label) << c.row;
        EXPECT_EQ(fontColor(*run, c.row, 2), kRed) << c.row;
        const std::string n = std::to_string(c.row);
        EXPECT_EQ(run->pos(c.row, 6), c.withTotal ? "=ROUND($C$" + n + "*$E$" + n + ",2)" : "") << c.row;
        EXPECT_EQ(run->pos(c.row, 5), "=ROUND($G$" + n + "*$H$" + n + ",2)");
        EXPECT_EQ(run->pos(c.row, 8), "1");
    }
    EXPECT_EQ(run->pos(10, 3), "12.5");  // "12,5" in the file
    EXPECT_EQ(run->pos(14, 3), "3");     // "3.000" in the file
    EXPECT_EQ(run->pos(10, 4), "m3");
    EXPECT_EQ(run->pos(26, 7), "12.5");  // a tender price goes into the input cell
    // With E26 = ROUND(12.5*1,2) = 12.5, the evaluated total 25 = ROUND(C26*12.5,2) shows that C26
    // holds 2.
    EXPECT_EQ(run->positions().formulaValue(26, 6).number, 25.0);
}

// A position row shows its short text, and the rows below take the long text. A sub-description
// gets a purple heading with its number and quantity, followed by its own short and long text.
TEST_F(NestedAreas, TextsSubDescriptionsAndTheirGroup)
{
    EXPECT_EQ(run->pos(11, 2), "Boden lösen");
    EXPECT_EQ(run->pos(12, 2), "Boden der Klasse 3 lösen");
    EXPECT_EQ(run->pos(13, 2), "und seitlich lagern.");
    EXPECT_EQ(run->pos(18, 2), "Fundament");
    EXPECT_EQ(run->pos(19, 2), "Fundament betonieren:");
    EXPECT_EQ(run->pos(20, 2), "Unterposition: 01, Menge: 2 m3");
    EXPECT_EQ(fontColor(*run, 20, 2), kPurple);
    EXPECT_EQ(run->pos(21, 2), "Streifen");
    EXPECT_EQ(run->pos(22, 2), "Streifenfundament C25/30");
    // Short texts keep their escapes; long texts get brackets, Euro and lose TB61.
    EXPECT_EQ(run->pos(29, 2), "Putz &#91;innen&#93;");
    EXPECT_EQ(run->pos(30, 2), "Putz innen [Q2] für 5 Euro");

    // Only long-text and sub-description rows are outlined at level 1. Titles, position rows and
    // short texts stay at 0.
    host::Worksheet& sheet = run->positions();
    for (int row = 8; row <= 31; ++row) {
        bool grouped = (row >= 12 && row <= 13) || (row >= 19 && row <= 22) || row == 30;
        EXPECT_EQ(sheet.rowOutlineLevel(row), grouped ? 1 : 0) << row;
    }
}

// Additional texts come first, each followed by an empty row, then the note before the first area,
// then each area's note. The 13 rows filled leave row 14 as the next free one.
TEST_F(NestedAreas, NotesAdditionalTextsFirstThenNotesBeforeAndInTheAreas)
{
    const std::vector<std::string> expected = {"Vorbemerkung A", "Erste Zeile der Vorbemerkung", "Zweite Zeile", "",
                                               "Schlichter Zusatztext", "", "Hinweis vor dem ersten Bereich", "", "",
                                               // Notes of nested areas stand under the heading of their top-level area.
                                               "LV-Bereich 01., Rohbau", "Hinweis zu Erdarbeiten",
                                               "LV-Bereich 01., Rohbau", "Hinweis zu Beton"};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(run->cell("Hinweistext", static_cast<int>(i) + 1, 1), expected[i]) << "row " << i + 1;
    EXPECT_EQ(run->layout->notesRow(), 14);
}

// Without options only the position sheet is made, and there is no input price in G. The unit
// price is the value 0 and the total is the unrounded C*E, so a tender price goes straight into E.
TEST(ReaderOptions, AllOptionsOffGiveOnePlainSheet)
{
    auto run = convertFile(testsupport::fixture("gaeb2000/nested_areas.p83"), allOptions(false));
    EXPECT_EQ(sheetNames(*run), (std::vector<std::string>{"Positionsteil"}));
    EXPECT_TRUE(run->ui.messages.empty()) << run->messages();
    EXPECT_EQ(run->pos(7, 7), "");
    EXPECT_EQ(run->pos(10, 5), "0");
    EXPECT_EQ(run->pos(10, 6), "=$C$10*$E$10");
    EXPECT_EQ(run->pos(26, 5), "12.5");
    // Long texts are written; the notes of the areas are still taken out of the areas.
    EXPECT_EQ(run->pos(12, 2), "Boden der Klasse 3 lösen");
    EXPECT_EQ(run->pos(16, 2), "LV-Bereich 01.02., Beton");
}

// The second position follows its predecessor's short-text row directly at row 12, and no row is
// outlined.
TEST(ReaderOptions, OnlyShortTextWritesNoLongTextsNoSubDescriptionsNoGroups)
{
    converter::ConversionOptions options = richOptions();
    options.onlyShortText = true;
    auto run = convertFile(testsupport::fixture("gaeb2000/nested_areas.p83"), options);
    EXPECT_EQ(run->pos(11, 2), "Boden lösen");
    EXPECT_EQ(run->pos(12, 1), "01.01.0020");
    EXPECT_TRUE(run->positions().rowOutlineLevels().empty() ||
                std::all_of(run->positions().rowOutlineLevels().begin(), run->positions().rowOutlineLevels().end(),
                            [](std::uint8_t level) { return level == 0; }));
    // rfind with position 0 tests for a prefix, so no row may begin with "Unterposition".
    for (int row = 8; row <= 30; ++row) EXPECT_NE(run->pos(row, 2).rfind("Unterposition", 0), 0u) << row;
}

// In phase 84 the file's unit and total prices are written as values, and the quantity becomes F
// divided by E, rounded to three places. Text and unit cells stay empty.
TEST(BidFile, PricesFromTheFileAndTheQuantityFormula)
{
    auto run = convertFile(testsupport::fixture("gaeb2000/bid.p84"), richOptions());
    EXPECT_EQ(run->end, ReaderEnd::Finish);
    EXPECT_TRUE(run->ui.messages.empty()) << run->messages();
    EXPECT_EQ(run->layout->phase(), 84);
    struct Case {
        int row;
        const char* unitPrice;
        const char* totalPrice;
    };
    for (const Case& c : {Case{9, "4.125", "517.69"}, Case{10, "19.5", "940.88"}, Case{11, "0", "0"}}) {
        const std::string n = std::to_string(c.row);
        EXPECT_EQ(run->pos(c.row, 3), "=ROUND($F$" + n + "/$E$" + n + ",3)");
        EXPECT_EQ(run->pos(c.row, 2), "");
        EXPECT_EQ(run->pos(c.row, 4), "");
        EXPECT_EQ(run->pos(c.row, 5), c.unitPrice);
        EXPECT_EQ(run->pos(c.row, 6), c.totalPrice);
    }
    // Row 9: 517.69 / 4.125 = 125.50060…, which rounds to 125.501.
    EXPECT_NEAR(run->positions().formulaValue(9, 3).number, 125.501, 1e-9);
}

// File numbers ignore the locale, so "1,000" reads as 1 under both the German and the English
// settings.
TEST(Quantities, ReadTheSameUnderEveryLocale)
{
    const std::string bill = billHead() + position("01010010", "12.5") + position("01010020", "1,000") +
                             position("01010030", "1.5") + billTail();
    for (const auto& locale : {common::LocaleSettings::german(), common::LocaleSettings::english()}) {
        auto run = convertText(bill, allOptions(false), locale);
        EXPECT_TRUE(run->ui.messages.empty()) << run->messages();
        EXPECT_EQ(run->pos(8, 3), "12.5");
        EXPECT_EQ(run->pos(9, 3), "1");
        EXPECT_EQ(run->pos(10, 3), "1.5");
    }
}

// Positions without areas start at row 8 and no subtotal is written, so the next subtotal row
// stays at 2.
TEST(NoAreas, PositionsAreReadWithoutTitlesOrSubtotals)
{
    auto run =
        convertText(billHead() + position("01010010", "2") + position("01010020", "3") + billTail(), richOptions());
    EXPECT_EQ(run->pos(8, 1), "01.01.0010");
    EXPECT_EQ(run->pos(9, 1), "01.01.0020");
    EXPECT_EQ(run->cell("Teilsummen", 2, 1), "");
    EXPECT_EQ(run->layout->subtotalRow(), 2);
}

// Without LVGlied entries the mask is empty, so the area and position numbers are empty while the
// quantity is still read. Without PrjInfo, rows 1 and 4 get no label, but row 5 keeps its label.
TEST(NoMask, NumbersComeOutEmpty)
{
    std::string bill = "#begin[Vergabe]\r\n[DP]81[end]\r\n#begin[LV]\r\n#begin[LVInfo]\r\n#end[LVInfo]\r\n"
                       "#begin[LVBereich]\r\n[OZ]01[end]\r\n[Bez]Titel[end]\r\n" +
                       position("010010", "1") + "#end[LVBereich]\r\n" + billTail();
    auto run = convertText(bill, allOptions(false));
    EXPECT_EQ(run->pos(5, 1), "OZ-Maske:");
    EXPECT_EQ(run->pos(5, 2), "");
    EXPECT_EQ(run->pos(8, 2), "LV-Bereich , Titel");
    EXPECT_EQ(run->pos(9, 1), "");
    EXPECT_EQ(run->pos(9, 3), "1");
    EXPECT_EQ(run->pos(1, 1), "");
    EXPECT_EQ(run->pos(4, 1), "");
}

// Area 01 has its title at row 8 and its positions at 9 and 10. Area 02 has its title at 11 and
// its position at 12. A [Bez] spread over two lines is joined with no blank.
TEST(TwoTopLevelAreas, EachGetsItsLabelAndSum)
{
    std::string bill = billHead() + "#begin[LVBereich]\r\n[OZ]01[end]\r\n[Bez]Eins[end]\r\n" +
                       position("01010010", "1") + position("01010020", "2") + "#end[LVBereich]\r\n" +
                       "#begin[LVBereich]\r\n[OZ]02[end]\r\n[Bez]Zwei\r\nzeilig[end]\r\n" + position("02010010", "3") +
                       "#end[LVBereich]\r\n" + billTail();
    auto run = convertText(bill, richOptions());
    EXPECT_EQ(run->pos(11, 2), "LV-Bereich 02., Zweizeilig");  // a title over two lines, joined
    EXPECT_EQ(run->cell("Teilsummen", 2, 1), "LV-Bereich 01. Eins");
    EXPECT_EQ(run->cell("Teilsummen", 2, 2), "=SUM(Positionsteil!$F$9:$F$10)");
    EXPECT_EQ(run->cell("Teilsummen", 3, 1), "LV-Bereich 02. Zweizeilig");
    EXPECT_EQ(run->cell("Teilsummen", 3, 2), "=SUM(Positionsteil!$F$12:$F$12)");
}

// 300 characters give rows of 140, 140 and 20, and the next position falls on row 12. 280
// characters give exactly two rows, with no empty third row.
TEST(ShortTexts, SlicedIntoRowsOfOneHundredForty)
{
    const std::string bill = billHead() +
                             position("01010010", "1", "[Kurztext]" + std::string(300, 'k') + "[end]\r\n") +
                             position("01010020", "1", "[Kurztext]" + std::string(280, 'l') + "[end]\r\n") + billTail();
    auto run = convertText(bill, allOptions(false));
    EXPECT_EQ(run->pos(9, 2), std::string(140, 'k'));
    EXPECT_EQ(run->pos(10, 2), std::string(140, 'k'));
    EXPECT_EQ(run->pos(11, 2), std::string(20, 'k'));
    EXPECT_EQ(run->pos(12, 1), "01.01.0020");
    EXPECT_EQ(run->pos(15, 1), "");
    EXPECT_EQ(run->pos(14, 2), std::string(140, 'l'));
}

// The picture group is dropped, so "a" and "b" join into one row. The 12,000 characters fill rows
// of 140, which is more than 85 rows, so nothing is cut at 4,000.
TEST(LongTexts, PicturesGoAndNoLineIsCutAtFourThousandCharacters)
{
    std::string words;
    for (int i = 0; i < 2000; ++i) words += "Wort" + std::to_string(i % 10) + " ";  // 12,000 characters
    const std::string bill =
        billHead() +
        position("01010010", "1",
                 "#begin[Beschreibung]\r\n[Kurztext]Bild[end]\r\n[Langtext]{\\rtf1 a{\\pict\\wmetafile8 0a0b}b\\par " +
                     words + "\\par}[end]\r\n#end[Beschreibung]\r\n") +
        billTail();
    auto run = convertText(bill, allOptions(false));
    EXPECT_TRUE(run->ui.messages.empty()) << run->messages();
    EXPECT_EQ(run->pos(10, 2), "ab");
    std::string joined;
    int row = 11;
    // Joins the text rows until the first empty one. The joined text must equal the words with
    // nothing lost between slices.
    for (; !run->pos(row, 2).empty(); ++row) joined += run->pos(row, 2);
    EXPECT_EQ(joined, words);
    EXPECT_GT(row, 11 + 12000 / 140);
}

// The break and indent after \plain end the control word, and "Wand" starts the first text row
// whole.
TEST(LongTexts, AControlWordAtALineEndKeepsTheNextLinesFirstWord)
{
    const std::string bill = billHead() +
                             position("01010010", "1",
                                      "#begin[Beschreibung]\r\n[Langtext]{\\rtf1\\ansi\\plain\r\n   Wand aus\\par\r\n"
                                      "Beton\\par}\r\n[end]\r\n#end[Beschreibung]\r\n") +
                             billTail();
    auto run = convertText(bill, allOptions(false));
    EXPECT_EQ(run->pos(9, 2), "Wand aus");
    EXPECT_EQ(run->pos(10, 2), "Beton");
}

// With no long text, only the short-text row is written. A sub-description holding only its number
// adds no row, so the next position falls on row 10.
TEST(LongTexts, ADescriptionWithoutLongTextWritesItsShortTextOnly)
{
    const std::string bill = billHead() +
                             position("01010010", "1",
                                      "#begin[Beschreibung]\r\n[Kurztext]Nur kurz[end]\r\n#end[Beschreibung]\r\n"
                                      "#begin[UnterBeschr]\r\n[UbNr]01[end]\r\n#end[UnterBeschr]\r\n") +
                             position("01010020", "1") + billTail();
    auto run = convertText(bill, richOptions());
    EXPECT_EQ(run->pos(9, 2), "Nur kurz");
    EXPECT_EQ(run->pos(10, 1), "01.01.0020");
}

// The words are five characters each, so every 150-character row ends at a blank. A 400-character
// word with no blank is cut hard into 150, 150 and 100.
TEST(Notes, LongLinesAreWrappedAtBlanksIntoRowsOfOneHundredFifty)
{
    std::string words;
    for (int i = 0; i < 80; ++i) words += "wort ";  // 400 characters
    const std::string longWord(400, 'x');
    const std::string bill = "#begin[Vergabe]\r\n[DP]83[end]\r\n#begin[ZusText]\r\n[TextRTF]" + words + "\r\n" +
                             longWord +
                             "\r\n[end]\r\n#end[ZusText]\r\n#begin[LV]\r\n#begin[ZusText]\r\n"
                             "[TextRTF]nach dem LV[end]\r\n#end[ZusText]\r\n" +
                             billTail();
    auto run = convertText(bill, richOptions());
    EXPECT_TRUE(run->ui.messages.empty()) << run->messages();
    EXPECT_EQ(run->cell("Hinweistext", 1, 1), words.substr(0, 150));
    EXPECT_EQ(run->cell("Hinweistext", 2, 1), words.substr(150, 150));
    EXPECT_EQ(run->cell("Hinweistext", 3, 1), words.substr(300));
    EXPECT_EQ(run->cell("Hinweistext", 4, 1), std::string(150, 'x'));
    EXPECT_EQ(run->cell("Hinweistext", 5, 1), std::string(150, 'x'));
    EXPECT_EQ(run->cell("Hinweistext", 6, 1), std::string(100, 'x'));
    // The additional text after the bill's opening is not written.
    for (int row = 7; row <= 10; ++row) EXPECT_EQ(run->cell("Hinweistext", row, 1), "") << row;
}

// A note in a bill with no areas still goes to row 1 of the notes sheet.
TEST(Notes, ABillWithoutAreasKeepsItsNotes)
{
    const std::string bill = billHead() +
                             "#begin[Hinweis]\r\n[Langtext]Hinweis ohne Bereiche[end]\r\n#end[Hinweis]\r\n" +
                             position("01010010", "1") + billTail();
    auto run = convertText(bill, richOptions());
    EXPECT_TRUE(run->ui.messages.empty()) << run->messages();
    EXPECT_EQ(run->cell("Hinweistext", 1, 1), "Hinweis ohne Bereiche");
    EXPECT_EQ(run->pos(8, 1), "01.01.0010");
}

TEST(Encodings, AUtf8FileWithByteOrderMarkReadsLikeTheAnsiFile)
{
    const std::string bill = billHead() + position("01010010", "1", "[Kurztext]Größe ändern € Ü[end]\r\n") + billTail();
    auto ansi = convertText(bill, allOptions(false));
    // raw writes the UTF-8 bytes and the mark unchanged, so the dumps show that both decodings
    // give the same workbook.
    auto utf8 = convertText("\xEF\xBB\xBF" + bill, allOptions(false), common::LocaleSettings::german(), true);
    EXPECT_EQ(ansi->pos(9, 2), "Größe ändern € Ü");
    EXPECT_EQ(utf8->dump(), ansi->dump());
}

// Upper-case keywords, indented markers and LF-only breaks are all read. The [TYP] standing
// directly in LVINFO is outside any LVGLIED and adds no level, so the mask is "24" and 010010
// becomes "01.0010".
TEST(Encodings, UpperCaseKeywordsAndIndentedMarkersAreFound)
{
    std::string bill = "#BEGIN[GAEB]\n  #begin[PRJINFO]\n   [BEZ]Projekt[END]\n  #END[PRJINFO]\n  [DP]83[end]\n"
                       "  #BEGIN[LVINFO]\n [TYP]LVStufe[END]\n#begin[LVGLIED]\n[TYP]LVSTUFE[END]\n[LAENGE]2[END]\n"
                       "#END[LVGLIED]\n#begin[LVGLIED]\n[TYP]POSITION[END]\n[LAENGE]4[END]\n#END[LVGLIED]\n"
                       "  #END[LVINFO]\n   #BEGIN[LVBEREICH]\n[OZ]01[END]\n[BEZ]Titel[END]\n#BEGIN[POSITION]\n"
                       "[OZ]010010[END]\n[MENGE]5.000[END]\n[ME]m[END]\n#END[POSITION]\n#END[LVBEREICH]\n";
    auto run = convertText(bill, allOptions(false));
    EXPECT_TRUE(run->ui.messages.empty()) << run->messages();
    EXPECT_EQ(run->pos(1, 2), "Projekt");
    EXPECT_EQ(run->pos(5, 2), "24");
    EXPECT_EQ(run->pos(8, 2), "LV-Bereich 01., Titel");
    EXPECT_EQ(run->pos(9, 1), "01.0010");
    EXPECT_EQ(run->pos(9, 3), "5");
}
