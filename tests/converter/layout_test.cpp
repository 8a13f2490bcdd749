// The workbook layout that all readers fill, and with the finishing the whole workbook,
// for every variant of the readers and options. The whole workbooks are compared with
// reviewed dumps in tests/golden/converter/ (LUMVARO_UPDATE_GOLDEN=1 writes them anew).
#include "converter/finishing.hpp"

#include "common/host/model/dump.hpp"
#include "support/test_support.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using converter::BidPositionCells;
using converter::ConversionContext;
using converter::ConversionOptions;
using converter::Finishing;
using converter::LayoutVariant;
using converter::SourceKind;
using converter::TenderPositionCells;
using converter::WorkbookLayout;

// Builds one workbook and a layout over it in a fixed order: name the positions sheet, create the
// optional sheets, add the rules sheet if asked, set the phase, then format the text columns.
struct Workbench {
    host::Application app{common::LocaleSettings::german()};
    common::RecordingUi ui;
    // Members are initialized in declaration order, and ctx is built from app and ui, so both must
    // stay declared above it.
    ConversionContext ctx{app, ui};
    // Held by pointer because the layout can only be made inside the constructor body, after the
    // options are set and the workbook exists.
    std::unique_ptr<WorkbookLayout> layout;

    Workbench(SourceKind kind, ConversionOptions options, int phase, bool rulesWanted = false)
    {
        // Set before the layout is made, so anything the layout reads from the context while it is
        // built already sees these options.
        ctx.options = options;
        app.addWorkbook();
        layout = std::make_unique<WorkbookLayout>(ctx, LayoutVariant::forKind(kind));
        layout->namePositionsSheet();
        layout->createOptionalSheets();
        if (rulesWanted) layout->createRulesSheet();
        layout->setPhase(phase);
        // Formats the text columns, which lets ordinal numbers like "0010" keep their leading
        // zeros (see OrdinalNumberStaysText).
        layout->formatTextColumns();
    }
    // The active workbook is the one added in the constructor, since the test adds no other.
    host::Workbook& book() { return app.activeWorkbook(); }
    host::Worksheet& positions() { return *layout->positionsSheet(); }
};

// ---- Part of the layout a reader relies on -------------------------------------------

TEST(Layout, NoOptionGivesTheOnePositionsSheet)
{
    ConversionOptions none;
    // This has to be cleared: RulesSheetAddedLateStillKeepsEveryOtherSheetsName gets a
    // faulty-lines sheet without setting the option, so it is on by default.
    none.logFaultyLines = false;
    for (SourceKind kind : {SourceKind::Gaeb90, SourceKind::Gaeb2000, SourceKind::GaebXml}) {
        Workbench s(kind, none, 83);
        ASSERT_EQ(s.book().sheetCount(), 1);
        EXPECT_EQ(s.book().sheet(1).name(), "Positionsteil");
    }
}

TEST(Layout, OptionalSheetsStandInReverseOrderOfCreation)
{
    ConversionOptions all;
    all.exportNotes = all.createSubtotals = all.logFaultyLines = true;
    // Each optional sheet is placed in front of those already there. The rules sheet, created
    // last, ends up first and the positions sheet last.
    Workbench s(SourceKind::Gaeb90, all, 83, true);
    std::vector<std::string> tabs;
    for (int i = 1; i <= s.book().sheetCount(); ++i) tabs.push_back(s.book().sheet(i).name());
    EXPECT_EQ(tabs, (std::vector<std::string>{"Regelungen", "Fehlerhafte Zeilen", "Hinweistext", "Teilsummen",
                                              "Positionsteil"}));
    // Only GAEB 90 logs faulty lines on a sheet of their own.
    Workbench x(SourceKind::GaebXml, all, 83);
    // With XML there is no faulty-lines sheet, and with no rules sheet requested the notes sheet
    // comes first.
    EXPECT_EQ(x.book().findSheet("Fehlerhafte Zeilen"), nullptr);
    EXPECT_EQ(x.book().sheet(1).name(), "Hinweistext");
}

TEST(Layout, RulesSheetAddedLateStillKeepsEveryOtherSheetsName)
{
    ConversionOptions all;
    all.exportNotes = all.createSubtotals = true;
    Workbench s(SourceKind::Gaeb90, all, 83);
    // "Positionsteil" is active now; the new sheet must not take another sheet's name.
    s.layout->createRulesSheet();
    for (const char* name : {"Positionsteil", "Teilsummen", "Hinweistext", "Fehlerhafte Zeilen", "Regelungen"})
        EXPECT_NE(s.book().findSheet(name), nullptr) << name;
    // The layout must track the sheet it created by that name, not whichever sheet is active.
    EXPECT_EQ(s.layout->rulesSheet(), s.book().findSheet("Regelungen"));
}

