// Writes a small workbook shaped like a converted bill of quantities: the positions sheet
// with its header block, heading row, areas, positions with price formulas and grouped
// long texts, and a subtotals sheet. Shows what the host saves without a GAEB file.
//
//     host_demo demo.xlsx           # writes the workbook
//     host_demo --dump demo.xlsx    # writes it and prints its text form
#include "common/errors.hpp"
#include "common/host/model/dump.hpp"
#include "common/host/model/workbook.hpp"
#include "common/host/workbook_files.hpp"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

namespace {

struct DemoPosition {
    const char* oz;
    const char* shortText;
    const char* longText;  // one line per "\n"
    double quantity;
    const char* unit;
    double unitPrice;
};

struct DemoArea {
    const char* oz;
    const char* title;
    DemoPosition positions[3];
};

const DemoArea kAreas[] = {
    {"01",
     "Erdarbeiten",
     {{"01.0010", "Oberboden abtragen", "Oberboden abtragen und seitlich lagern,\nmittlere Stärke 20 cm.", 420.5, "m2",
       3.85},
      {"01.0020", "Baugrube ausheben", "Baugrube für Streifenfundamente ausheben,\nBodenklasse 3-5.", 96.25, "m3",
       24.1},
      {"01.0030", "Boden abfahren", "Überschüssigen Boden laden und abfahren.", 80, "m3", 18.9}}},
    {"02",
     "Beton- und Stahlbetonarbeiten",
     {{"02.0010", "Sauberkeitsschicht C12/15", "Sauberkeitsschicht aus Beton C12/15,\nd = 5 cm.", 64, "m2", 12.4},
      {"02.0020", "Streifenfundament C25/30", "Streifenfundamente aus Stahlbeton C25/30.", 31.5, "m3", 185},
      {"02.0030", "Betonstahl BSt 500 S", "Betonstahl liefern, schneiden, biegen und verlegen.", 2.35, "t", 1450}}},
};

void fillPositionsSheet(host::Worksheet& sheet, const common::LocaleSettings& locale, int& subtotalRow,
                        host::Worksheet& subtotals)
{
    using namespace host;
    sheet.range("A:B").setNumberFormat("@");
    sheet.range("A:A").setBold(true);

    const char* header[][2] = {{"Projektname:", "Neubau Lagerhalle Nord"},
                               {"LV-Bezeichnung:", "Rohbauarbeiten"},
                               {"LV-Datum:", "15.12.26"},
                               {"Auftraggeber:", "Stadtwerke Musterstadt"},
                               {"OZ-Maske:", "11PPPP"}};
    for (int i = 0; i < 5; ++i) {
        sheet.cells(i + 1, 1).setValue(header[i][0]);
        sheet.cells(i + 1, 2).setValue(header[i][1]);
    }

    const char* headings[] = {"Ordnungszahl", "Positionstext", "Menge",      "ME",
                              "E-Preis",      "G-Preis",       "Basispreis", "Faktor"};
    for (int c = 1; c <= 8; ++c) sheet.cells(7, c).setValue(headings[c - 1]);
    sheet.range("G:H").setInteriorColorIndex(xl::ColorIndexGrey);
    for (int c = 1; c <= 8; ++c) {
        Range cell = sheet.cells(7, c);
        cell.setInteriorColorIndex(xl::ColorIndexLightYellow);
        cell.borderAround(1, 1, 1);
        cell.setBold(true);
        cell.setHorizontalAlignment(xl::HAlignCenter);
    }
    sheet.range("C:C").setHorizontalAlignment(xl::HAlignRight);
    sheet.range("C:C").setNumberFormat(locale.quantityFormat());
    sheet.range("E:H").setHorizontalAlignment(xl::HAlignRight);
    sheet.columns("E:H").setColumnWidth(10);
    sheet.range("E:H").setNumberFormat(locale.priceFormat());
    sheet.columns("F:F").setColumnWidth(12);

    int row = 8;
    for (const DemoArea& area : kAreas) {
        sheet.cells(row, 2).setValue(std::string("LV-Gruppe ") + area.oz + " - " + area.title);
        sheet.cells(row, 2).setFontColor(xl::ColorBlue);
        ++row;
        int firstRow = row, lastRow = 0;
        for (const DemoPosition& p : area.positions) {
            std::string n = std::to_string(row);
            sheet.cells(row, 1).setValue(p.oz);
            sheet.cells(row, 2).setValue("*** Normalposition, Typ NNN");
            sheet.cells(row, 2).setFontColor(xl::ColorRed);
            sheet.cells(row, 3).setValue(p.quantity);
            sheet.cells(row, 4).setValue(p.unit);
            sheet.cells(row, 7).setValue(p.unitPrice);
            sheet.cells(row, 8).setValue(1);
            sheet.cells(row, 5).setFormula("=ROUND($G$" + n + "*$H$" + n + ",2)");
            for (int c = 7; c <= 8; ++c) {
                sheet.cells(row, c).setInteriorColorIndex(xl::ColorIndexLightTurquoise);
                sheet.cells(row, c).borderAround(1, 1, 1);
            }
            sheet.cells(row, 6).setFormula("=ROUND($C$" + n + "*$E$" + n + ",2)");
            lastRow = row++;
            sheet.cells(row++, 2).setValue(p.shortText);
            int textStart = row;
            std::string text = p.longText;
            for (std::size_t start = 0; start <= text.size();) {
                std::size_t end = text.find('\n', start);
                if (end == std::string::npos) end = text.size();
                sheet.cells(row++, 2).setValue(std::string_view(text).substr(start, end - start));
                start = end + 1;
            }
            sheet.range(std::to_string(textStart) + ":" + std::to_string(row - 1)).group();
        }
        subtotals.cells(subtotalRow, 1).setValue(std::string("LV-Gruppe ") + area.oz + " - " + area.title);
        subtotals.cells(subtotalRow, 2)
            .setFormula("=SUM(Positionsteil!$F$" + std::to_string(firstRow) + ":$F$" + std::to_string(lastRow) + ")");
        ++subtotalRow;
    }
}

void finishSubtotalsSheet(host::Worksheet& sheet, const common::LocaleSettings& locale, int subtotalRow)
{
    using namespace host;
    sheet.cells(subtotalRow + 1, 1).setValue("Gesamt");
    sheet.cells(subtotalRow + 1, 2).setFormula("=ROUND(SUM($B$2:$B$" + std::to_string(subtotalRow - 1) + "),2)");
    for (int r = 2; r <= subtotalRow + 1; ++r) sheet.cells(r, 1).setFontColor(xl::ColorBlue);
    sheet.columns("A:A").autoFit();
    sheet.range("B:B").setHorizontalAlignment(xl::HAlignRight);
    sheet.columns("B:B").setColumnWidth(15);
    sheet.range("B:B").setNumberFormat(locale.priceFormat());
    sheet.range("A1:B1").setHorizontalAlignment(xl::HAlignCenter);
    sheet.cells(2, 1).select();
}

void finishPositionsSheet(host::Application& app, host::Worksheet& sheet)
{
    using namespace host;
    sheet.select();
    PageSetup& page = sheet.pageSetup();
    page.zoom = 70;
    page.orientation = xl::Landscape;
    page.printTitleRows = "$7:$7";
    page.printArea = "$A:$F";
    page.centerHorizontally = true;
    double cm = Application::inchesToPoints(0.393700787401575);
    page.leftMargin = page.rightMargin = page.topMargin = page.bottomMargin = cm;
    page.headerMargin = page.footerMargin = Application::inchesToPoints(0);
    app.activeWindow().zoom = 80;
    const double widths[] = {20, 100, 12, 8};
    for (int c = 1; c <= 4; ++c) {
        std::string letter = columnName(c);
        sheet.columns(letter + ":" + letter).setColumnWidth(widths[c - 1]);
    }
    app.activeWindow().splitColumn = 0;
    app.activeWindow().splitRow = 7;
    app.activeWindow().freezePanes = true;
}

}  // namespace

