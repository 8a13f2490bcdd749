// Reading .xlsx sheets as a stream: a bill of 120,000 positions as the converter saves it
// comes back cell for cell; what a read is charged follows the cells, not the XML; the
// stream keeps the refusals of the tree it replaced, and expands no entity.
#include "common/errors.hpp"
#include "common/host/model/workbook.hpp"
#include "common/host/xlsx/xlsx_reader.hpp"
#include "common/host/xlsx/xlsx_writer.hpp"
#include "support/test_support.hpp"

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using namespace host;
namespace fs = std::filesystem;

namespace {

// ------------------------------------------------------------------ a large bill

#if defined(__SANITIZE_ADDRESS__)
#define LUMVARO_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMVARO_SANITIZED 1
#endif
#endif

// Beyond the 115,000 positions where reading the whole sheet as a tree ran out of budget.
// Under the sanitizers every allocation costs many times as much; there a tenth of it
// runs, and the budget test below shows that the read's cost follows the cells.
#ifdef LUMVARO_SANITIZED
constexpr long kLargeBill = 12000;
#else
constexpr long kLargeBill = 120000;
#endif

constexpr int kPositionsPerArea = 200;

std::string ordinalNumber(long i)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02ld.%02ld.%04ld", i / kPositionsPerArea / 99 % 100 + 1,
                  i / kPositionsPerArea % 99 + 1, (i % kPositionsPerArea + 1) * 10);
    return text;
}

/// A priced bill as a conversion lays it out: the header block, the headings in row 7,
/// per position its row (A-H: ordinal number, kind, quantity, unit, unit-price and total
/// formulas, base price and factor as input cells), a short-text row and a long-text row of
/// outline level 1; an area title every 200 positions.
void buildBill(Workbook& book, long positions)
{
    const char* const units[] = {"m2", "m3", "St", "t", "m", "psch"};
    const char* const kinds[] = {"*** Normalposition, Typ NNN", "*** Bedarfsposition, Typ BNN",
                                 "*** Normalposition, Typ NNN", "*** Alternativposition, Typ ANN"};
    const char* const shortTexts[] = {"Oberboden abtragen und seitlich lagern", "Streifenfundament C25/30",
                                      "Betonstahl liefern und verlegen", "Mauerwerk aus Kalksandstein, 17,5 cm"};
    Worksheet& sheet = book.sheet(1);
    sheet.setName("Positionsteil");
    const common::LocaleSettings& locale = book.locale();
    sheet.range("A:B").setNumberFormat("@");
    sheet.range("A:A").setBold(true);
    sheet.range("C:C").setNumberFormat(locale.quantityFormat());
    sheet.range("E:H").setNumberFormat(locale.priceFormat());
    sheet.range("E:H").setHorizontalAlignment(xl::HAlignRight);
    sheet.columns("A:A").setColumnWidth(20);
    sheet.columns("B:B").setColumnWidth(100);
    sheet.columns("E:H").setColumnWidth(10);
    const char* const header[][2] = {{"Projektname:", "Neubau Verwaltungsgebäude"},
                                     {"LV-Bezeichnung:", "Rohbau"},
                                     {"LV-Datum:", "01.12.25"},
                                     {"Auftraggeber:", "Stadt Musterstadt"},
                                     {"OZ-Maske:", "1122PPPP"}};
    for (int r = 1; r <= 5; ++r) {
        sheet.cells(r, 1).setValue(header[r - 1][0]);
        sheet.cells(r, 2).setValue(header[r - 1][1]);
    }
    const char* const headings[] = {"Ordnungszahl", "Positionstext", "Menge",      "ME",
                                    "E-Preis",      "G-Preis",       "Basispreis", "Faktor"};
    for (int c = 1; c <= 8; ++c) {
        sheet.cells(7, c).setValue(headings[c - 1]);
        sheet.cells(7, c).setInteriorColorIndex(xl::ColorIndexLightYellow);
        sheet.cells(7, c).borderAround();
    }
    int r = 8;
    for (long i = 0; i < positions; ++i) {
        if (i % kPositionsPerArea == 0) {
            sheet.cells(r, 2).setValue("LV-Gruppe " + ordinalNumber(i).substr(0, 5) + " - Rohbau");
            sheet.cells(r, 2).setFontColor(xl::ColorBlue);
            ++r;
        }
        const std::string n = std::to_string(r);
        sheet.cells(r, 1).setValue(ordinalNumber(i));
        sheet.cells(r, 2).setValue(kinds[i % 4]);
        sheet.cells(r, 2).setFontColor(xl::ColorRed);
        sheet.cells(r, 3).setValue(static_cast<double>(i % 97) * 0.5 + 0.125);
        sheet.cells(r, 4).setValue(units[i % 6]);
        sheet.cells(r, 5).setFormula("=ROUND($G$" + n + "*$H$" + n + ",2)");
        sheet.cells(r, 6).setFormula("=ROUND($C$" + n + "*$E$" + n + ",2)");
        // Every third position is priced, in cents; the others wait for the bidder.
        sheet.cells(r, 7).setValue(i % 3 == 0 ? static_cast<double>((i * 7919) % 25000 + 5) / 100.0 : 0.0);
        sheet.cells(r, 8).setValue(1);
        for (int c = 7; c <= 8; ++c) {
            sheet.cells(r, c).setInteriorColorIndex(xl::ColorIndexLightTurquoise);
            sheet.cells(r, c).borderAround();
        }
        sheet.cells(r + 1, 2).setValue(shortTexts[i % 4]);
        sheet.cells(r + 2, 2).setValue("Ausführung nach Angabe der Bauleitung, Position " + std::to_string(i + 1) +
                                       ".");
        sheet.setRowOutlineLevel(r + 2, 1);
        r += 3;
    }
    sheet.view().zoom = 80;
    sheet.view().splitRow = 7;
    sheet.view().freezePanes = true;
    sheet.pageSetup().orientation = xl::Landscape;
    sheet.pageSetup().printTitleRows = "$7:$7";
}

