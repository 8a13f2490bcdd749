// A sheet saved as local CSV reads as a desktop spreadsheet program writes it: the
// texts the cells show, quoted where needed, a full row of fields on every line.
#include "common/host/model/csv_export.hpp"

#include <gtest/gtest.h>

#include <sstream>

using namespace host;

// The field is appended to a line already holding "x", so appendCsvField must extend the text, not
// replace it. A field is quoted only when it holds the separator in use, a quote, CR or LF, and
// inner quotes are doubled. That is why "Stahl; verzinkt" stays bare under ',' and a lone quote
// becomes four.
TEST(CsvExport, QuotesFieldsHoldingSeparatorQuoteOrLineBreak)
{
    struct Case {
        const char* text;
        char separator;
        const char* field;
    };
    const Case cases[] = {
        {"Beton C25/30", ';', "Beton C25/30"},
        {"", ';', ""},
        {"Stahl; verzinkt", ';', "\"Stahl; verzinkt\""},
        {"Stahl; verzinkt", ',', "Stahl; verzinkt"},
        {"1,5 t", ',', "\"1,5 t\""},
        {"Zoll \"DN 50\"", ';', "\"Zoll \"\"DN 50\"\"\""},
        {"\"", ';', "\"\"\"\""},
        {"Zeile 1\nZeile 2", ';', "\"Zeile 1\nZeile 2\""},
        {"Zeile 1\r\nZeile 2", ',', "\"Zeile 1\r\nZeile 2\""},
        {"Ende\r", ';', "\"Ende\r\""},
    };
    for (const Case& c : cases) {
        std::string line = "x";
        appendCsvField(line, c.text, c.separator);
        EXPECT_EQ(line, std::string("x") + c.field) << c.text;
    }
}

// A sheet with nothing used exports as an empty string. Otherwise rows start at 1 and columns at A
// even when these are empty. Here that means rows 1 to 5 and columns A to D, so each line has four
// fields, ends in CRLF, the last line included.
TEST(CsvExport, EveryRowFromOneToTheLastUsedHasEveryColumn)
{
    Application app;
    Worksheet& sheet = app.addWorkbook().sheet(1);
    EXPECT_EQ(exportCsv(sheet, ';'), "");

    sheet.cells(2, 2).setValue("B2");
    sheet.cells(4, 1).setValue("A4");
    sheet.cells(3, 4).setValue("a;b");
    sheet.cells(5, 3).setBold(true);  // formatting alone counts as used, as in UsedRange
    EXPECT_EQ(exportCsv(sheet, ';'), ";;;\r\n"
                                     ";B2;;\r\n"
                                     ";;;\"a;b\"\r\n"
                                     "A4;;;\r\n"
                                     ";;;\r\n");
    // With ',' as the separator, "a;b" needs no quotes.
    EXPECT_EQ(exportCsv(sheet, ','), ",,,\r\n"
                                     ",B2,,\r\n"
                                     ",,,a;b\r\n"
                                     "A4,,,\r\n"
                                     ",,,\r\n");
}

// The export writes the text each cell shows, formatted for the locale, with formulas evaluated.
// ROUND(12.5 × 1234.5, 2) is 15431.25, 0.75 × 1e6 is 750000, and their sum is 765431.25. The sum
// cell's own format adds " €". Under the English locale the thousands separator is ',', the same
// as the list separator, so every price field there is quoted.
TEST(CsvExport, PositionsSheetShowsPricesInTheLocale)
{
    struct Case {
        common::LocaleSettings locale;
        const char* csv;
    };
    const Case cases[] = {
        {common::LocaleSettings::german(),
         "Ordnungszahl;Kurztext;Menge;ME;E-Preis;G-Preis\r\n"
         "01.0010;Beton C25/30;12,500;m3;1.234,50;15.431,25\r\n"
         "01.0020;\"Stahl \"\"BSt 500\"\"; verzinkt\";0,750;t;1.000.000,00;750.000,00\r\n"
         ";;;;Summe;765.431,25 €\r\n"},
        {common::LocaleSettings::english(),
         "Ordnungszahl,Kurztext,Menge,ME,E-Preis,G-Preis\r\n"
         "01.0010,Beton C25/30,12.500,m3,\"1,234.50\",\"15,431.25\"\r\n"
         "01.0020,\"Stahl \"\"BSt 500\"\"; verzinkt\",0.750,t,\"1,000,000.00\",\"750,000.00\"\r\n"
         ",,,,Summe,\"765,431.25 €\"\r\n"},
    };
    for (const Case& c : cases) {
        Application app(c.locale);
        Worksheet& sheet = app.addWorkbook().sheet(1);
        sheet.setName("Positionsteil");
        sheet.range("A:B").setNumberFormat("@");
        sheet.range("C:C").setNumberFormat(c.locale.quantityFormat());
        sheet.range("E:F").setNumberFormat(c.locale.priceFormat());
        const char* headings[] = {"Ordnungszahl", "Kurztext", "Menge", "ME", "E-Preis", "G-Preis"};
        for (int col = 1; col <= 6; ++col) sheet.cells(1, col).setValue(headings[col - 1]);
        struct Position {
            const char* oz;
            const char* text;
            double quantity;
            const char* unit;
            double price;
        };
        const Position positions[] = {{"01.0010", "Beton C25/30", 12.5, "m3", 1234.5},
                                      {"01.0020", "Stahl \"BSt 500\"; verzinkt", 0.75, "t", 1e6}};
        int row = 2;
        for (const Position& p : positions) {
            sheet.cells(row, 1).setValue(p.oz);
            sheet.cells(row, 2).setValue(p.text);
            sheet.cells(row, 3).setValue(p.quantity);
            sheet.cells(row, 4).setValue(p.unit);
            sheet.cells(row, 5).setValue(p.price);
            std::string r = std::to_string(row);
            sheet.cells(row, 6).setFormula("=ROUND($C$" + r + "*$E$" + r + ",2)");
            ++row;
        }
        sheet.cells(row, 5).setValue("Summe");
        sheet.cells(row, 6).setFormula("=SUM(F2:F3)");
        sheet.cells(row, 6).setNumberFormat(c.locale.priceFormat() + " \"€\"");
        // The separator comes from the locale: ';' for German and ',' for English, as the expected
        // lines show.
        EXPECT_EQ(exportCsv(sheet, c.locale.listSeparator), c.csv);
    }
}

TEST(CsvExport, StreamGetsTheSameTextAcrossBlocks)
{
    Application app;
    Worksheet& sheet = app.addWorkbook().sheet(1);
    sheet.range("C:C").setNumberFormat(app.locale().priceFormat());
    for (int r = 1; r <= 5000; ++r) {
        sheet.cells(r, 1).setValue("Position " + std::to_string(r));
        sheet.cells(r, 3).setValue(r * 1000.25);
    }
    std::ostringstream out;
    // The stream overload must give exactly the text of the string overload. The size check makes
    // sure the comparison runs on output of more than 100000 bytes.
    exportCsv(sheet, ';', out);
    std::string text = exportCsv(sheet, ';');
    EXPECT_GT(text.size(), 100000u);
    EXPECT_EQ(out.str(), text);
    EXPECT_TRUE(text.ends_with("Position 5000;;5.001.250,00\r\n"));
}