int main(int argc, char** argv)
{
    bool dump = false;
    std::string path;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--dump") == 0)
            dump = true;
        else
            path = argv[i];
    }
    if (path.empty()) {
        std::fprintf(stderr, "Aufruf: host_demo [--dump] DATEI.xlsx\n");
        return 2;
    }
    try {
        host::Application app(common::LocaleSettings::german());
        host::Workbook& book = app.addWorkbook();
        host::Worksheet& positions = book.sheet(1);
        positions.setName("Positionsteil");
        host::Worksheet& subtotals = book.addSheet();
        subtotals.setName("Teilsummen");
        subtotals.range("A:A").setNumberFormat("@");
        subtotals.range("B:B").setNumberFormat(app.locale().priceFormat());
        subtotals.range("A1:B1").setBold(true);
        subtotals.cells(1, 1).setValue("Bezeichnung");
        subtotals.cells(1, 2).setValue("Wert");
        subtotals.cells(1, 1).select();

        positions.select();
        int subtotalRow = 2;
        fillPositionsSheet(positions, app.locale(), subtotalRow, subtotals);
        subtotals.select();
        finishSubtotalsSheet(subtotals, app.locale(), subtotalRow);
        finishPositionsSheet(app, positions);

        host::saveWorkbookAs(book, path);
        if (dump) std::fputs(host::dumpWorkbook(book).c_str(), stdout);
        std::fprintf(stderr, "%s geschrieben\n", path.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", common::describeError(e).c_str());
        return 1;
    }
    return 0;
}
