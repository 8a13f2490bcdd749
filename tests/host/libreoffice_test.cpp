// An independent spreadsheet program opens what the host saves: LibreOffice, told to
// compute every formula again on load, must show the same sheets and the same values the
// host computed. Skipped when LibreOffice is not installed.
#include "common/host/formulas/formula.hpp"
#include "common/host/model/workbook.hpp"
#include "common/host/workbook_files.hpp"
#include "support/test_support.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace host;
namespace fs = std::filesystem;

namespace {

/// A private LibreOffice profile that computes every formula of an .xlsx on load instead
/// of keeping the stored results.
fs::path recalculatingProfile(const fs::path& folder)
{
    fs::path profile = folder / "profile";
    fs::create_directories(profile / "user");
    testsupport::writeFile(profile / "user" / "registrymodifications.xcu", R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>
</oor:items>
)");
    return profile;
}

using CsvTable = std::vector<std::vector<std::string>>;

CsvTable parseCsv(const std::string& text)
{
    CsvTable table(1);
    std::string field;
    bool quoted = false, fieldStarted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                field += '"', ++i;
            else if (c == '"')
                quoted = false;
            else
                field += c;
        } else if (c == '"' && !fieldStarted) {
            quoted = fieldStarted = true;
        } else if (c == ',') {
            table.back().push_back(field), field.clear(), fieldStarted = false;
        } else if (c == '\n') {
            table.back().push_back(field), field.clear(), fieldStarted = false;
            table.emplace_back();
        } else if (c != '\r') {
            field += c, fieldStarted = true;
        }
    }
    if (fieldStarted || !table.back().empty())
        table.back().push_back(field);
    else
        table.pop_back();
    return table;
}

std::string csvCell(const CsvTable& table, int row, int column)
{
    if (row < 1 || row > static_cast<int>(table.size())) return {};
    const auto& r = table[row - 1];
    if (column < 1 || column > static_cast<int>(r.size())) return {};
    return r[column - 1];
}

/// What LibreOffice made of a saved workbook: the sheets in the order it wrote them,
/// each as a CSV table of raw (unformatted) values.
struct Converted {
    std::vector<std::string> sheetOrder;
    std::map<std::string, CsvTable> sheets;
};

Converted convertWithLibreOffice(const fs::path& soffice, const fs::path& xlsx)
{
    fs::path folder = xlsx.parent_path();
    fs::path profile = recalculatingProfile(folder);
    fs::path out = folder / "csv";
    // Filter options: comma, double quotes, UTF-8, from line 1, values not as shown, every sheet.
    std::string command = "timeout 120 " + testsupport::shellQuoted(soffice.string()) +
                          " -env:UserInstallation=" + testsupport::shellQuoted("file://" + profile.string()) +
                          " --headless --norestore --convert-to "
                          "'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1'"
                          " --outdir " +
                          testsupport::shellQuoted(out.string()) + " " + testsupport::shellQuoted(xlsx.string()) +
                          " 2>&1";
    Converted result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return result;
    std::string log;
    char buf[512];
    while (std::fgets(buf, sizeof buf, pipe)) log += buf;
    ::pclose(pipe);
    // "Writing sheet NAME -> FILE" comes once per sheet, in tab order.
    std::istringstream lines(log);
    std::string line;
    const std::string marker = "Writing sheet ";
    while (std::getline(lines, line))
        if (auto at = line.find(marker); at != std::string::npos) {
            auto arrow = line.find(" -> ", at);
            result.sheetOrder.push_back(line.substr(at + marker.size(), arrow - at - marker.size()));
        }
    std::string prefix = xlsx.stem().string() + "-";
    if (fs::exists(out))
        for (const auto& entry : fs::directory_iterator(out)) {
            std::string name = entry.path().stem().string();
            if (name.rfind(prefix, 0) == 0)
                result.sheets[name.substr(prefix.size())] = parseCsv(testsupport::readFile(entry.path()));
        }
    if (result.sheets.empty()) ADD_FAILURE() << "LibreOffice wrote nothing:\n" << log;
    return result;
}

