// The formula engine computes the formulas the programs write, as a spreadsheet would,
// and gives no value wherever it could compute differently.
#include "common/host/formulas/formula.hpp"
#include "common/host/formulas/formula_parser.hpp"
#include "common/host/model/workbook.hpp"
#include "common/locale_settings.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace host;

namespace {

// What a formula should yield: a number, an error value, or no value at all.
struct Expected {
    FormulaValue::Kind kind;
    double number = 0;
    std::string error;
};
Expected number(double n) { return {FormulaValue::Kind::Number, n, {}}; }
Expected error(std::string text) { return {FormulaValue::Kind::Error, 0, std::move(text)}; }
Expected noValue() { return {FormulaValue::Kind::None, 0, {}}; }

struct FormulaCase {
    const char* formula;
    Expected expected;
};

void PrintTo(const FormulaCase& c, std::ostream* os) { *os << c.formula; }

::testing::AssertionResult yields(const FormulaValue& actual, const Expected& expected)
{
    auto show = [](const FormulaValue& v) {
        switch (v.kind) {
        case FormulaValue::Kind::Number: return "number " + std::to_string(v.number);
        case FormulaValue::Kind::Error: return "error " + v.error;
        case FormulaValue::Kind::None: return std::string("no value");
        }
        return std::string();
    };
    bool same = actual.kind == expected.kind;
    if (same && expected.kind == FormulaValue::Kind::Number)
        same = std::fabs(actual.number - expected.number) <= 1e-12 * std::max(1.0, std::fabs(expected.number));
    if (same && expected.kind == FormulaValue::Kind::Error) same = actual.error == expected.error;
    if (same) return ::testing::AssertionSuccess();
    FormulaValue want{expected.kind, expected.number, expected.error};
    return ::testing::AssertionFailure() << "got " << show(actual) << ", expected " << show(want);
}

// A German host with a positions sheet and a sheet whose name needs quotes:
//   Positionsteil      A1 2, A2 3, A3 empty, A4 "abc", A5 "1.234,5" as text,
//                      B2 1.5, B3 2.25, B4 3, C1 "=A1*A2"
//   Fehlerhafte Zeilen A1 7, A2 "8" typed into a number cell (a number)
class FormulaEngine : public ::testing::Test {
protected:
    FormulaEngine() : book(app.addWorkbook())
    {
        book.sheet(1).setName("Positionsteil");
        positions().cells(1, 1).setValue(2);
        positions().cells(2, 1).setValue(3);
        positions().cells(4, 1).setValue("abc");
        positions().cells(5, 1).setNumberFormat("@");
        positions().cells(5, 1).setValue("1.234,5");
        positions().cells(2, 2).setValue(1.5);
        positions().cells(3, 2).setValue(2.25);
        positions().cells(4, 2).setValue(3);
        positions().cells(1, 3).setFormula("=A1*A2");
        book.addSheet().setName("Fehlerhafte Zeilen");
        faulty().cells(1, 1).setValue(7);
        faulty().cells(2, 1).setValue("8");
    }

    Worksheet& positions() { return book.sheet("Positionsteil"); }
    Worksheet& faulty() { return book.sheet("Fehlerhafte Zeilen"); }