/// Whether the sheet read holds what the sheet written held: every cell's kind, text,
/// number, effective format and formula value, the rows' outline levels and the columns'
/// settings. A failure names the first cell that differs; a sheet this large cannot be
/// printed whole.
::testing::AssertionResult sameSheet(const Worksheet& written, const Worksheet& read)
{
    if (read.lastRow() != written.lastRow() || read.lastColumn() != written.lastColumn())
        return ::testing::AssertionFailure()
               << "read " << read.lastRow() << " rows, " << read.lastColumn() << " columns instead of "
               << written.lastRow() << ", " << written.lastColumn();
    if (read.rowOutlineLevels() != written.rowOutlineLevels())
        return ::testing::AssertionFailure() << "the outline levels differ";
    for (int c = 1; c <= std::max(written.lastSetColumn(), read.lastSetColumn()); ++c) {
        const ColumnSettings* w = written.columnSettings(c);
        const ColumnSettings* r = read.columnSettings(c);
        if ((w ? w->width : std::nullopt) != (r ? r->width : std::nullopt) ||
            written.workbook().style(w ? w->style : 0) != read.workbook().style(r ? r->style : 0))
            return ::testing::AssertionFailure() << "column " << columnName(c) << " differs";
    }
    // Each pair of style indices met is compared once; the two workbooks number their styles apart.
    std::map<std::pair<std::uint32_t, std::uint32_t>, bool> sameStyles;
    const int rows = written.lastRow(), columns = written.lastColumn();  // each a scan of the sheet
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= columns; ++column) {
            const Cell empty;
            const Cell& w = written.cellAt(row, column) ? *written.cellAt(row, column) : empty;
            const Cell& r = read.cellAt(row, column) ? *read.cellAt(row, column) : empty;
            auto [known, inserted] = sameStyles.try_emplace({w.style, r.style}, false);
            if (inserted) known->second = written.effectiveStyle(row, column) == read.effectiveStyle(row, column);
            bool same = w.kind == r.kind && w.text == r.text && known->second;
            if (same && w.kind == CellKind::Number) same = w.number == r.number;
            if (same && w.kind == CellKind::Formula) {
                FormulaValue a = written.formulaValue(row, column), b = read.formulaValue(row, column);
                same = a.kind == b.kind && a.number == b.number && a.error == b.error;
            }
            if (!same)
                return ::testing::AssertionFailure()
                       << "cell " << columnName(column) << row << ": written " << written.displayText(row, column)
                       << " (" << w.text << "), read " << read.displayText(row, column) << " (" << r.text << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

struct LargeBillCase {
    const char* name;
    long positions;
    bool constantMemory;  // inline strings, as the converter saves; otherwise shared strings
};

void PrintTo(const LargeBillCase& c, std::ostream* out) { *out << c.positions << " positions"; }

class XlsxLargeBill : public ::testing::TestWithParam<LargeBillCase> {};

TEST_P(XlsxLargeBill, ReadsBackEveryValueFormatAndOutlineLevel)
{
    const LargeBillCase& param = GetParam();
    Application app(common::LocaleSettings::german());
    Workbook& book = app.addWorkbook();
    buildBill(book, param.positions);
    const int rows = book.sheet(1).lastRow();
    ASSERT_EQ(rows, 7 + 3 * param.positions + (param.positions + kPositionsPerArea - 1) / kPositionsPerArea);
    fs::path path = testsupport::scratchDir() / (std::string(param.name) + ".xlsx");
    XlsxWriteOptions options;
    options.constantMemory = param.constantMemory;
    options.syncToDisk = false;
    writeXlsx(book, path.string(), options);

    auto read = readXlsx(app, path.string());
    const Worksheet& sheet = read->sheet(1);
    ASSERT_EQ(sheet.lastRow(), rows);
    // The last position, looked at directly as well as in the dump.
    const int last = rows - 2;
    ASSERT_NE(sheet.cellAt(last, 1), nullptr);
    ASSERT_NE(sheet.cellAt(last, 6), nullptr);
    EXPECT_EQ(sheet.cellAt(last, 1)->text, ordinalNumber(param.positions - 1));
    EXPECT_EQ(sheet.cellAt(last, 6)->text, "=ROUND($C$" + std::to_string(last) + "*$E$" + std::to_string(last) + ",2)");
    EXPECT_EQ(sheet.rowOutlineLevel(rows), 1);
    EXPECT_TRUE(sameSheet(book.sheet(1), sheet));
    EXPECT_EQ(sheet.view().zoom, 80);
    EXPECT_TRUE(sheet.view().freezePanes);
    EXPECT_EQ(sheet.view().splitRow, 7);
    EXPECT_EQ(sheet.pageSetup().orientation, xl::Landscape);
    EXPECT_EQ(read->sheet(1).pageSetup().printTitleRows, "$7:$7");
}

INSTANTIATE_TEST_SUITE_P(Storage, XlsxLargeBill,
                         ::testing::Values(LargeBillCase{"InlineStringsAsTheConverterSaves", kLargeBill, true},
                                           LargeBillCase{"SharedStringsAsSpreadsheetProgramsSave", kLargeBill / 10,
                                                         false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------ packages built part by part

using Parts = std::map<std::string, std::string>;

const char* const kMain = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")";

/// The parts of a workbook of one sheet "A" with this worksheet part and, when given,
/// this shared strings part.
Parts package(const std::string& worksheet, const std::string& sharedStrings = {})
{
    const std::string relType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    Parts parts;
    parts["[Content_Types].xml"] =
        R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/></Types>)";
    parts["_rels/.rels"] = R"(<Relationships><Relationship Id="rId1" Type=")" + relType +
                           R"(officeDocument" Target="xl/workbook.xml"/></Relationships>)";
    parts["xl/workbook.xml"] =
        std::string("<workbook ") + kMain +
        R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="A" sheetId="1" r:id="rId1"/></sheets></workbook>)";
    std::string rels = R"(<Relationship Id="rId1" Type=")" + relType + R"(worksheet" Target="worksheets/sheet1.xml"/>)";
    if (!sharedStrings.empty()) {
        rels += R"(<Relationship Id="rId2" Type=")" + relType + R"(sharedStrings" Target="sharedStrings.xml"/>)";
        parts["xl/sharedStrings.xml"] = sharedStrings;
    }
    parts["xl/_rels/workbook.xml.rels"] = "<Relationships>" + rels + "</Relationships>";
    parts["xl/worksheets/sheet1.xml"] = worksheet;
    return parts;
}

