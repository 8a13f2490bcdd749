// The workbook model behaves as the programs expect of a spreadsheet program.
#include "common/errors.hpp"
#include "common/host/model/workbook.hpp"

#include <gtest/gtest.h>

using namespace host;

namespace {
std::vector<std::string> tabNames(const Workbook& book)
{
    std::vector<std::string> names;
    for (int i = 1; i <= book.sheetCount(); ++i) names.push_back(book.sheet(i).name());
    return names;
}
}  // namespace

TEST(WorkbookModel, SheetsAddInsertBeforeActiveSoSheetOneIsLeftmost)
{
    Application app;
    Workbook& book = app.addWorkbook();
    ASSERT_EQ(book.sheetCount(), 1);
    book.sheet(1).setName("Positionsteil");
    for (const char* name : {"Teilsummen", "Hinweistext", "Fehlerhafte Zeilen", "Regelungen"}) {
        // addSheet inserts before the active sheet. Each round then selects the new sheet, which
        // is sheet 1, so every later add lands leftmost and the names end up in reverse order of
        // creation.
        book.addSheet();
        book.sheet(1).setName(name);
        book.sheet(name).select();
        EXPECT_EQ(&book.activeSheet(), &book.sheet(1));
    }
    EXPECT_EQ(tabNames(book), (std::vector<std::string>{"Regelungen", "Fehlerhafte Zeilen", "Hinweistext", "Teilsummen",
                                                        "Positionsteil"}));
    // Removing a middle sheet closes the gap, and the others keep their order.
    book.sheet("Hinweistext").remove();
    EXPECT_EQ(tabNames(book),
              (std::vector<std::string>{"Regelungen", "Fehlerhafte Zeilen", "Teilsummen", "Positionsteil"}));
    // Looking up a removed sheet by name is an error, not an empty result.
    EXPECT_THROW(book.sheet("Hinweistext"), common::EHostError);
}

TEST(WorkbookModel, AddingBeforeANonFirstActiveSheetInsertsThere)
{
    Application app;
    Workbook& book = app.addWorkbook();
    book.sheet(1).setName("A");
    book.addSheet().setName("B");  // B A, B active
    // Selecting A, which is second, makes the next add go between B and A rather than to the left
    // edge.
    book.sheet("A").select();
    book.addSheet().setName("C");  // B C A
    EXPECT_EQ(tabNames(book), (std::vector<std::string>{"B", "C", "A"}));
    // The sheet just added becomes the active one.
    EXPECT_EQ(book.activeSheet().name(), "C");
}

TEST(WorkbookModel, SheetNamesAreCheckedAndTheLastSheetStays)
{
    Application app;
    Workbook& book = app.addWorkbook();
    // A slash is refused in a sheet name.
    EXPECT_THROW(book.sheet(1).setName("a/b"), common::EHostError);
    // A name of 32 characters is refused.
    EXPECT_THROW(book.sheet(1).setName(std::string(32, 'x')), common::EHostError);
    book.addSheet().setName("X");
    // Names clash whatever their case, so "x" is refused while "X" exists.
    EXPECT_THROW(book.sheet(2).setName("x"), common::EHostError);
    book.sheet("X").remove();
    // The only remaining sheet cannot be removed.
    EXPECT_THROW(book.sheet(1).remove(), common::EHostError);
}

TEST(WorkbookModel, ColumnFormatsCombineWithCellFormats)
{
    Application app;
    Worksheet& sheet = app.addWorkbook().sheet(1);
    sheet.cells(3, 5).setBold(true);
    sheet.cells(3, 5).setNumberFormat("0,0");
    // A whole column's format replaces the cell's earlier "0,0". The bold stays, since the column
    // sets no font weight.
    sheet.range("E:H").setNumberFormat("#.###.##0,00");  // overrides the cell's own format
    sheet.range("E:H").setHorizontalAlignment(xl::HAlignRight);
    sheet.cells(9, 6).setInteriorColorIndex(34);

    // effectiveStyle merges the cell's own settings with its column's. A format set in the
    // locale's separators reads back with a point decimal and comma grouping, so "#.###.##0,00"
    // becomes "#,###,##0.00".
    CellStyle existing = sheet.effectiveStyle(3, 5);
    EXPECT_EQ(existing.numberFormat, "#,###,##0.00");
    EXPECT_EQ(existing.bold, true);
    EXPECT_EQ(existing.horizontalAlignment, xl::HAlignRight);

    // F9 was first touched after the column format was set, and it shows that format next to its
    // own fill.
    CellStyle later = sheet.effectiveStyle(9, 6);
    EXPECT_EQ(later.numberFormat, "#,###,##0.00");
    EXPECT_EQ(later.interiorColorIndex, 34);
    // Column D lies outside E:H and has no format, so the optional stays empty.
    EXPECT_FALSE(sheet.effectiveStyle(9, 4).numberFormat.has_value());
}

TEST(WorkbookModel, TextFormatKeepsOrdinalNumbersAsText)
{
    Application app;
    Worksheet& sheet = app.addWorkbook().sheet(1);
    // "@" makes A:B text columns, where typed values stay text even when they would parse as
    // numbers.
    sheet.range("A:B").setNumberFormat("@");
    sheet.cells(8, 1).setValue("01.02.0030");
    sheet.cells(8, 2).setValue("12,5");
    sheet.cells(8, 3).setValue("12,5");
    EXPECT_EQ(sheet.cellAt(8, 1)->kind, CellKind::Text);
    EXPECT_EQ(sheet.cells(8, 1).text(), "01.02.0030");
    EXPECT_EQ(sheet.cellAt(8, 2)->kind, CellKind::Text);
    // Column C has no text format, so "12,5" is parsed with the locale's comma decimal and becomes
    // 12.5.
    EXPECT_EQ(sheet.cellAt(8, 3)->kind, CellKind::Number);
    EXPECT_DOUBLE_EQ(sheet.cellAt(8, 3)->number, 12.5);
}