/// A bill with the formulas a conversion writes, including rounding at the half, a
/// division by zero in a bid's quantity formula, sums over another sheet, and one formula
/// the host leaves to the reader.
struct PricedBill {
    Application app{common::LocaleSettings::german()};
    Workbook& book = app.addWorkbook();
    Worksheet& positions = book.sheet(1);
    Worksheet* subtotals = nullptr;

    PricedBill()
    {
        positions.setName("Positionsteil");
        subtotals = &book.addSheet();
        subtotals->setName("Teilsummen");
        positions.select();
        positions.range("A:B").setNumberFormat("@");
        positions.range("C:C").setNumberFormat(app.locale().quantityFormat());
        positions.range("E:H").setNumberFormat(app.locale().priceFormat());
        const char* headings[] = {"Ordnungszahl", "Positionstext", "Menge",      "ME",
                                  "E-Preis",      "G-Preis",       "Basispreis", "Faktor"};
        for (int c = 1; c <= 8; ++c) positions.cells(7, c).setValue(headings[c - 1]);
        struct Row {
            const char* oz;
            double quantity, basePrice, factor;
        };
        const Row rows[] = {
            {"01.0010", 12.5, 2.0, 1},        // 25
            {"01.0020", 1.005, 1.0, 1},       // ROUND(1.005, 2): a half that binary floats miss
            {"01.0030", 3, 2.675, 1},         // unit price 2.68, total 8.04
            {"01.0040", 420.5, 3.85, 1.1},    // a factor on the unit price
            {"01.0050", 0.333, 1234.567, 1},  // many digits
        };
        int r = 8;
        for (const Row& row : rows) {
            std::string n = std::to_string(r);
            positions.cells(r, 1).setValue(row.oz);
            positions.cells(r, 2).setValue("Kurztext " + std::string(row.oz) + " für Straßenbau");
            positions.cells(r, 3).setValue(row.quantity);
            positions.cells(r, 4).setValue("m2");
            positions.cells(r, 7).setValue(row.basePrice);
            positions.cells(r, 8).setValue(row.factor);
            positions.cells(r, 5).setFormula("=ROUND($G$" + n + "*$H$" + n + ",2)");
            positions.cells(r, 6).setFormula("=ROUND($C$" + n + "*$E$" + n + ",2)");
            ++r;
        }
        // A bid row: the quantity follows from total and unit price; a unit price of 0 fails.
        positions.cells(r, 1).setValue("01.0060");
        positions.cells(r, 3).setFormula("=ROUND($F$" + std::to_string(r) + "/$E$" + std::to_string(r) + ",3)");
        positions.cells(r, 5).setValue(0.0);
        positions.cells(r, 6).setValue(150.0);
        ++r;
        positions.cells(r, 6).setFormula("=MAX($F$8,$F$9)");  // left to the reader to compute
        ++r;
        positions.cells(r, 2).setValue("Text mit _x0041_ wörtlich");  // not to be read as an escape

        subtotals->cells(1, 1).setValue("Bezeichnung");
        subtotals->cells(1, 2).setValue("Wert");
        subtotals->cells(2, 1).setValue("LV-Gruppe 01 - Erdarbeiten");
        subtotals->cells(2, 2).setFormula("=SUM(Positionsteil!$F$8:$F$10)");
        subtotals->cells(3, 1).setValue("LV-Gruppe 02 - Beton");
        subtotals->cells(3, 2).setFormula("=SUM(Positionsteil!$F$11:$F$12)");
        subtotals->cells(5, 1).setValue("Gesamt");
        subtotals->cells(5, 2).setFormula("=ROUND(SUM($B$2:$B$3),2)");
    }
};

/// The value a reader shows as raw CSV text, compared by kind: text as is, numbers with a
/// tolerance for the printed digits, errors by their name.
void expectSameValue(const Worksheet& sheet, int row, int column, const std::string& shown)
{
    const Cell* cell = sheet.cellAt(row, column);
    std::string where = sheet.name() + "!" + columnName(column) + std::to_string(row);
    auto expectNumber = [&](double value) {
        char* end = nullptr;
        double read = std::strtod(shown.c_str(), &end);
        ASSERT_TRUE(!shown.empty() && *end == '\0') << where << ": \"" << shown << "\" is no number";
        EXPECT_NEAR(read, value, 1e-9 * std::max(1.0, std::fabs(value))) << where;
    };
    switch (cell->kind) {
    case CellKind::Empty: EXPECT_EQ(shown, "") << where; break;
    case CellKind::Text: EXPECT_EQ(shown, cell->text) << where; break;
    case CellKind::Number: expectNumber(cell->number); break;
    case CellKind::Formula: {
        FormulaValue v = sheet.formulaValue(row, column);
        if (v.kind == FormulaValue::Kind::Number) {
            expectNumber(v.number);
        } else if (v.kind == FormulaValue::Kind::Error) {
            EXPECT_EQ(shown, v.error) << where;
        }
        break;
    }
    }
}

}  // namespace