std::string worksheet(const std::string& sheetData, const std::string& prologue = {})
{
    return prologue + "<worksheet " + kMain + "><sheetData>" + sheetData + "</sheetData></worksheet>";
}

fs::path writeZip(const Parts& parts, const std::string& name = "book.xlsx")
{
    fs::path path = testsupport::scratchDir() / name;
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    for (const auto& [part, content] : parts)
        EXPECT_GE(zip_file_add(archive, part.c_str(), zip_source_buffer(archive, content.data(), content.size(), 0),
                               ZIP_FL_OVERWRITE),
                  0);
    EXPECT_EQ(zip_close(archive), 0);
    return path;
}

/// The reason of the EFileError that reading gives (after "kann nicht gelesen werden: "),
/// or "" when it reads.
std::string failureOf(const fs::path& path, const PackageReadLimits& limits = {})
{
    Application app;
    try {
        readXlsx(app, path.string(), limits);
    } catch (const common::EFileError& e) {
        std::string message = e.what();
        const std::string lead = "kann nicht gelesen werden: ";
        auto at = message.find(lead);
        return at == std::string::npos ? message : message.substr(at + lead.size());
    }
    return "";
}

}  // namespace

// ------------------------------------------------------------------ what a read is charged

TEST(XlsxStreamReading, WhatAReadIsChargedFollowsTheCellsNotTheXml)
{
    // 20,000 rows of two cells wrapped in markup the reader passes over: some 200 bytes of
    // XML and 15 elements a row, for two cells the model keeps in some 150 bytes. As a tree
    // the part was charged some 40 MB, more than the 12 MiB the read is given here; as a
    // stream it is charged 3 MB, for the model.
    std::string rows;
    for (int r = 1; r <= 20000; ++r) {
        const std::string n = std::to_string(r);
        rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v><extLst><ext uri=\"x\"><a/><a/><a/><a/>" +
                "</ext></extLst></c><c r=\"B" + n + "\" t=\"inlineStr\"><is><r><t>P" + n +
                "</t></r><rPh sb=\"0\" eb=\"1\"><t>x</t></rPh></is></c></row>";
    }
    fs::path path = writeZip(package(worksheet(rows)));
    PackageReadLimits limits;
    limits.maxTotalSize = 12u << 20;
    ASSERT_EQ(failureOf(path, limits), "");

    Application app;
    auto book = readXlsx(app, path.string(), limits);
    EXPECT_EQ(book->sheet(1).lastRow(), 20000);
    EXPECT_EQ(book->sheet(1).cells(20000, 1).text(), "20000");
    EXPECT_EQ(book->sheet(1).cells(20000, 2).text(), "P20000");
}