    Application app;
    Workbook& book;
};

class FormulaCases : public FormulaEngine, public ::testing::WithParamInterface<FormulaCase> {};

TEST_P(FormulaCases, ComputeAsASpreadsheetDoes)
{
    const FormulaCase& c = GetParam();
    EXPECT_TRUE(yields(evaluateFormula(c.formula, positions()), c.expected)) << c.formula;
    // Whatever has a value has a computed shape.
    if (c.expected.kind != FormulaValue::Kind::None) {
        EXPECT_TRUE(isComputedFormula(c.formula)) << c.formula;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Arithmetic, FormulaCases,
    ::testing::Values(FormulaCase{"=1+2*3", number(7)}, FormulaCase{"=(1+2)*3", number(9)},
                      FormulaCase{"=1-2-3", number(-4)}, FormulaCase{"=8/2/2", number(2)},
                      FormulaCase{"=-2*3", number(-6)}, FormulaCase{"=2*-3", number(-6)},
                      FormulaCase{"=--4", number(4)}, FormulaCase{"=-(1+2)", number(-3)}, FormulaCase{"=+5", number(5)},
                      FormulaCase{"= 1 +  2 * ( 3 - 1 ) ", number(5)}, FormulaCase{"=.5+1.", number(1.5)},
                      FormulaCase{"=1.5E2", number(150)}, FormulaCase{"=2.5e-1", number(0.25)},
                      FormulaCase{"1+1", number(2)}, FormulaCase{"=0*-1", number(0)},
                      // Sums that cancel out up to the last bits show as 0, as in the spreadsheet programs.
                      FormulaCase{"=0.1+0.2-0.3", number(0)}, FormulaCase{"=-0.1-0.2+0.3", number(0)},
                      FormulaCase{"=1-0.9-0.1", number(0)},
                      FormulaCase{"=1000000.1-1000000", number(0.0999999999767169)},
                      FormulaCase{"=100.1-100", number(0.0999999999999943)}));

INSTANTIATE_TEST_SUITE_P(
    References, FormulaCases,
    ::testing::Values(FormulaCase{"=$A$1*$A$2", number(6)}, FormulaCase{"=A$1+$A2", number(5)},
                      FormulaCase{"=a1+a2", number(5)}, FormulaCase{"=A1/A2*A2", number(2)},
                      FormulaCase{"=A3+1", number(1)},                                // empty counts as 0
                      FormulaCase{"=A3", number(0)}, FormulaCase{"=Z99", number(0)},  // beyond everything written
                      FormulaCase{"=A5*2", number(2469)},  // text in the host's number format
                      FormulaCase{"=-A5", number(-1234.5)},
                      FormulaCase{"=A4*2", error("#VALUE!")},                                  // text that is no number
                      FormulaCase{"=-A4", error("#VALUE!")}, FormulaCase{"=C1+1", number(7)},  // a formula precedent
                      FormulaCase{"=(A1)", number(2)}, FormulaCase{"='Fehlerhafte Zeilen'!A1*2", number(14)},
                      FormulaCase{"='fehlerhafte zeilen'!$A$2", number(8)}, FormulaCase{"=Positionsteil!A2", number(3)},
                      FormulaCase{"=XFD1048576", number(0)}));

INSTANTIATE_TEST_SUITE_P(
    ErrorValues, FormulaCases,
    ::testing::Values(FormulaCase{"=1/0", error("#DIV/0!")}, FormulaCase{"=A1/A3", error("#DIV/0!")},
                      FormulaCase{"=A1/(A2-3)", error("#DIV/0!")}, FormulaCase{"=1/0+A1/A3", error("#DIV/0!")},
                      FormulaCase{"=A4*A4", error("#VALUE!")}, FormulaCase{"=SUM(1/0,A1/A3,B2:B4)", error("#DIV/0!")},
                      FormulaCase{"=ROUND(1/0,2)", error("#DIV/0!")}, FormulaCase{"=ROUND(A4,2)", error("#VALUE!")},
                      FormulaCase{"=ROUND(2,A4)", error("#VALUE!")}, FormulaCase{"=SUM(B2:B4,1/0)", error("#DIV/0!")},
                      FormulaCase{"=-(1/0)", error("#DIV/0!")}));

INSTANTIATE_TEST_SUITE_P(
    Round, FormulaCases,
    ::testing::Values(FormulaCase{"=ROUND(2.675,2)", number(2.68)}, FormulaCase{"=ROUND(-2.5,0)", number(-3)},
                      FormulaCase{"=ROUND(2.5,0)", number(3)}, FormulaCase{"=ROUND(1.005,2)", number(1.01)},
                      FormulaCase{"=ROUND(-1.005,2)", number(-1.01)}, FormulaCase{"=ROUND(1234.5,-2)", number(1200)},
                      FormulaCase{"=ROUND(-1250,-2)", number(-1300)},
                      FormulaCase{"=ROUND(2.5,0.9)", number(3)},  // digits are cut to a whole number
                      FormulaCase{"=ROUND(2.45,1.9)", number(2.5)}, FormulaCase{"=round(A5/7,3)", number(176.357)},
                      FormulaCase{"=ROUND(12.5*0.1,1)", number(1.3)}, FormulaCase{"=ROUND(5,-400)", noValue()}));

INSTANTIATE_TEST_SUITE_P(
    Sum, FormulaCases,
    ::testing::Values(FormulaCase{"=SUM(B2:B4)", number(6.75)}, FormulaCase{"=SUM($B$4:$B$2)", number(6.75)},
                      FormulaCase{"=ROUND(SUM($B$2:$B$4),2)", number(6.75)},
                      FormulaCase{"=SUM(A1:A5)", number(5)},  // text in ranges is left out, even numeric text
                      FormulaCase{"=SUM(A4)", number(0)}, FormulaCase{"=SUM(A5,1)", number(1)},
                      FormulaCase{"=SUM(A1,A2,10)", number(15)}, FormulaCase{"=SUM(A1:B4)", number(11.75)},
                      FormulaCase{"=SUM(A1:A2,B2:B4)", number(11.75)}, FormulaCase{"=SUM(A1:A2)*2", number(10)},
                      FormulaCase{"=SUM((B2:B4))", number(6.75)}, FormulaCase{"=SUM(C1:C1)", number(6)},
                      FormulaCase{"=SUM(A1*A2,-1)", number(5)}, FormulaCase{"=SUM(D1:Z1000)", number(0)},
                      FormulaCase{"=SUM('Fehlerhafte Zeilen'!A1:A9)", number(15)},
                      FormulaCase{"=SUM(Positionsteil!$B$2:$B$4)", number(6.75)},
                      FormulaCase{"=sum(b2:b4)", number(6.75)}));

INSTANTIATE_TEST_SUITE_P(
    NotComputed, FormulaCases,
    ::testing::Values(FormulaCase{"=VLOOKUP(A1,B2:B4,1)", noValue()}, FormulaCase{"=AVERAGE(B2:B4)", noValue()},
                      FormulaCase{"=IF(A1>1,1,2)", noValue()},
                      FormulaCase{"=1/0+MAX(1,2)", noValue()},  // no error shown for an unknown formula
                      // Where two kinds of error meet, spreadsheet programs differ in the one they show.
                      FormulaCase{"=A4+1/0", noValue()}, FormulaCase{"=1/0*A4", noValue()},
                      FormulaCase{"=ROUND(A4,1/0)", noValue()}, FormulaCase{"=SUM(A4*1,B2:B4,1/0)", noValue()},
                      FormulaCase{"=SUM()", noValue()}, FormulaCase{"=SUM(A1,)", noValue()},
                      FormulaCase{"=SUM (A1)", noValue()}, FormulaCase{"=ROUND(1)", noValue()},
                      FormulaCase{"=ROUND(1,2,3)", noValue()}, FormulaCase{"=ROUND(B2:B4,1)", noValue()},
                      FormulaCase{"=A1:A2", noValue()}, FormulaCase{"=A1:A2*2", noValue()},
                      FormulaCase{"=A1 A2", noValue()}, FormulaCase{"=A4", noValue()},  // shows the text, no number
                      FormulaCase{"=+A5", noValue()}, FormulaCase{"=Missing!A1", noValue()},
                      FormulaCase{"='Nicht da'!A1", noValue()}, FormulaCase{"=SUM(Missing!A1:A3)", noValue()},
                      FormulaCase{"=Fehlerhafte Zeilen!A1", noValue()},
                      FormulaCase{"='Fehlerhafte Zeilen!A1", noValue()}, FormulaCase{"=2^3", noValue()},
                      FormulaCase{"=50%", noValue()}, FormulaCase{"=A1&A2", noValue()},
                      FormulaCase{"=A1=A2", noValue()}, FormulaCase{"=\"12\"*2", noValue()},
                      FormulaCase{"=TRUE", noValue()}, FormulaCase{"=1+", noValue()}, FormulaCase{"=(1+2", noValue()},
                      FormulaCase{"=1+2)", noValue()}, FormulaCase{"=", noValue()}, FormulaCase{"=.", noValue()},
                      FormulaCase{"=1e", noValue()}, FormulaCase{"=1e400", noValue()},       // overflow is no number
                      FormulaCase{"=1e308*10", noValue()}, FormulaCase{"=XFE1", noValue()},  // beyond the last column
                      FormulaCase{"=A0", noValue()}, FormulaCase{"=A1048577", noValue()},
                      FormulaCase{"=A1B2", noValue()}, FormulaCase{"=A1.5", noValue()}, FormulaCase{"=$$A1", noValue()},
                      FormulaCase{"=1:3", noValue()}, FormulaCase{"=A:A", noValue()}));

TEST(FormulaShape, TellsTheFormulasTheEngineComputes)
{
    for (const char* f :
         {"=ROUND($C$12*$E$12,2)", "=$C$12*$E$12", "=$F$9/$E$9", "=ROUND($F$9/$E$9,3)",
          "=SUM(Positionsteil!$F$9:$F$20)", "=ROUND(SUM($B$2:$B$4),2)", "='Any sheet'!A1", "=1/0", "=A1"})
        EXPECT_TRUE(isComputedFormula(f)) << f;
    for (const char* f : {"=VLOOKUP(A1,B:C,2)", "=SUM()", "=A1:A3", "=2^3", "=(1", "=A1 B1", "text", ""})
        EXPECT_FALSE(isComputedFormula(f)) << f;
}

// Values follow their precedents whatever the order of writing.
TEST_F(FormulaEngine, FormulaWrittenBeforeItsOperandsFollowsThem)
{
    Worksheet& sheet = positions();
    // A position row as the converter writes it: totals before the prices they use.
    sheet.cells(8, 6).setFormula("=ROUND($C$8*$E$8,2)");
    sheet.cells(8, 5).setFormula("=ROUND($G$8*$H$8,2)");
    EXPECT_TRUE(yields(sheet.formulaValue(8, 6), number(0)));
    sheet.cells(8, 3).setValue(12.5);
    sheet.cells(8, 7).setValue("10,333");
    sheet.cells(8, 8).setValue(1);
    EXPECT_TRUE(yields(sheet.formulaValue(8, 5), number(10.33)));
    EXPECT_TRUE(yields(sheet.formulaValue(8, 6), number(129.13)));  // 12.5 * 10.33 = 129.125

    sheet.cells(8, 8).setValue(2);  // a changed operand is read again: 12.5 * 20.67
    EXPECT_TRUE(yields(sheet.formulaValue(8, 6), number(258.38)));
    sheet.cells(8, 3).setValue("");
    EXPECT_TRUE(yields(sheet.formulaValue(8, 6), number(0)));
    sheet.cells(8, 3).setValue("viel");
    EXPECT_TRUE(yields(sheet.formulaValue(8, 6), error("#VALUE!")));
    sheet.cells(8, 5).setFormula("=$G$8*$H$8");  // a formula replaced by another
    sheet.cells(8, 3).setValue(3);
    EXPECT_TRUE(yields(sheet.formulaValue(8, 6), number(62)));  // 3 * 20.666
}

TEST_F(FormulaEngine, SubtotalsSumPositionTotalsOfTheirOwnAndAnotherSheet)
{
    Worksheet& subtotals = book.addSheet();
    subtotals.setName("Teilsummen");
    Worksheet& sheet = positions();
    // The total row is written last but read first.
    subtotals.cells(2, 2).setFormula("=SUM(Positionsteil!$F$9:$F$11)");
    subtotals.cells(3, 2).setFormula("=SUM(Positionsteil!$F$12:$F$12)");
    subtotals.cells(5, 2).setFormula("=ROUND(SUM($B$2:$B$3),2)");
    subtotals.cells(2, 1).setValue("1 Erdarbeiten");
    for (int row = 9; row <= 12; ++row) {
        sheet.cells(row, 6).setFormula("=ROUND($C$" + std::to_string(row) + "*$E$" + std::to_string(row) + ",2)");
        sheet.cells(row, 3).setValue(row - 8);
        sheet.cells(row, 5).setValue(0.125);
    }
    sheet.cells(10, 4).setValue("m2");  // text beside the totals changes nothing
    EXPECT_TRUE(yields(subtotals.formulaValue(2, 2), number(0.13 + 0.25 + 0.38)));
    EXPECT_TRUE(yields(subtotals.formulaValue(3, 2), number(0.5)));
    EXPECT_TRUE(yields(subtotals.formulaValue(5, 2), number(1.26)));

    sheet.cells(11, 6).setValue("Text");  // a text total is left out of the sum
    EXPECT_TRUE(yields(subtotals.formulaValue(2, 2), number(0.38)));
    sheet.cells(11, 5).setValue(0);
    sheet.cells(11, 6).setFormula("=$C$11/$E$11");
    EXPECT_TRUE(yields(subtotals.formulaValue(5, 2), error("#DIV/0!")));
    EXPECT_EQ(subtotals.displayText(5, 2), "#DIV/0!");
}

TEST_F(FormulaEngine, DivisionByZeroShowsAsTheErrorValue)
{
    Worksheet& sheet = positions();
    sheet.range("C:C").setNumberFormat("#.###.##0,000");
    sheet.cells(8, 3).setFormula("=ROUND($F$8/$E$8,3)");
    sheet.cells(8, 6).setValue(1250);
    EXPECT_EQ(sheet.displayText(8, 3), "#DIV/0!");
    EXPECT_EQ(sheet.cells(8, 3).text(), "#DIV/0!");
    EXPECT_EQ(sheet.cells(8, 3).formula(), "=ROUND($F$8/$E$8,3)");
    sheet.cells(8, 5).setValue(10);
    EXPECT_EQ(sheet.displayText(8, 3), "125,000");
    sheet.cells(9, 3).setFormula("=C8*2");
    sheet.cells(8, 5).setValue(0);
    EXPECT_EQ(sheet.displayText(9, 3), "#DIV/0!");  // the error travels to dependents
    EXPECT_EQ(sheet.displayText(8, 3), "#DIV/0!");  // and reads the same from the cache
}

TEST_F(FormulaEngine, RoundingIsHalfAwayFromZero)
{
    Worksheet& sheet = positions();
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"=ROUND(2.675,2)", "2,68"},   {"=ROUND(-2.5,0)", "-3"}, {"=ROUND(1.005,2)", "1,01"},
        {"=ROUND(0.125*3,2)", "0,38"}, {"=ROUND(-0.5,0)", "-1"}, {"=ROUND(-0.4,0)", "0"}};
    int row = 20;
    for (const auto& [formula, shown] : cases) {
        sheet.cells(row, 1).setFormula(formula);
        EXPECT_EQ(sheet.displayText(row, 1), shown) << formula;
        ++row;
    }
}