TEST(Layout, PositionRowsMoveOnlyAfterWhatTheyWrite)
{
    Workbench s(SourceKind::Gaeb90, ConversionOptions{}, 83);
    // Restarting puts the position row at 1. Headings then leave it at 8, the first position row
    // below the headings in row 7.
    s.layout->restartRows();
    EXPECT_EQ(s.layout->positionRow(), 1);
    s.layout->writeHeadings();
    ASSERT_EQ(s.layout->positionRow(), 8);
    s.layout->writePositionLabel("LV-Gruppe 01 - Rohbau", host::xl::ColorBlue);
    s.layout->appendTextRow("Kurztext");
    // The label takes row 8 and the text row 9, each moving the row on by one. advancePositionRow
    // then passes row 10 without writing, so that row stays empty and the counter ends at 11.
    s.layout->advancePositionRow();
    EXPECT_EQ(s.positions().cells(8, 2).text(), "LV-Gruppe 01 - Rohbau");
    EXPECT_EQ(s.positions().effectiveStyle(8, 2).fontColor, host::xl::ColorBlue);
    EXPECT_EQ(s.positions().cells(9, 2).text(), "Kurztext");
    EXPECT_EQ(s.positions().cells(10, 2).text(), "");
    EXPECT_EQ(s.layout->positionRow(), 11);
    // The first position row after headings that failed half-way.
    s.layout->startPositionsBelowHeadings();
    EXPECT_EQ(s.layout->positionRow(), 8);
}

TEST(Layout, SubtotalRowStaysOpenUntilClosed)
{
    ConversionOptions options;
    options.createSubtotals = true;
    Workbench s(SourceKind::Gaeb2000, options, 83);
    host::Worksheet& sums = *s.layout->subtotalsSheet();
    s.layout->labelSubtotal("LV-Bereich 01 Rohbau");
    // Writes a SUM over column F rows 9 to 12 into column B of the labelled row. The row stays at
    // 2 so more can go into it until closeSubtotalRow.
    s.layout->sumIntoSubtotal(9, 12);
    EXPECT_EQ(s.layout->subtotalRow(), 2);
    s.layout->closeSubtotalRow();
    // Returns row 3 and moves the counter on to 4 straight away. labelPreviousSubtotal therefore
    // writes to row 3, the one before the counter, and the formula is filled in later through the
    // returned row.
    const int reserved = s.layout->reserveSubtotalRow();
    s.layout->labelPreviousSubtotal("02 Ausbau");
    s.layout->writeSubtotalFormula(reserved, "=SUM(Positionsteil!$F$14:$F$15,Positionsteil!$F$20:$F$21)");
    EXPECT_EQ(reserved, 3);
    EXPECT_EQ(s.layout->subtotalRow(), 4);
    EXPECT_EQ(sums.cells(2, 1).text(), "LV-Bereich 01 Rohbau");
    EXPECT_EQ(sums.cellAt(2, 2)->text, "=SUM(Positionsteil!$F$9:$F$12)");
    EXPECT_EQ(sums.cells(3, 1).text(), "02 Ausbau");
    EXPECT_EQ(sums.cellAt(3, 2)->text, "=SUM(Positionsteil!$F$14:$F$15,Positionsteil!$F$20:$F$21)");
}

TEST(Layout, RestartingKeepsTheRulesReadBeforeTheBill)
{
    ConversionOptions all;
    all.exportNotes = all.createSubtotals = all.logFaultyLines = true;
    Workbench s(SourceKind::Gaeb90, all, 83, true);
    // The rule is written before restartRows, so the rules row must keep its place while the other
    // counters go back.
    s.layout->appendRule("Es gelten die Zusätzlichen Vertragsbedingungen.");
    s.layout->appendNoteHeading("LV-Gruppe 01 Rohbau");
    s.layout->skipNoteRow();
    s.layout->appendFaultyLine("05 faulty");
    s.layout->writeSubtotal("LV-Gruppe 01 - Rohbau", 8, 9);
    EXPECT_EQ(s.layout->notesSheet()->effectiveStyle(1, 1).bold, true);
    // The heading fills row 1 and skipNoteRow leaves row 2 empty, so notes go on at 3.
    EXPECT_EQ(s.layout->notesRow(), 3);
    s.layout->restartRows();
    EXPECT_EQ(s.layout->rulesRow(), 2);
    EXPECT_EQ(s.layout->notesRow(), 1);
    EXPECT_EQ(s.layout->faultyRow(), 1);
    // After a restart, subtotals go back to 2, not 1, while notes, faulty lines and positions go
    // back to 1.
    EXPECT_EQ(s.layout->subtotalRow(), 2);
    EXPECT_EQ(s.layout->positionRow(), 1);
    EXPECT_FALSE(s.layout->rowsBeyondSheet());
}