// ------------------------------------------------------------------ the stream reads as the tree did

TEST(XlsxStreamReading, ReadsEveryFormOfMarkupAsTheTreeDid)
{
    Application app;
    // Empty elements, children in another order, CDATA, character references, whitespace,
    // a namespace prefix the part never declares, elements the reader does not know.
    auto book = readXlsx(
        app, writeZip(package(worksheet(R"(<row r="1"/><row r="2"><c r="A2"/><c r="B2"><v/></c>)"
                                        R"(<c r="C2"><v>4</v><f>1+3</f></c>)"
                                        R"(<c r="D2" t="inlineStr"><is><t><![CDATA[a<b]]></t></is></c>)"
                                        R"(<c r="E2" t="inlineStr"><is><t>&#x41;&amp;&lt;</t></is></c>)"
                                        R"(<c r="F2" t="inlineStr"><is><t xml:space="preserve">  </t></is></c>)"
                                        R"(<c r="G2" t="inlineStr"><is/></c>)"
                                        R"(<c r="H2" t="s"><v> 1 </v></c></row>)"
                                        R"(<x:row r="3"><x:c r="A3"><x:v>7</x:v></x:c></x:row>)"
                                        R"(<row r="4"><c r="A4"><unknown><v>9</v></unknown><v>8</v></c></row>)"),
                              R"(<sst><si><t>eins</t></si><si><r><t>zw</t></r><r><t>ei</t><t>x</t></r></si></sst>)"))
                 .string());
    Worksheet& sheet = book->sheet(1);
    EXPECT_EQ(sheet.cells(2, 3).formula(), "=1+3");
    EXPECT_EQ(sheet.cells(2, 3).text(), "4");
    EXPECT_EQ(sheet.cells(2, 4).text(), "a<b");
    EXPECT_EQ(sheet.cells(2, 5).text(), "A&<");
    EXPECT_EQ(sheet.cellAt(2, 6)->text, "  ");
    EXPECT_EQ(sheet.cells(2, 7).text(), "");
    EXPECT_EQ(sheet.cells(2, 8).text(), "zwei");  // a run's first text, padded index
    EXPECT_EQ(sheet.cells(3, 1).text(), "7");
    EXPECT_EQ(sheet.cells(4, 1).text(), "8");  // only the cell's own <v>
}