// ROUND skips the costly step of the common rounding where it cannot matter; the
// results must be the same bits, halves and near-halves above all.
TEST(FormulaRounding, AgreesWithTheCommonRoundingEverywhere)
{
    std::vector<double> values = {
        2.675,  1.005, -2.5, 0.125, 0.375, 1.115, 2.345, -1.005, 1e15 + 0.5, 4503599627370495.5, 0.49999999999999994,
        5e-324, 1e300, -0.0, 0.0};
    std::mt19937_64 random(20261215);
    std::uniform_int_distribution<int> cents(-10000000, 10000000);
    std::uniform_real_distribution<double> any(-1e6, 1e6);
    for (int i = 0; i < 20000; ++i) {
        values.push_back(cents(random) / 1000.0);  // three decimals: halves at two
        values.push_back(cents(random) / 200.0);
        values.push_back(any(random));
    }
    for (double v : values)
        for (int digits : {-3, -1, 0, 1, 2, 3, 6, 12}) {
            double fast = formula::roundHalfAwayFromZero(v, digits);
            double common = common::roundHalfAwayFromZero(v, digits);
            ASSERT_EQ(std::memcmp(&fast, &common, sizeof fast), 0)
                << v << " to " << digits << " digits: " << fast << " against " << common;
        }
}