TEST(Layout, GaebNinetyBidGetsNoCalculationColumns)
{
    // Phase 84 with GAEB 90 gives a bid layout: column F has the heading "G-Preis" and colour
    // index 36, while G and H get no heading.
    Workbench s(SourceKind::Gaeb90, ConversionOptions{}, 84);
    s.layout->writeHeadings();
    EXPECT_EQ(s.positions().cells(7, 6).text(), "G-Preis");
    EXPECT_EQ(s.positions().cells(7, 7).text(), "");
    EXPECT_EQ(s.positions().cells(7, 8).text(), "");
    EXPECT_EQ(s.positions().effectiveStyle(7, 6).interiorColorIndex, 36);
    EXPECT_NE(s.positions().effectiveStyle(7, 7).interiorColorIndex, 36);
    // Headings in row 7 still leave the first position row at 8 when columns are missing.
    EXPECT_EQ(s.layout->positionRow(), 8);
    // GAEB 2000 and XML bids keep them: only GAEB 90 asks for the phase.
    for (SourceKind kind : {SourceKind::Gaeb2000, SourceKind::GaebXml}) {
        // The same phase keeps the calculation columns G and H for the other two kinds.
        Workbench o(kind, ConversionOptions{}, 84);
        o.layout->writeHeadings();
        EXPECT_EQ(o.positions().cells(7, 7).text(), "Basispreis");
        EXPECT_EQ(o.positions().cells(7, 8).text(), "Faktor");
    }
}

TEST(Layout, TotalFormulaFollowsRoundPrices)
{
    // roundPrices is on unless cleared. For row 12, the total is C*E rounded to 2 places, and the
    // unit price in E is G*H.
    ConversionOptions round, exact;
    exact.roundPrices = false;
    Workbench r(SourceKind::Gaeb90, round, 83), e(SourceKind::Gaeb90, exact, 83);
    EXPECT_EQ(r.layout->totalFormula(12), "=ROUND($C$12*$E$12,2)");
    EXPECT_EQ(e.layout->totalFormula(12), "=$C$12*$E$12");
    EXPECT_EQ(r.layout->unitPriceFormula(12), "=ROUND($G$12*$H$12,2)");
    EXPECT_EQ(e.layout->unitPriceFormula(12), "=$G$12*$H$12");
}

TEST(Layout, BidQuantityIsRoundedExceptForXml)
{
    // The bid quantity is the total divided by the unit price. For example, 500 / 40 gives 12.5,
    // rounded to 3 places for GAEB 90 and 2000 but left unrounded for XML.
    EXPECT_EQ(Workbench(SourceKind::Gaeb90, {}, 84).layout->bidQuantityFormula(9), "=ROUND($F$9/$E$9,3)");
    EXPECT_EQ(Workbench(SourceKind::Gaeb2000, {}, 84).layout->bidQuantityFormula(9), "=ROUND($F$9/$E$9,3)");
    EXPECT_EQ(Workbench(SourceKind::GaebXml, {}, 84).layout->bidQuantityFormula(9), "=$F$9/$E$9");
}

TEST(Layout, OrdinalNumberStaysText)
{
    Workbench s(SourceKind::Gaeb90, {}, 83);
    // Column A was formatted as text by the workbench, so these values stay text with their
    // leading zeros.
    s.positions().cells(8, 1).setValue("01.02.0030");
    s.positions().cells(9, 1).setValue("0010");
    EXPECT_EQ(s.positions().cellAt(8, 1)->kind, host::CellKind::Text);
    EXPECT_EQ(s.positions().cells(8, 1).text(), "01.02.0030");
    EXPECT_EQ(s.positions().cells(9, 1).text(), "0010");
}