TEST(XlsxStreamReading, APartInUtf16ReadsAlike)
{
    const std::string utf8 = worksheet(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>Maß</t></is></c></row>)",
                                       R"(<?xml version="1.0" encoding="UTF-16"?>)");
    std::string utf16 = "\xFF\xFE";  // little endian, with its byte order mark
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        unsigned code = c;
        if (c == 0xC3) code = 0xC0 | (static_cast<unsigned char>(utf8[++i]) & 0x3F);  // ß is C3 9F
        utf16 += static_cast<char>(code & 0xFF);
        utf16 += static_cast<char>(code >> 8);
    }
    Application app;
    auto book = readXlsx(app, writeZip(package(utf16)).string());
    EXPECT_EQ(book->sheet(1).cells(1, 1).text(), "Maß");
}

// ------------------------------------------------------------------ limits and hostile parts

TEST(XlsxStreamReading, TheWholePartIsReadAndChecked)
{
    // What follows the sheet's last element still counts: its size, its XML, its checksum.
    const std::string sheet = worksheet(R"(<row r="1"><c r="A1"><v>1</v></c></row>)");
    PackageReadLimits partCap;
    partCap.maxPartSize = 1u << 20;
    fs::path padded = writeZip(package(sheet + "<!--" + std::string(2u << 20, ' ') + "-->"));
    EXPECT_EQ(failureOf(padded, partCap), "der Teil xl/worksheets/sheet1.xml ist entpackt größer als 1 MiB");
    EXPECT_EQ(failureOf(padded), "");

    fs::path trailing = writeZip(package(sheet + "<row/>"));
    EXPECT_EQ(
        failureOf(trailing).rfind("der Teil xl/worksheets/sheet1.xml ist kein gültiges XML (Fehler in Zeile 1", 0), 0u)
        << failureOf(trailing);

    // The shared strings come through the same stream, under the same limits.
    fs::path strings = writeZip(package(worksheet(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)"),
                                        "<sst><si><t>" + std::string(2u << 20, 'x') + "</t></si></sst>"));
    EXPECT_EQ(failureOf(strings, partCap), "der Teil xl/sharedStrings.xml ist entpackt größer als 1 MiB");
    EXPECT_EQ(failureOf(writeZip(package(worksheet(""), "<sst><si><t>x</si></sst>")))
                  .rfind("der Teil xl/sharedStrings.xml ist kein gültiges XML", 0),
              0u);
    for (const char* empty : {"", "<!-- nothing -->"})
        EXPECT_EQ(
            failureOf(writeZip(package(empty))).rfind("der Teil xl/worksheets/sheet1.xml ist kein gültiges XML", 0),
            0u);
}