TEST(WorkbookModel, ValuesReadBackAsTheCellShowsThem)
{
    Application app;
    Worksheet& sheet = app.addWorkbook().sheet(1);
    sheet.range("E:E").setNumberFormat(app.locale().priceFormat());
    sheet.range("C:C").setNumberFormat(app.locale().quantityFormat());
    // Under the price format 1234567.125 rounds to two places and groups thousands with points,
    // giving "1.234.567,13".
    sheet.cells(2, 5).setValue(1234567.125);
    // Under the quantity format 12 shows three decimals, "12,000".
    sheet.cells(2, 3).setValue(12);
    // 0.1 + 0.2 is not exactly 0.3 in binary, and column D has no format, yet the shown text is
    // "0,3".
    sheet.cells(2, 4).setValue(0.1 + 0.2);
    EXPECT_EQ(sheet.cells(2, 5).text(), "1.234.567,13");
    EXPECT_EQ(sheet.cells(2, 3).text(), "12,000");
    EXPECT_EQ(sheet.cells(2, 4).text(), "0,3");
}

TEST(WorkbookModel, UsedRangeCountsValuesAndFormatting)
{
    Application app;
    Worksheet& sheet = app.addWorkbook().sheet(1);
    sheet.cells(2, 2).setValue("x");
    sheet.cells(7, 3).setInteriorColorIndex(36);
    // The used range spans B2, which has a value, and C7, which has only a fill: rows 2 to 7 give
    // rowCount 6, and columns B to C.
    Range used = sheet.usedRange();
    EXPECT_EQ(used.firstRow(), 2);
    EXPECT_EQ(used.rowCount(), 6);
    EXPECT_EQ(used.firstColumn(), 2);
    EXPECT_EQ(used.lastColumn(), 3);
}

TEST(WorkbookModel, BorderAroundBoxesTheOutlineAndRowsGroup)
{
    Application app;
    Worksheet& sheet = app.addWorkbook().sheet(1);
    // borderAround draws only the outline. Each of the two cells gets top and bottom, plus the
    // side facing outward.
    sheet.range("A1:B1").borderAround();
    EXPECT_EQ(sheet.effectiveStyle(1, 1).borders, BorderLeft | BorderTop | BorderBottom);
    EXPECT_EQ(sheet.effectiveStyle(1, 2).borders, BorderRight | BorderTop | BorderBottom);
    sheet.rows("10:14").group();
    // Grouping 11:12 inside 10:14 nests it and raises those rows to level 2, while row 9 outside
    // stays at 0.
    sheet.rows("11:12").group();
    EXPECT_EQ(sheet.rowOutlineLevel(9), 0);
    EXPECT_EQ(sheet.rowOutlineLevel(10), 1);
    EXPECT_EQ(sheet.rowOutlineLevel(11), 2);
    // An address with the digits before the letters is refused.
    EXPECT_THROW(sheet.range("1A"), common::EHostError);
}

TEST(WorkbookModel, RenamingASheetRecomputesFormulasThatNameIt)
{
    Application app;
    Workbook& book = app.addWorkbook();
    book.sheet(1).setName("Positionsteil");
    book.sheet(1).cells(8, 6).setValue(10.0);
    Worksheet& sums = book.addSheet();
    sums.setName("Teilsummen");
    // The sum's 10 comes from F8, the only filled cell of F8:F9.
    sums.cells(2, 2).setFormula("=SUM(Positionsteil!$F$8:$F$9)");
    EXPECT_EQ(sums.cells(2, 2).text(), "10");
    // After the rename the formula still names the old sheet, so its shown value becomes empty.
    book.sheet("Positionsteil").setName("Anders");
    EXPECT_EQ(sums.cells(2, 2).text(), "");  // the formula names no sheet any more
}

// A value for whole columns or rows fills the cells the sheet holds, and never grows the
// sheet to its last row or column (that took hundreds of megabytes for one call).
TEST(WorkbookModel, ValuesForWholeColumnsAndRowsStayInTheUsedCells)
{
    // Each case pairs a whole-row or whole-column address with one way of writing to it. The
    // lambdas capture nothing, so they convert to plain function pointers.
    struct Case {
        const char* address;
        void (*write)(Range);
    };
    const Case cases[] = {
        {"C:C", [](Range r) { r.setValue(2.5); }},      {"C:C", [](Range r) { r.setValue("x"); }},
        {"C:D", [](Range r) { r.setFormula("=1+1"); }}, {"2:3", [](Range r) { r.setValue(2.5); }},
        {"2:3", [](Range r) { r.setFormula("=1+1"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        Application app;
        Worksheet& sheet = app.addWorkbook().sheet(1);
        // E10 fixes the sheet's extent at row 10, column 5 before the write.
        sheet.cells(10, 5).setValue("last");
        c.write(sheet.range(c.address));
        EXPECT_EQ(sheet.lastRow(), 10);
        EXPECT_EQ(sheet.lastColumn(), 5);
        // C3 lies in every case's range (C:C, C:D and 2:3), so the write must have reached it.
        EXPECT_FALSE(sheet.cells(3, 3).text().empty());
    }
}