TEST_F(FormulaEngine, UnsupportedFormulasKeepTheirTextAndHaveNoValue)
{
    Worksheet& sheet = positions();
    sheet.cells(8, 1).setFormula("=VLOOKUP(A1,B2:B4,1)");
    sheet.cells(8, 2).setFormula("=A8*2");
    sheet.cells(8, 3).setFormula("=SUM(A7:A9)");
    sheet.cells(8, 4).setFormula("=Fehlt!A1+1");
    for (int column = 1; column <= 4; ++column) {
        EXPECT_TRUE(yields(sheet.formulaValue(8, column), noValue())) << column;
        EXPECT_EQ(sheet.displayText(8, column), "") << column;
    }
    EXPECT_EQ(sheet.cells(8, 1).formula(), "=VLOOKUP(A1,B2:B4,1)");
    EXPECT_EQ(sheet.cells(8, 4).formula(), "=Fehlt!A1+1");
}

// Results that an opened file carries for formulas the host does not compute.
TEST_F(FormulaEngine, StoredResultsOfOtherFormulasServeAsPrecedents)
{
    Worksheet& sheet = positions();
    sheet.cells(20, 2).setFormula("=TEXT(B4,\"0,0\")");
    sheet.cells(21, 2).setFormula("=NOW()");
    sheet.cells(22, 2).setFormula("=NA()");
    sheet.cells(23, 2).setFormula("=SUM(B20:B21)");
    sheet.cells(24, 2).setFormula("=B20*2");
    sheet.cells(25, 2).setFormula("=B20");
    sheet.cells(26, 2).setFormula("=SUM(B21:B22)");
    sheet.cells(27, 2).setFormula("=B22+1");
    sheet.setStoredFormulaText(20, 2, "3,0");
    sheet.setStoredFormulaResult(21, 2, {FormulaValue::Kind::Number, 46371.25, {}});
    sheet.setStoredFormulaResult(22, 2, {FormulaValue::Kind::Error, 0, "#N/A"});

    EXPECT_TRUE(yields(sheet.formulaValue(23, 2), number(46371.25)));  // the text is left out
    EXPECT_TRUE(yields(sheet.formulaValue(24, 2), number(6)));         // and read as a number here
    EXPECT_TRUE(yields(sheet.formulaValue(25, 2), noValue()));         // shows the text
    // An error value the engine does not make: a spreadsheet would show it, not a number.
    EXPECT_TRUE(yields(sheet.formulaValue(26, 2), noValue()));
    EXPECT_TRUE(yields(sheet.formulaValue(27, 2), noValue()));
}