TEST(XlsxStreamReading, ATextInManyPiecesIsHeldToTheBudgetAsItGrows)
{
    // Three cells far to the right take most of a 4 MiB budget; then a text of 2 MiB comes,
    // in pieces of 64 KiB, as a value, an inline string and a shared string.
    std::string farRight;
    for (int r = 1; r <= 3; ++r)
        farRight += "<row r=\"" + std::to_string(r) + "\"><c r=\"XFD" + std::to_string(r) + "\"><v>1</v></c></row>";
    std::string pieces, runs;
    for (int i = 0; i < 32; ++i) {
        pieces += "<![CDATA[" + std::string(64u << 10, '7') + "]]>";
        runs += "<r><t>" + std::string(64u << 10, 'x') + "</t></r>";
    }
    const std::vector<Parts> cases = {
        package(worksheet(farRight + "<row r=\"4\"><c r=\"A4\"><v>" + pieces + "</v></c></row>")),
        package(worksheet(farRight + "<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is>" + runs + "</is></c></row>")),
        package(worksheet(farRight), "<sst><si><t>kurz</t></si><si>" + runs + "</si></sst>"),
    };
    PackageReadLimits limits;
    limits.maxTotalSize = 4u << 20;
    for (const Parts& parts : cases)
        EXPECT_EQ(failureOf(writeZip(parts), limits), "die Tabellenblätter belegen mehr Speicher, als zulässig ist");
}

TEST(XlsxStreamReading, EntitiesAreNeverExpandedNorLoaded)
{
    fs::path secret = testsupport::scratchDir() / "secret.txt";
    testsupport::writeFile(secret, "GEHEIM");
    fs::path dtd = testsupport::scratchDir() / "evil.dtd";
    testsupport::writeFile(dtd, R"(<!ENTITY fromDtd "GEHEIM">)");
    const std::string cell = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>a&e;b</t></is></c></row>)";
    std::string laughs = R"(<!ENTITY e "ha">)";
    for (int level = 1; level <= 9; ++level)
        laughs += "<!ENTITY e" + std::to_string(level) + " \"" + [&] {
            std::string ten;
            for (int i = 0; i < 10; ++i) ten += level == 1 ? "&e;" : "&e" + std::to_string(level - 1) + ";";
            return ten;
        }() + "\">";
    struct Case {
        const char* what;
        std::string prologue;
        std::string cell;
    };
    const Case cases[] = {
        {"internal entity", R"(<!DOCTYPE worksheet [<!ENTITY e "GEHEIM">]>)", cell},
        {"external entity", "<!DOCTYPE worksheet [<!ENTITY e SYSTEM \"file://" + secret.string() + "\">]>", cell},
        {"external DTD", "<!DOCTYPE worksheet SYSTEM \"file://" + dtd.string() + "\">",
         R"(<row r="1"><c r="A1" t="inlineStr"><is><t>a&fromDtd;b</t></is></c></row>)"},
        {"external DTD on the network", R"(<!DOCTYPE worksheet SYSTEM "http://192.0.2.1/evil.dtd">)",
         R"(<row r="1"><c r="A1" t="inlineStr"><is><t>ab</t></is></c></row>)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path path = writeZip(package(worksheet(c.cell, c.prologue)));
        ASSERT_EQ(failureOf(path), "");
        Application app;
        auto book = readXlsx(app, path.string());
        EXPECT_EQ(book->sheet(1).cells(1, 1).text(), "ab");  // the reference reads as nothing
    }
    // Entities made of entities are refused before any of them is expanded.
    fs::path laughing =
        writeZip(package(worksheet(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>a&e9;b</t></is></c></row>)",
                                   "<!DOCTYPE worksheet [" + laughs + "]>")));
    EXPECT_EQ(failureOf(laughing).rfind("der Teil xl/worksheets/sheet1.xml ist kein gültiges XML", 0), 0u);
    // In the shared strings and in attributes alike.
    fs::path strings =
        writeZip(package(worksheet(R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" s="&e;"><v>2</v></c></row>)",
                                   R"(<!DOCTYPE worksheet [<!ENTITY e "1">]>)"),
                         R"(<!DOCTYPE sst [<!ENTITY e "GEHEIM">]><sst><si><t>a&e;b</t></si></sst>)"));
    Application app;
    auto book = readXlsx(app, strings.string());
    EXPECT_EQ(book->sheet(1).cells(1, 1).text(), "ab");
    EXPECT_EQ(book->sheet(1).cells(1, 2).text(), "2");
}