TEST(Layout, KnownTenderPriceGoesIntoTheInputCell)
{
    ConversionOptions calc, plain;
    plain.useCalcColumns = false;
    Workbench c(SourceKind::Gaeb90, calc, 83), p(SourceKind::Gaeb90, plain, 83);
    c.layout->writeHeadings();
    p.layout->writeHeadings();
    TenderPositionCells priced;
    priced.knownUnitPrice = 12.5;
    // With calculation columns, the known price goes as a number into G (the base price) and E
    // gets the formula G*H.
    c.layout->completePosition(priced);
    priced.withTotal = false;
    // Without calculation columns, the price goes straight into E with colour index 34. withTotal
    // off leaves no cell at all in F.
    p.layout->completePosition(priced);
    ASSERT_NE(c.positions().cellAt(8, 7), nullptr);
    EXPECT_EQ(c.positions().cellAt(8, 7)->kind, host::CellKind::Number);
    EXPECT_EQ(c.positions().cellAt(8, 7)->number, 12.5);
    EXPECT_EQ(c.positions().cells(8, 5).formula(), "=ROUND($G$8*$H$8,2)");
    ASSERT_NE(p.positions().cellAt(8, 5), nullptr);
    EXPECT_EQ(p.positions().cellAt(8, 5)->number, 12.5);
    EXPECT_EQ(p.positions().effectiveStyle(8, 5).interiorColorIndex, 34);
    EXPECT_EQ(p.positions().cellAt(8, 6), nullptr);  // a kind without total
}

// ---- whole workbooks against reviewed dumps -------------------------------------------

struct WorkbookCase {
    // Name is both the golden file's base name and the test's name. The first row of flags sets
    // options, and the second selects what fillBill writes.
    const char* name;
    SourceKind kind;
    int phase;
    bool calcColumns, round, subtotals, notes, faultyLog;
    bool rules, faultyLine, noteLines, areas;
    std::string ozMask;
};

// Writes what a reader writes for a small bill: header block, headings, two areas with
// positions and text lines, notes, rules and faulty lines as the case asks.
void fillBill(Workbench& s, const WorkbookCase& c)
{
    WorkbookLayout& l = *s.layout;
    host::Worksheet& p = s.positions();
    // Header rows 1 to 5 are written before the headings. XML labels rows 2 and 3 differently from
    // the other kinds.
    l.writeHeaderRow(1, "Projektname:", "Kita Am Mühlbach");
    l.writeHeaderRow(2, c.kind == SourceKind::GaebXml ? "Projektbezeichnung:" : "LV-Bezeichnung:", "Neubau");
    l.writeHeaderRow(3, c.kind == SourceKind::GaebXml ? "LV-Bezeichnung:" : "LV-Datum:", "15.12.26");
    l.writeHeaderRow(4, "Auftraggeber:", "Gemeinde Lindenau");
    l.writeHeaderRow(5, "OZ-Maske:", c.ozMask);
    l.setOzMask(c.ozMask);
    l.writeHeadings();
    if (c.rules) l.appendRule("Es gelten die Zusätzlichen Vertragsbedingungen.");
    if (c.noteLines) l.appendNote("Vorbemerkungen: Arbeiten bei laufendem Betrieb.");

    // Phase 84 writes bid cells and any other phase writes tender cells.
    const bool bid = c.phase == 84;
    int first = 0;
    auto position = [&](const char* oz, double quantity, double unitPrice, bool withTotal) {
        // Returns the row the position began on. first keeps the first such row of the current
        // area, for the subtotal range.
        const int row = l.positionRow();
        if (first == 0) first = row;
        l.beginPosition(oz);
        p.cells(row, 2).setValue("*** Normalposition, Typ NNN");
        if (bid) {
            p.cells(row, 4).setValue("m2");
            BidPositionCells cells;
            cells.unitPrice = unitPrice;
            // Example bid totals: 12.5 × 40 gives 500, and 3 × 19.99 gives 59.97.
            cells.total = common::roundHalfAwayFromZero(quantity * unitPrice, 2);
            l.completePosition(cells);
        } else {
            TenderPositionCells cells;
            cells.quantity = quantity;
            cells.unit = "m2";
            cells.withTotal = withTotal;
            l.completePosition(cells);
        }
        l.appendTextRow("Kurztext der Position");
        return row;
    };
    const char* areaNames[] = {"LV-Gruppe 01 - Rohbau", "LV-Gruppe 02 - Ausbau"};
    // There is one area unless the case asks for two, and a subtotal is written only in that case.
    // It runs from the first position's row to the second's; the last text row is not included.
    for (int area = 0; area < (c.areas ? 2 : 1); ++area) {
        l.appendTextRow(areaNames[area]);
        first = 0;
        position(area == 0 ? "01.0010" : "02.0010", 12.5, 40, true);
        // The second position of the second area is written without a total.
        int last = position(area == 0 ? "01.0020" : "02.0020", 3, 19.99, area == 0);
        if (c.areas) l.writeSubtotal(areaNames[area], first, last);
    }
    if (c.faultyLine) l.appendFaultyLine("05 a line of a record type this program does not read 000017");
}