TEST(LibreOffice, ComputesTheSameValuesAndShowsTheSameSheets)
{
    fs::path soffice = testsupport::findSoffice();
    if (soffice.empty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    PricedBill bill;
    fs::path folder = testsupport::scratchDir();
    fs::path xlsx = folder / "bill.xlsx";
    host::saveWorkbookAs(bill.book, xlsx.string());

    Converted lo = convertWithLibreOffice(soffice, xlsx);
    EXPECT_EQ(lo.sheetOrder, (std::vector<std::string>{"Teilsummen", "Positionsteil"}));
    ASSERT_EQ(lo.sheets.size(), 2u);
    ASSERT_TRUE(lo.sheets.count("Positionsteil") && lo.sheets.count("Teilsummen"));

    // Every cell the host holds, as LibreOffice computed or read it.
    for (const Worksheet* sheet : {&bill.positions, bill.subtotals}) {
        const CsvTable& table = lo.sheets[sheet->name()];
        for (int r = 1; r <= sheet->lastRow(); ++r)
            for (int c = 1; c <= sheet->lastColumn(); ++c)
                if (sheet->cellAt(r, c)) expectSameValue(*sheet, r, c, csvCell(table, r, c));
    }

    // And the figures a bidder expects, whatever the host made of them.
    const CsvTable& pos = lo.sheets["Positionsteil"];
    EXPECT_EQ(csvCell(pos, 8, 6), "25");
    EXPECT_EQ(csvCell(pos, 9, 6), "1.01");
    EXPECT_EQ(csvCell(pos, 10, 5), "2.68");
    EXPECT_EQ(csvCell(pos, 10, 6), "8.04");
    EXPECT_EQ(csvCell(pos, 11, 5), "4.24");
    EXPECT_EQ(csvCell(pos, 13, 3), "#DIV/0!");
    EXPECT_EQ(csvCell(pos, 14, 6), "25") << "the formula without stored result was not computed";
    EXPECT_EQ(csvCell(pos, 8, 2), "Kurztext 01.0010 für Straßenbau");
    EXPECT_EQ(csvCell(pos, 15, 2), "Text mit _x0041_ wörtlich");
    const CsvTable& sums = lo.sheets["Teilsummen"];
    EXPECT_EQ(csvCell(sums, 2, 2), "34.05");
    EXPECT_EQ(csvCell(sums, 5, 2), "2228.08");
    EXPECT_EQ(csvCell(sums, 5, 1), "Gesamt");
}

TEST(LibreOffice, OpensAWorkbookWithTextsXmlCannotHold)
{
    fs::path soffice = testsupport::findSoffice();
    if (soffice.empty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    Application app{common::LocaleSettings::german()};
    Workbook& book = app.addWorkbook();
    Worksheet& sheet = book.sheet(1);
    sheet.setName("Texte");
    sheet.cells(1, 1).setValue(std::string("a\0b", 3));
    sheet.cells(2, 1).setValue("x\x01y");
    sheet.cells(3, 1).setValue("\xEF\xBF\xBF");
    sheet.cells(4, 1).setValue("_x0041_");
    sheet.cells(5, 1).setValue("Ende");
    fs::path xlsx = testsupport::scratchDir() / "texts.xlsx";
    host::saveWorkbookAs(book, xlsx.string());

    Converted lo = convertWithLibreOffice(soffice, xlsx);
    ASSERT_TRUE(lo.sheets.count("Texte")) << "LibreOffice refused the file";
    const CsvTable& table = lo.sheets["Texte"];
    EXPECT_EQ(csvCell(table, 4, 1), "_x0041_");
    EXPECT_EQ(csvCell(table, 5, 1), "Ende");
}
