// The text form of a workbook: stable, exact, and showing everything a conversion sets.
#include "common/host/model/dump.hpp"
#include "common/host/model/workbook.hpp"
#include "support/test_support.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

using namespace host;

namespace {

/// Everything the dump shows, on two sheets.
struct DumpedBill {
    Application app{common::LocaleSettings::german()};
    Workbook& book = app.addWorkbook();
    // Members initialize in declaration order, so app exists before book is added and book before
    // its first sheet is bound here; reordering these members would use an unconstructed
    // application.
    Worksheet& positions = book.sheet(1);

    // Fills two sheets so that every kind of setting the dump prints (text escapes, formats,
    // widths, outline groups, view and page setup) appears at least once.
    DumpedBill()
    {
        positions.setName("Positionsteil");
        Worksheet& notes = book.addSheet();
        notes.setName("Hinweistext");
        notes.cells(1, 1).setValue("Zeile mit \"Anführung\", Tab\tund \\ Rückstrich");
        // A byte that is not valid UTF-8 and a control character, which the dump must render
        // without breaking its line structure.
        notes.cells(2, 1).setValue(std::string("ungültig: \xFF, Steuerzeichen \x01"));
        // The notes sheet splits without freezing; the positions sheet below freezes its split, so
        // the dump shows both cases.
        notes.view().splitRow = 2;
        notes.view().splitColumn = 1;  // a split that is not frozen

        positions.select();
        positions.range("A:B").setNumberFormat("@");
        positions.range("A:A").setBold(true);
        positions.range("C:C").setNumberFormat(app.locale().quantityFormat());
        positions.range("E:H").setNumberFormat(app.locale().priceFormat());
        positions.range("E:H").setHorizontalAlignment(xl::HAlignRight);
        positions.columns("E:H").setColumnWidth(10);
        // Set after the E:H range, so column F ends with width 12 while E, G and H keep 10.
        positions.columns("F:F").setColumnWidth(12);
        positions.columns("D:D").setColumnWidth(8);
        positions.cells(7, 1).setValue("Ordnungszahl");
        positions.cells(7, 7).setInteriorColorIndex(xl::ColorIndexLightYellow);
        positions.cells(7, 7).borderAround(1, 1, 1);
        positions.cells(7, 8).setHorizontalAlignment(xl::HAlignCenter);
        // Column A carries the text format "@", so this stays the text "01.0010" rather than a
        // number.
        positions.cells(8, 1).setValue("01.0010");
        positions.cells(8, 2).setValue("*** Normalposition, Typ NNN");
        positions.cells(8, 2).setFontColor(xl::ColorRed);
        positions.cells(8, 3).setValue(12.5);
        positions.cells(8, 5).setValue(0.1);
        // Computes to ROUND(12.5*0.1,2) = 1.25, the value the formula test below looks for.
        positions.cells(8, 6).setFormula("=ROUND($C$8*$E$8,2)");
        // E9 is empty, so the division by zero yields #DIV/0!.
        positions.cells(9, 3).setFormula("=ROUND($F$9/$E$9,3)");
        positions.cells(9, 6).setValue(-1234.5);
        // A formula the host does not compute, shown with "?" instead of a value.
        positions.cells(10, 6).setFormula("=NOW()");
        positions.range("9:12").group();
        // Nested inside 9:12, so rows 10 and 11 sit one outline level deeper than rows 9 and 12.
        positions.range("10:11").group();
        positions.range("14:14").group();
        positions.cells(8, 3).select();
        positions.view().zoom = 85;
        positions.view().splitRow = 7;
        positions.view().splitColumn = 2;
        positions.view().freezePanes = true;
        PageSetup& page = positions.pageSetup();
        page.zoom = 70;
        page.orientation = xl::Landscape;
        page.printTitleRows = "$7:$7";
        page.printArea = "$A:$F";
        page.centerHorizontally = true;
        page.leftMargin = page.rightMargin = page.topMargin = page.bottomMargin =
            Application::inchesToPoints(0.393700787401575);
        page.headerMargin = page.footerMargin = 0.0;
    }
};

}  // namespace

TEST(Dump, MatchesTheReviewedGoldenFile)
{
    DumpedBill bill;
    std::string dump = dumpWorkbook(bill.book);
    auto golden = testsupport::goldenDir() / "host" / "dumped_bill.txt";
    EXPECT_TRUE(testsupport::matchesGolden(dump, golden));
}

TEST(Dump, IsTheSameEveryTime)
{
    DumpedBill bill;
    // The same book dumped twice, and a second book built the same way, must give identical text.
    std::string first = dumpWorkbook(bill.book);
    EXPECT_EQ(dumpWorkbook(bill.book), first);
    DumpedBill again;
    EXPECT_EQ(dumpWorkbook(again.book), first);
}

TEST(Dump, NumbersAreLocaleFreeShortestAndExact)
{
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {25, "25"},
        {12.5, "12.5"},
        {0.1, "0.1"},
        {-1234.5, "-1234.5"},
        {1618.93, "1618.93"},
        {1.0 / 3.0, "0.3333333333333333"},
        {0.1 + 0.2, "0.30000000000000004"},  // not the same double as 0.3: shown so
        {1e20, "1e+20"},
        {123456789012, "123456789012"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {-std::numeric_limits<double>::infinity(), "-Inf"},
    };
    // Only finite values are parsed back, since NaN never compares equal and the infinities print
    // as words.
    for (const Case& c : cases) {
        EXPECT_EQ(dumpNumber(c.value), c.text) << c.text;
        if (std::isfinite(c.value)) {
            // The text must parse back to the very same double, so no digits may be lost, as with
            // 0.30000000000000004.
            EXPECT_EQ(std::strtod(dumpNumber(c.value).c_str(), nullptr), c.value) << c.text;
        }
    }
}

TEST(Dump, AFormulaShowsItsValueAnErrorOrThatTheHostLeavesIt)
{
    DumpedBill bill;
    std::string dump = dumpSheet(bill.positions);
    // Each formula cell shows its formula, an arrow, then a number, an error text, or "?".
    EXPECT_NE(dump.find("  F8  =ROUND($C$8*$E$8,2) -> 1.25 {"), std::string::npos) << dump;
    EXPECT_NE(dump.find("  C9  =ROUND($F$9/$E$9,3) -> #DIV/0! {"), std::string::npos) << dump;
    EXPECT_NE(dump.find("  F10  =NOW() -> ? {"), std::string::npos) << dump;
}

TEST(Dump, ColumnWidthsReadAsTheSpreadsheetKeepsThem)
{
    struct Case {
        double width;
        const char* shown;
    };
    // A width does not always read back as given: 49.4 shows as 49.43, while 8.43, 0.5 and the
    // whole numbers stay as set.
    const Case cases[] = {{20, "20"}, {8.43, "8.43"}, {49.4, "49.43"}, {0.5, "0.5"}, {255, "255"}};
    for (const Case& c : cases) {
        // A fresh application per case keeps widths from earlier cases out of the dump.
        Application app;
        Worksheet& sheet = app.addWorkbook().sheet(1);
        sheet.columns("B:B").setColumnWidth(c.width);
        std::string dump = dumpSheet(sheet);
        EXPECT_NE(dump.find(std::string("  columns B:B width ") + c.shown + "\n"), std::string::npos) << dump;
    }
}