TEST_F(FormulaEngine, CircularReferencesHaveNoValue)
{
    Worksheet& sheet = positions();
    sheet.cells(10, 1).setFormula("=A11+1");
    sheet.cells(11, 1).setFormula("=A10+1");
    sheet.cells(12, 1).setFormula("=SUM(A1:A12)");
    EXPECT_TRUE(yields(sheet.formulaValue(10, 1), noValue()));
    EXPECT_TRUE(yields(sheet.formulaValue(11, 1), noValue()));
    EXPECT_TRUE(yields(sheet.formulaValue(12, 1), noValue()));
    sheet.cells(11, 1).setValue(4);  // the circle broken
    EXPECT_TRUE(yields(sheet.formulaValue(10, 1), number(5)));
}

TEST_F(FormulaEngine, LongChainsComputeWhereverTheyAreReadFrom)
{
    Worksheet& sheet = positions();
    // Each cell adds one to the cell below it; the last holds 1. Read from the top, every
    // formula waits on the whole chain below it.
    const int length = 20000;
    for (int row = 1; row < length; ++row) sheet.cells(row, 10).setFormula("=J" + std::to_string(row + 1) + "+1");
    sheet.cells(length, 10).setValue(1);
    EXPECT_TRUE(yields(sheet.formulaValue(1, 10), number(length)));
    EXPECT_TRUE(yields(sheet.formulaValue(length / 2, 10), number(length / 2 + 1)));

    // The same through ranges and another sheet, every second step.
    Worksheet& other = faulty();
    for (int row = 1; row <= length; ++row) {
        std::string next = std::to_string(row + 1);
        if (row % 2)
            other.cells(row, 3).setFormula("=SUM(Positionsteil!K" + next + ":K" + next + ")+1");
        else
            sheet.cells(row, 11).setFormula("='Fehlerhafte Zeilen'!C" + next + "*1");
    }
    EXPECT_TRUE(yields(other.formulaValue(1, 3), number(length / 2)));

    // Reached from a formula computed on its own, outside any cell.
    for (int row = 1; row < length; ++row) sheet.cells(row, 12).setFormula("=L" + std::to_string(row + 1) + "*1");
    sheet.cells(length, 12).setValue(7);
    EXPECT_TRUE(yields(evaluateFormula("=ROUND(L1+0.5,0)", sheet), number(8)));
}