class WorkbookGolden : public ::testing::TestWithParam<WorkbookCase> {};

TEST_P(WorkbookGolden, MatchesTheReviewedDump)
{
    const WorkbookCase& c = GetParam();
    ConversionOptions options;
    options.useCalcColumns = c.calcColumns;
    options.roundPrices = c.round;
    options.createSubtotals = c.subtotals;
    options.exportNotes = c.notes;
    options.logFaultyLines = c.faultyLog;
    Workbench s(c.kind, options, c.phase, c.rules);
    fillBill(s, c);
    // Finishing runs on the filled layout before the dump, so the golden file shows the finished
    // workbook.
    Finishing finishing(*s.layout);
    finishing.run();

    // Line breaks of the messages are written out, so the dump stays one line per item.
    auto visible = [](const std::string& text) {
        // Carriage returns and line feeds become the two characters \r and \n.
        std::string out;
        for (char ch : text)
            out += ch == '\r' ? std::string("\\r") : ch == '\n' ? std::string("\\n") : std::string(1, ch);
        return out;
    };
    // Column A of the other sheets is fitted to its texts; how wide that comes out is
    // the host's measure, not the finishing's, so the dump says only that it was fitted.
    auto fittedWidthsMarked = [](const std::string& text) {
        // Tracks the current "sheet " line. On sheets other than Positionsteil, the width after "
        // columns A:A width " is replaced by "(fitted)", and anything after the next space is
        // kept.
        std::istringstream lines(text);
        std::string line, out, sheet;
        const std::string fitted = "  columns A:A width ";
        while (std::getline(lines, line)) {
            if (line.rfind("sheet ", 0) == 0) sheet = line;
            if (sheet.find("\"Positionsteil\"") == std::string::npos && line.rfind(fitted, 0) == 0) {
                const std::size_t end = line.find(' ', fitted.size());
                line = fitted + "(fitted)" + (end == std::string::npos ? "" : line.substr(end));
            }
            out += line + "\n";
        }
        return out;
    };
    std::string dump = fittedWidthsMarked(host::dumpWorkbook(s.book()));
    // UI messages follow the workbook dump in the order they were raised, then the closing message
    // for an output named bill.xlsx.
    for (const auto& m : s.ui.messages) dump += "message: " + visible(m.text) + "\n";
    dump += "closing: " + visible(finishing.closingMessage("bill.xlsx")) + "\n";

    // Each case is compared with its own file, converter/<name>.txt, in the golden folder.
    const auto golden = testsupport::goldenDir() / "converter" / (std::string(c.name) + ".txt");
    EXPECT_TRUE(testsupport::matchesGolden(dump, golden));
}

// The last lambda gives each instance the case's name, so test names match the golden file names.
INSTANTIATE_TEST_SUITE_P(
    Variants, WorkbookGolden,
    ::testing::Values(
        // name, kind, phase, calc, round, subtotals, notes, faultyLog, rules, faultyLine, noteLines, areas, mask
        WorkbookCase{"gaeb90_tender_all_sheets", SourceKind::Gaeb90, 83, true, true, true, true, true, true, true, true,
                     true, "11PPPP000"},
        WorkbookCase{"gaeb90_tender_plain_unrounded", SourceKind::Gaeb90, 81, false, false, false, false, false, false,
                     false, false, true, "11PPPP000"},
        WorkbookCase{"gaeb90_tender_empty_sheets_removed", SourceKind::Gaeb90, 83, true, true, true, true, true, false,
                     false, false, false, "11PPPP000"},
        WorkbookCase{"gaeb90_bid", SourceKind::Gaeb90, 84, true, true, true, false, true, false, false, false, true,
                     "11PPPP000"},
        WorkbookCase{"gaeb2000_tender", SourceKind::Gaeb2000, 83, true, true, true, true, false, false, false, true,
                     true, "241"},
        WorkbookCase{"gaeb2000_bid_empty_notes", SourceKind::Gaeb2000, 84, false, true, true, true, false, false, false,
                     false, true, "241"},
        WorkbookCase{"gaebxml_tender_short_mask", SourceKind::GaebXml, 83, false, true, true, true, false, false, false,
                     true, true, "241"},
        WorkbookCase{"gaebxml_bid_long_mask", SourceKind::GaebXml, 84, true, false, false, true, false, false, false,
                     false, true, "2222241"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