TEST_F(FormulaEngine, LongCirclesAndDeepNestingHaveNoValue)
{
    Worksheet& sheet = positions();
    const int length = 5000;
    for (int row = 1; row <= length; ++row)
        sheet.cells(row, 10).setFormula("=J" + std::to_string(row % length + 1) + "+1");
    sheet.cells(1, 11).setFormula("=J1");
    EXPECT_TRUE(yields(sheet.formulaValue(1, 11), noValue()));
    EXPECT_TRUE(yields(sheet.formulaValue(length / 2, 10), noValue()));

    std::string deep = std::string(5000, '(') + "1" + std::string(5000, ')');
    EXPECT_TRUE(yields(evaluateFormula("=" + deep, sheet), noValue()));
    EXPECT_TRUE(yields(evaluateFormula("=" + std::string(5000, '-') + "1", sheet), noValue()));
    sheet.cells(1, 12).setFormula("=" + deep);
    sheet.cells(2, 12).setFormula("=L1+1");
    EXPECT_TRUE(yields(sheet.formulaValue(2, 12), noValue()));
    // Within the limit the same shapes compute.
    EXPECT_TRUE(yields(evaluateFormula("=" + std::string(200, '(') + "1" + std::string(200, ')'), sheet), number(1)));
    EXPECT_TRUE(yields(evaluateFormula("=" + std::string(200, '-') + "1", sheet), number(1)));
}

// ---- how often a recalculation computes each cell ------------------------------------------

// A column whose every cell reads the one above, written as `shape` with "@" for that cell,
// under a number in its first row: every formula keeps the first row's value.
struct ChainCase {
    const char* name;
    const char* shape;
    int length;
};

void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }

class ChainRecalculation : public FormulaEngine, public ::testing::WithParamInterface<ChainCase> {
protected:
    static constexpr int kColumn = 20;  // T, away from the fixture's cells

    void writeChain()
    {
        const ChainCase& c = GetParam();
        positions().cells(1, kColumn).setValue(3.5);
        for (int row = 2; row <= c.length; ++row) {
            std::string formula = std::string("=") + c.shape;
            const std::string above = "T" + std::to_string(row - 1);
            for (std::size_t at = formula.find('@'); at != std::string::npos; at = formula.find('@', at))
                formula.replace(at, 1, above);
            positions().cells(row, kColumn).setFormula(formula);
        }
    }
    /// The formulas of the chain: every row but the first.
    int formulaCells() const { return GetParam().length - 1; }
};

TEST_P(ChainRecalculation, ReadFromItsEndEveryCellIsComputedTwiceAtMost)
{
    writeChain();
    Worksheet& sheet = positions();
    // The chains are far deeper than one pass may nest: each is cut short on the way.
    const std::uint64_t cutoffsBefore = sheet.workbook().evaluation().nestingCutoffs;
    const std::uint64_t before = positions().workbook().evaluation().computedFormulas;
    EXPECT_TRUE(yields(sheet.formulaValue(GetParam().length, kColumn), number(3.5)));
    EXPECT_GT(sheet.workbook().evaluation().nestingCutoffs, cutoffsBefore);
    EXPECT_LE(positions().workbook().evaluation().computedFormulas - before, 2u * formulaCells());

    // Every value is kept: reading the whole column again computes nothing.
    const std::uint64_t computed = positions().workbook().evaluation().computedFormulas;
    for (int row = 2; row <= GetParam().length; ++row)
        EXPECT_TRUE(yields(sheet.formulaValue(row, kColumn), number(3.5))) << row;
    EXPECT_EQ(positions().workbook().evaluation().computedFormulas, computed);
}

TEST_P(ChainRecalculation, ReadFromItsStartEveryCellIsComputedOnce)
{
    writeChain();
    const std::uint64_t before = positions().workbook().evaluation().computedFormulas;
    for (int row = 2; row <= GetParam().length; ++row)
        EXPECT_TRUE(yields(positions().formulaValue(row, kColumn), number(3.5))) << row;
    EXPECT_EQ(positions().workbook().evaluation().computedFormulas - before, static_cast<std::uint64_t>(formulaCells()));
}

TEST_P(ChainRecalculation, AChangeIsFollowedAtTheSameCost)
{
    writeChain();
    Worksheet& sheet = positions();
    EXPECT_TRUE(yields(sheet.formulaValue(GetParam().length, kColumn), number(3.5)));
    sheet.cells(1, kColumn).setValue(-8);
    const std::uint64_t before = positions().workbook().evaluation().computedFormulas;
    EXPECT_TRUE(yields(sheet.formulaValue(GetParam().length, kColumn), number(-8)));
    EXPECT_LE(positions().workbook().evaluation().computedFormulas - before, 2u * formulaCells());
}

// Each shape reads the cell above twice, so a cell computed anew wherever it is read
// would be computed twice as often as the one below it.
INSTANTIATE_TEST_SUITE_P(Shapes, ChainRecalculation,
                         ::testing::Values(ChainCase{"HalfTheSum300", "(@+@)/2", 300},
                                           ChainCase{"HalfTheSum5000", "(@+@)/2", 5000},
                                           ChainCase{"RoundedToDigitsOfItself", "ROUND(@,2+@*0)", 300},
                                           ChainCase{"SumOfRangeAndCell", "SUM(@:@,@)/2", 300},
                                           ChainCase{"QualifiedByItsSheet", "(Positionsteil!@+@)/2", 5000}),
                         [](const ::testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.name); });

}  // namespace
