// Opening .xlsx files: every package here is built in the test from its XML parts, so each
// case shows exactly what the reader is given.
#include "common/errors.hpp"
#include "common/host/model/dump.hpp"
#include "common/host/workbook_files.hpp"
#include "common/host/xlsx/xlsx_reader.hpp"
#include "common/host/xlsx/xlsx_writer.hpp"
#include "support/test_support.hpp"

#include <gtest/gtest.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

using namespace host;
namespace fs = std::filesystem;

namespace {

using Parts = std::map<std::string, std::string>;

// These namespace declarations go on every part root: the main SpreadsheetML namespace as default,
// and r for the relationship ids the sheet list uses.
const char* const kMain = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
                          R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";

// Wraps a worksheet body in an XML declaration and a worksheet root carrying kMain.
std::string worksheet(const std::string& body)
{
    return std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><worksheet )") + kMain + ">" + body +
           "</worksheet>";
}

/// The parts of a workbook with the given sheets (name, worksheet body) in tab order,
/// optional shared strings (the <si> items) and styles (the inside of <styleSheet>).
Parts package(const std::vector<std::pair<std::string, std::string>>& sheets, const std::string& sharedStrings = {},
              const std::string& styles = {}, const std::string& workbookTail = {}, int activeTab = 0)
{
    // Each key is a part name inside the ZIP, and each value is that part's full XML text. Callers
    // edit, add or erase entries before writing.
    Parts parts;
    // The content types give defaults for .rels and .xml and override the workbook part's type.
    // Tests swap that override to build other kinds of package.
    parts["[Content_Types].xml"] =
        R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        R"(<Default Extension="xml" ContentType="application/xml"/>)"
        R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
        R"(</Types>)";
    // The root relationships point the package at xl/workbook.xml as its main document.
    parts["_rels/.rels"] =
        R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
        R"(</Relationships>)";
    std::string sheetList, rels;
    const std::string relType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    // Sheet i+1 gets sheetId N, relationship rIdSheetN and part worksheets/sheetN.xml, all with
    // the same N. With two sheets, N is 1 and 2 in the order given.
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        std::string n = std::to_string(i + 1);
        sheetList += R"(<sheet name=")" + sheets[i].first + R"(" sheetId=")" + n + R"(" r:id="rIdSheet)" + n + R"("/>)";
        rels += R"(<Relationship Id="rIdSheet)" + n + R"(" Type=")" + relType +
                R"(worksheet" Target="worksheets/sheet)" + n + R"(.xml"/>)";
        parts["xl/worksheets/sheet" + n + ".xml"] = worksheet(sheets[i].second);
    }
    // The shared strings and styles parts, and their relationships, exist only when their text is
    // non-empty, so package with only sheets has neither.
    if (!sharedStrings.empty()) {
        rels += R"(<Relationship Id="rIdStrings" Type=")" + relType + R"(sharedStrings" Target="sharedStrings.xml"/>)";
        parts["xl/sharedStrings.xml"] = std::string("<sst ") + kMain + ">" + sharedStrings + "</sst>";
    }
    if (!styles.empty()) {
        rels += R"(<Relationship Id="rIdStyles" Type=")" + relType + R"(styles" Target="styles.xml"/>)";
        parts["xl/styles.xml"] = std::string("<styleSheet ") + kMain + ">" + styles + "</styleSheet>";
    }
    // activeTab counts from 0, so passing 2 makes the third tab active. workbookTail goes after
    // </sheets>, where definedNames belong.
    parts["xl/workbook.xml"] = std::string("<workbook ") + kMain + R"(><bookViews><workbookView activeTab=")" +
                               std::to_string(activeTab) + R"("/></bookViews><sheets>)" + sheetList + "</sheets>" +
                               workbookTail + "</workbook>";
    // A test may insert further relationships before the closing tag, as the theme test does.
    parts["xl/_rels/workbook.xml.rels"] =
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)" + rels +
        "</Relationships>";
    return parts;
}

fs::path writeZip(const Parts& parts, const std::string& fileName = "book.xlsx")
{
    // Every call with the default name rewrites the same file, and ZIP_TRUNCATE discards whatever
    // archive was there.
    fs::path path = testsupport::scratchDir() / fileName;
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    for (const auto& [name, content] : parts) {
        // With freep 0 libzip uses the strings in place and reads them when zip_close writes the
        // archive. The parts map must therefore stay alive until then, as the caller's map does
        // here.
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        EXPECT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE), 0);
    }
    // Failures here are EXPECTs, not ASSERTs, so the path is returned even when writing failed,
    // and the read that follows reports its own failure.
    EXPECT_EQ(zip_close(archive), 0);
    return path;
}

// Writes the parts to the default scratch file and reads it back as a workbook of app.
std::unique_ptr<Workbook> read(Application& app, const Parts& parts) { return readXlsx(app, writeZip(parts).string()); }

/// The message of the EFileError that reading gives, or "" when it reads.
std::string readFailure(const fs::path& path, const PackageReadLimits& limits = {})
{
    // Each call reads into its own Application. Only EFileError is caught, so any other exception
    // fails the test.
    Application app;
    try {
        readXlsx(app, path.string(), limits);
    } catch (const common::EFileError& e) {
        return e.what();
    }
    return "";
}

std::string prefix(const fs::path& path)
{
    // Every refusal message starts with this sentence naming the file, and the tests compare the
    // reason that follows it.
    return "Die Arbeitsmappe " + path.string() + " kann nicht gelesen werden: ";
}

}  // namespace

// ------------------------------------------------------------------ values

TEST(XlsxReader, ReadsSharedAndInlineStringsNumbersAndConstants)
{
    Application app;
    // The four <si> items are indexes 0 to 3. A1, B1 and C1 use the first three, and E3 takes the
    // last, empty one. The cells of row 5 carry no r attribute.
    auto book = read(app, package({{"Positionsteil", R"(<sheetData>
        <row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>2</v></c></row>
        <row r="2"><c r="A2" t="inlineStr"><is><t>01.02.0010</t></is></c>
                   <c r="B2" t="inlineStr"><is><r><t>Beton </t></r><r><rPr><b/></rPr><t>C25/30</t></r></is></c></row>
        <row r="3"><c r="A3"><v>12.5</v></c><c r="B3" t="n"><v>-1E-3</v></c><c r="C3" t="b"><v>1</v></c>
                   <c r="D3" t="e"><v>#N/A</v></c><c r="E3" t="s"><v>3</v></c></row>
        <row r="5"><c><v>7</v></c><c><v>8</v></c></row>
      </sheetData>)"}},
                                  R"(<si><t>Ordnungszahl</t></si>
        <si><r><t>Zeile 1</t></r><r><rPr><i/></rPr><t>_x000D_
Zeile 2</t></r><rPh><t>ignored</t></rPh></si>
        <si><t xml:space="preserve"> </t></si><si><t></t></si>)"));
    Worksheet& sheet = book->sheet(1);
    EXPECT_EQ(sheet.name(), "Positionsteil");
    EXPECT_EQ(sheet.cellAt(1, 1)->kind, CellKind::Text);
    EXPECT_EQ(sheet.cellAt(1, 1)->text, "Ordnungszahl");
    // The phonetic <rPh> text is left out, and the decoded carriage return comes before the
    // literal newline that follows it in the file.
    EXPECT_EQ(sheet.cellAt(1, 2)->text, "Zeile 1\r\nZeile 2");  // rich runs joined, _x000D_ decoded
    EXPECT_EQ(sheet.cellAt(1, 3)->text, " ");                   // whitespace is text too
    // An ordinal number stays text, never becomes a number.
    EXPECT_EQ(sheet.cellAt(2, 1)->kind, CellKind::Text);
    EXPECT_EQ(sheet.cells(2, 1).text(), "01.02.0010");
    // The two runs of the inline string are joined, and the bold run's formatting is not part of
    // the text.
    EXPECT_EQ(sheet.cells(2, 2).text(), "Beton C25/30");
    EXPECT_EQ(sheet.cellAt(3, 1)->kind, CellKind::Number);
    EXPECT_DOUBLE_EQ(sheet.cellAt(3, 1)->number, 12.5);
    // The file stores 12.5 with a point, and the shown text uses the locale's comma.
    EXPECT_EQ(sheet.cells(3, 1).text(), "12,5");
    // -1E-3 in exponent notation reads as -0.001, and t="n" reads like a cell with no type.
    EXPECT_DOUBLE_EQ(sheet.cellAt(3, 2)->number, -0.001);
    // A boolean 1 shows as the German word for TRUE.
    EXPECT_EQ(sheet.cells(3, 3).text(), "WAHR");
    // An error value keeps its code as the shown text.
    EXPECT_EQ(sheet.cells(3, 4).text(), "#N/A");
    // The empty shared string gives an empty text, not a missing cell.
    EXPECT_EQ(sheet.cells(3, 5).text(), "");
    // Cells without references follow each other from column A.
    EXPECT_DOUBLE_EQ(sheet.cellAt(5, 1)->number, 7);
    EXPECT_DOUBLE_EQ(sheet.cellAt(5, 2)->number, 8);
    // Row 4 is absent from the file, and the used range still ends at row 5.
    EXPECT_EQ(sheet.usedRange().lastRow(), 5);
}

TEST(XlsxReader, FormulasKeepTheResultsTheSavingProgramStored)
{
    Application app;
    // B1 holds 12.5, the value VLOOKUP finds for "Beton" in A1:B1.
    auto book = read(app, package({{"Positionsteil", R"(<sheetData>
        <row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1"><v>12.5</v></c></row>
        <row r="2"><c r="A2"><f>VLOOKUP("Beton",A1:B1,2,FALSE)</f><v>12.5</v></c>
                   <c r="B2" t="str"><f>A1&amp;" C25/30"</f><v>Beton C25/30</v></c>
                   <c r="C2" t="e"><f>VLOOKUP("Stahl",A1:B1,2,FALSE)</f><v>#N/A</v></c>
                   <c r="D2" t="e"><f>1/0</f><v>#DIV/0!</v></c>
                   <c r="E2" t="str"><f>IF(B1&gt;0,"","x")</f><v></v></c>
                   <c r="F2" t="b"><f>B1&gt;0</f><v>1</v></c></row>
      </sheetData>)"}},
                                  R"(<si><t>Beton</t></si>)"));
    Worksheet& sheet = book->sheet(1);
    ASSERT_EQ(sheet.cellAt(2, 1)->kind, CellKind::Formula);
    // <f> holds the formula without "=" and with XML escapes. formula() adds the "=", and the
    // entities read as plain characters (&amp; as &, &gt; as >).
    EXPECT_EQ(sheet.cells(2, 1).formula(), "=VLOOKUP(\"Beton\",A1:B1,2,FALSE)");
    // Until something changes, text() shows the stored <v> rather than a computed result.
    EXPECT_EQ(sheet.cells(2, 1).text(), "12,5");
    // formulaValue gives the stored result with its type, a number here.
    FormulaValue value = sheet.formulaValue(2, 1);
    EXPECT_EQ(value.kind, FormulaValue::Kind::Number);
    EXPECT_DOUBLE_EQ(value.number, 12.5);
    // A text result keeps its formula and shows the stored text.
    EXPECT_EQ(sheet.cells(2, 2).formula(), "=A1&\" C25/30\"");
    EXPECT_EQ(sheet.cells(2, 2).text(), "Beton C25/30");
    // Error results keep their stored code as text.
    EXPECT_EQ(sheet.cells(2, 3).text(), "#N/A");
    EXPECT_EQ(sheet.cells(2, 4).text(), "#DIV/0!");
    // An empty stored text result shows as empty but keeps its formula.
    EXPECT_EQ(sheet.cells(2, 5).text(), "");
    EXPECT_EQ(sheet.cells(2, 5).formula(), "=IF(B1>0,\"\",\"x\")");
    EXPECT_EQ(sheet.cells(2, 6).text(), "WAHR");

    // Once the workbook changes, what was stored no longer holds.
    sheet.cells(1, 2).setValue(99.0);
    EXPECT_NE(sheet.cells(2, 1).text(), "12,5");
    EXPECT_NE(sheet.cells(2, 2).text(), "Beton C25/30");
}

TEST(XlsxReader, SharedFormulasAreMovedToEachCellOfTheirRange)
{
    Application app;
    // E2 is the master of shared formula 0 over E2:F4. The other cells give only si and take the
    // master's text, moved by their offset from E2. G4 is the master of group 1 over G4:G5.
    auto book = read(app, package({{"Positionsteil", R"(<sheetData>
        <row r="2"><c r="E2"><f t="shared" ref="E2:F4" si="0">ROUND($C$2*D2,2)+SUM(C:C)+'Alte Preise'!B2+LOG10(A$1)&amp;"D2"</f><v>1</v></c>
                   <c r="F2"><f t="shared" si="0"/><v>2</v></c></row>
        <row r="3"><c r="E3"><f t="shared" si="0"/><v>3</v></c></row>
        <row r="4"><c r="E4"><f t="shared" si="0"/><v>4</v></c>
                   <c r="G4"><f t="shared" ref="G4:G5" si="1">SUM(7:9)-A1</f><v>5</v></c></row>
        <row r="5"><c r="G5"><f t="shared" si="1"/><v>6</v></c>
                   <c r="H5"><f t="shared" si="7"/><v>8</v></c></row>
      </sheetData>)"}}));
    Worksheet& sheet = book->sheet(1);
    EXPECT_EQ(sheet.cells(2, 5).formula(), "=ROUND($C$2*D2,2)+SUM(C:C)+'Alte Preise'!B2+LOG10(A$1)&\"D2\"");
    // F2 is one column right of E2. Relative columns shift (D2 to E2, C:C to D:D, B2 to C2, A$1 to
    // B$1), and so does the reference to the other sheet, while $C$2 stays. Neither LOG10, a
    // function name, nor the quoted "D2" is touched.
    EXPECT_EQ(sheet.cells(2, 6).formula(), "=ROUND($C$2*E2,2)+SUM(D:D)+'Alte Preise'!C2+LOG10(B$1)&\"D2\"");
    // E3 is one row down. Relative rows shift (D2 to D3, B2 to B3), while A$1 with its absolute
    // row and the whole column C:C stay.
    EXPECT_EQ(sheet.cells(3, 5).formula(), "=ROUND($C$2*D3,2)+SUM(C:C)+'Alte Preise'!B3+LOG10(A$1)&\"D2\"");
    EXPECT_EQ(sheet.cells(4, 5).formula(), "=ROUND($C$2*D4,2)+SUM(C:C)+'Alte Preise'!B4+LOG10(A$1)&\"D2\"");
    // The moved formula still shows its stored result, 4, before anything changes.
    EXPECT_EQ(sheet.cells(4, 5).text(), "4");
    // G5 is one row below its master G4, so the row range 7:9 becomes 8:10 and A1 becomes A2.
    EXPECT_EQ(sheet.cells(5, 7).formula(), "=SUM(8:10)-A2");
    // A reference to a master that is not there keeps the stored value.
    EXPECT_EQ(sheet.cellAt(5, 8)->kind, CellKind::Number);
    EXPECT_EQ(sheet.cells(5, 8).text(), "8");
}

// ------------------------------------------------------------------ styles and layout

TEST(XlsxReader, MapsCellFormatsToTheHostsStyles)
{
    const std::string styles = R"(
      <numFmts count="1"><numFmt numFmtId="164" formatCode="#,###,##0.00"/></numFmts>
      <fonts count="3"><font><sz val="11"/><color theme="1"/><name val="Calibri"/></font>
        <font><b/><sz val="11"/><name val="Calibri"/></font>
        <font><b val="0"/><color rgb="FF0000FF"/></font></fonts>
      <fills count="6"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill>
        <fill><patternFill patternType="solid"><fgColor rgb="FFC0C0C0"/><bgColor indexed="64"/></patternFill></fill>
        <fill><patternFill patternType="solid"><fgColor rgb="FFCCFFFF"/></patternFill></fill>
        <fill><patternFill patternType="solid"><fgColor indexed="43"/></patternFill></fill>
        <fill><patternFill patternType="solid"><fgColor rgb="FFFEFF9A"/></patternFill></fill></fills>
      <borders count="2"><border><left/><right/><top/><bottom/><diagonal/></border>
        <border><left style="thin"><color indexed="64"/></left><right style="hair"/><top style="thin"/><bottom style="none"/></border></borders>
      <cellXfs count="9">
        <xf numFmtId="0" fontId="0" fillId="0" borderId="0"/>
        <xf numFmtId="164" fontId="0" fillId="0" borderId="0" applyNumberFormat="1"/>
        <xf numFmtId="49" fontId="1" fillId="0" borderId="0"/>
        <xf numFmtId="2" fontId="2" fillId="2" borderId="0"><alignment horizontal="right"/></xf>
        <xf numFmtId="3" fontId="0" fillId="3" borderId="1"><alignment horizontal="center"/></xf>
        <xf numFmtId="4" fontId="0" fillId="4" borderId="0"><alignment horizontal="left"/></xf>
        <xf numFmtId="1" fontId="0" fillId="5" borderId="0"><alignment horizontal="general"/></xf>
        <xf numFmtId="0" fontId="0" fillId="0" borderId="0"><alignment horizontal="right"/></xf>
      </cellXfs>)";
    Application app;
    // Column B has style 1 and width 15.71, C:D have width 30.71, and E has customWidth 0. Row 1
    // gives A1 to F1 a different xf each, and row 2 has B2 without s and C2 with xf 7.
    auto book = read(app, package({{"Tabelle1", R"(
      <cols><col min="2" max="2" width="15.7109375" customWidth="1" style="1"/>
            <col min="3" max="4" width="30.7109375" customWidth="1"/><col min="5" max="5" width="9" customWidth="0"/></cols>
      <sheetData>
        <row r="1"><c r="A1" s="2"/><c r="B1" s="1"><v>1234.5</v></c><c r="C1" s="3"><v>2</v></c><c r="D1" s="4"/>
                   <c r="E1" s="5"/><c r="F1" s="6"/></row>
        <row r="2"><c r="B2"><v>1234.5</v></c><c r="C2" s="7"/></row>
      </sheetData>)"}},
                                  {}, styles));
    Worksheet& sheet = book->sheet(1);
    CellStyle a1 = sheet.effectiveStyle(1, 1);
    // xf 2 uses built-in id 49, the text format "@", and font 1, which is bold.
    EXPECT_EQ(a1.numberFormat, "@");
    EXPECT_EQ(a1.bold, true);
    EXPECT_FALSE(a1.fontColor);  // the default font's colour is no setting
    EXPECT_FALSE(a1.interiorColorIndex);
    // xf 1 applies custom format 164, so 1234.5 shows as "1.234,50" with the German separators.
    EXPECT_EQ(sheet.cells(1, 2).text(), "1.234,50");
    CellStyle c1 = sheet.effectiveStyle(1, 3);
    // xf 3 uses built-in id 2, "0.00". Font 2's b val="0" reads as not bold. Fill 2's foreground
    // C0C0C0 maps to grey, and its bgColor is not used.
    EXPECT_EQ(c1.numberFormat, "0.00");
    EXPECT_FALSE(c1.bold);
    EXPECT_EQ(c1.fontColor, xl::ColorBlue);  // rgb 0000FF is BGR 0xFF0000
    EXPECT_EQ(c1.interiorColorIndex, xl::ColorIndexGrey);
    EXPECT_EQ(c1.horizontalAlignment, xl::HAlignRight);
    CellStyle d1 = sheet.effectiveStyle(1, 4);
    // xf 4 uses built-in id 3, "#,##0", with fill CCFFFF. Border 1 has thin left and top, hair
    // right and bottom none, so three sides count as bordered.
    EXPECT_EQ(d1.numberFormat, "#,##0");
    EXPECT_EQ(d1.interiorColorIndex, xl::ColorIndexLightTurquoise);  // not its twin, index 20
    EXPECT_EQ(d1.borders, BorderLeft | BorderRight | BorderTop);
    EXPECT_EQ(d1.horizontalAlignment, xl::HAlignCenter);
    CellStyle e1 = sheet.effectiveStyle(1, 5);
    // xf 5 uses built-in id 4, "#,##0.00", with a fill given as a palette index rather than RGB.
    EXPECT_EQ(e1.numberFormat, "#,##0.00");
    EXPECT_EQ(e1.interiorColorIndex, xl::ColorIndexLightYellow);  // indexed 43 is palette entry 36
    EXPECT_EQ(e1.horizontalAlignment, xl::HAlignLeft);
    CellStyle f1 = sheet.effectiveStyle(1, 6);
    // xf 6 uses built-in id 1, "0", and its explicit general alignment sets no alignment.
    EXPECT_EQ(f1.numberFormat, "0");
    EXPECT_EQ(f1.interiorColorIndex, xl::ColorIndexLightYellow);  // FEFF9A: the nearest entry
    EXPECT_FALSE(f1.horizontalAlignment);

    // Widths lose their fraction: 15.7109375 reads as 15 and 30.7109375 as 30. The col with min 3
    // and max 4 gives both columns that width.
    EXPECT_EQ(sheet.columnSettings(2)->width, 15);
    EXPECT_EQ(sheet.columnSettings(3)->width, 30);
    EXPECT_EQ(sheet.columnSettings(4)->width, 30);
    // customWidth="0" leaves column 5 without a width setting of its own.
    EXPECT_TRUE(sheet.columnSettings(5) == nullptr || !sheet.columnSettings(5)->width);
    // A cell without a format of its own has the first one (General), as in the spreadsheet;
    // the column's format is for the cells that are not there yet.
    EXPECT_EQ(sheet.cells(2, 2).text(), "1234,5");
    // Row 3 has no cell in column B, so B3 takes column B's style 1.
    EXPECT_EQ(sheet.effectiveStyle(3, 2).numberFormat, "#,###,##0.00");
}

TEST(XlsxReader, ThemeColoursAreResolvedWithTheirTint)
{
    // Font 1 uses theme colour 5 darkened by a quarter. Fill 2 uses theme 0 darkened by about a
    // quarter, and fill 3 uses theme 4 lightened by about 0.8.
    const std::string styles =
        R"(<fonts count="2"><font><color theme="1"/></font><font><color theme="5" tint="-0.25"/></font></fonts>
      <fills count="4"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill>
        <fill><patternFill patternType="solid"><fgColor theme="0" tint="-0.249977111117893"/></patternFill></fill>
        <fill><patternFill patternType="solid"><fgColor theme="4" tint="0.7999816888943144"/></patternFill></fill></fills>
      <borders count="1"><border/></borders>
      <cellXfs count="3"><xf/><xf fontId="1" fillId="2"/><xf fontId="0" fillId="3"/></cellXfs>)";
    Parts parts =
        package({{"A", R"(<sheetData><row r="1"><c r="A1" s="1"/><c r="B1" s="2"/></row></sheetData>)"}}, {}, styles);
    // The colour scheme lists dk1, lt1, dk2, lt2 and then the accents. Theme indexes 0 and 1 mean
    // lt1 and dk1, and 2 and 3 mean lt2 and dk2, so theme 5 is accent2 FF0000 and theme 4 is
    // accent1 FFFF00.
    parts["xl/theme/theme1.xml"] =
        R"(<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" name="Office"><a:themeElements>)"
        R"(<a:clrScheme name="Office"><a:dk1><a:sysClr val="windowText" lastClr="000000"/></a:dk1>)"
        R"(<a:lt1><a:sysClr val="window" lastClr="FFFFFF"/></a:lt1><a:dk2><a:srgbClr val="44546A"/></a:dk2>)"
        R"(<a:lt2><a:srgbClr val="E7E6E6"/></a:lt2><a:accent1><a:srgbClr val="FFFF00"/></a:accent1>)"
        R"(<a:accent2><a:srgbClr val="FF0000"/></a:accent2></a:clrScheme></a:themeElements></a:theme>)";
    std::string& rels = parts["xl/_rels/workbook.xml.rels"];
    // The reader reaches the theme through a workbook relationship, inserted before the closing
    // tag.
    rels.insert(
        rels.find("</Relationships>"),
        R"(<Relationship Id="rIdTheme" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme" Target="theme/theme1.xml"/>)");
    Application app;
    auto book = read(app, parts);
    CellStyle a1 = book->sheet(1).effectiveStyle(1, 1);
    // 0xFF less a quarter is 0xBF, so FF0000 darkens to BF0000.
    EXPECT_EQ(a1.fontColor, 0x0000BF);                     // accent 2, a quarter darker: BF0000 as BGR
    EXPECT_EQ(a1.interiorColorIndex, xl::ColorIndexGrey);  // white, a quarter darker: BFBFBF
    CellStyle b1 = book->sheet(1).effectiveStyle(1, 2);
    EXPECT_FALSE(b1.fontColor);            // the default text colour
    // Lightening by 0.8 moves a zero channel to 0.8 of 255, which is 204 or 0xCC, so FFFF00
    // becomes FFFFCC.
    EXPECT_EQ(b1.interiorColorIndex, 19);  // light yellow FFFFCC
}

TEST(XlsxReader, ACellsOwnFormatWinsOverItsColumns)
{
    // xf 0 is General and xf 1 the custom "0.000", and column A has style 1.
    const std::string styles = R"(<numFmts count="1"><numFmt numFmtId="164" formatCode="0.000"/></numFmts>
      <fonts count="1"><font/></fonts><fills count="1"><fill/></fills><borders count="1"><border/></borders>
      <cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="164"/></cellXfs>)";
    Application app;
    auto book = read(app, package({{"Tabelle1", R"(<cols><col min="1" max="1" width="10" style="1"/></cols>
      <sheetData><row r="1"><c r="A1" s="0"><v>2.5</v></c></row><row r="2"><c r="A2" s="1"><v>2.5</v></c></row>
      </sheetData>)"}},
                                  {}, styles));
    // In the file, A1's format is General whatever its column says.
    EXPECT_EQ(book->sheet(1).cells(1, 1).text(), "2,5");
    // A2's own xf 1 shows three decimals.
    EXPECT_EQ(book->sheet(1).cells(2, 1).text(), "2,500");
    // Row 3 has no cell, so A3 shows the column's format.
    EXPECT_EQ(book->sheet(1).effectiveStyle(3, 1).numberFormat, "0.000");
}

TEST(XlsxReader, SheetsComeInTabOrderWithNamesViewsAndGroups)
{
    Application app;
    // package builds three placeholder sheets with activeTab 2. The workbook part is then
    // rewritten so that tab order and part names differ.
    Parts parts = package(
        {{"x", ""}, {"y", ""}, {"z", ""}}, {}, {},
        R"(<definedNames><definedName name="_xlnm.Print_Titles" localSheetId="2">Positionsteil!$7:$7</definedName>)"
        R"(<definedName name="_xlnm.Print_Area" localSheetId="2">Positionsteil!$A:$F</definedName></definedNames>)",
        2);
    // Tab order is the order of <sheets>, whatever the parts are called.
    parts["xl/workbook.xml"] =
        std::string("<workbook ") + kMain +
        R"(><bookViews><workbookView activeTab="2"/></bookViews><sheets>)"
        R"(<sheet name="Regelungen" sheetId="5" r:id="rIdSheet3"/>)"
        R"(<sheet name="Übersicht der Leistungsbereiche" sheetId="4" r:id="rIdSheet1"/>)"
        R"(<sheet name="Positionsteil" sheetId="1" r:id="rIdSheet2"/></sheets>)"
        R"(<definedNames><definedName name="_xlnm.Print_Titles" localSheetId="2">Positionsteil!$7:$7</definedName>)"
        R"(<definedName name="_xlnm.Print_Area" localSheetId="2">Positionsteil!$A:$F</definedName></definedNames>)"
        "</workbook>";
    // The frozen pane splits after column A and row 7. The selection taken is that of the active
    // pane, bottomRight, so A8 is selected, not topRight's B1. The page margins are in inches.
    parts["xl/worksheets/sheet2.xml"] = worksheet(R"(
      <sheetViews><sheetView tabSelected="1" zoomScale="85" workbookViewId="0">
        <pane xSplit="1" ySplit="7" topLeftCell="B8" activePane="bottomRight" state="frozen"/>
        <selection pane="topRight" activeCell="B1" sqref="B1"/>
        <selection pane="bottomRight" activeCell="A8" sqref="A8"/></sheetView></sheetViews>
      <sheetData><row r="8"><c r="A8" t="inlineStr"><is><t>01.0010</t></is></c></row>
        <row r="9" outlineLevel="1"/><row r="10" outlineLevel="2" hidden="1"/></sheetData>
      <printOptions horizontalCentered="1"/>
      <pageMargins left="0.5" right="0.25" top="1" bottom="1" header="0.3" footer="0.3"/>
      <pageSetup orientation="landscape" scale="90"/>)");
    // sheet3.xml holds the 3 that the first tab shows.
    parts["xl/worksheets/sheet3.xml"] = worksheet(R"(<sheetData><row r="1"><c r="A1"><v>3</v></c></row></sheetData>)");
    auto book = read(app, parts);
    ASSERT_EQ(book->sheetCount(), 3);
    EXPECT_EQ(book->sheet(1).name(), "Regelungen");
    EXPECT_EQ(book->sheet(2).name(), "Übersicht der Leistungsbereiche");
    EXPECT_EQ(book->sheet(3).name(), "Positionsteil");
    EXPECT_EQ(book->sheet(1).cells(1, 1).text(), "3");
    Worksheet& positions = book->sheet("Positionsteil");
    // activeTab 2 counts from 0, so the third tab is the active one.
    EXPECT_EQ(&book->activeSheet(), &positions);
    EXPECT_EQ(positions.view().zoom, 85);
    EXPECT_TRUE(positions.view().freezePanes);
    EXPECT_EQ(positions.view().splitRow, 7);
    EXPECT_EQ(positions.view().splitColumn, 1);
    EXPECT_EQ(positions.selectedRow(), 8);
    EXPECT_EQ(positions.selectedColumn(), 1);
    EXPECT_EQ(positions.rowOutlineLevel(8), 0);
    EXPECT_EQ(positions.rowOutlineLevel(9), 1);
    EXPECT_EQ(positions.rowOutlineLevel(10), 2);
    const PageSetup& page = positions.pageSetup();
    // The sheet name before "!" is dropped from the print titles and the print area.
    EXPECT_EQ(page.printTitleRows, "$7:$7");
    EXPECT_EQ(page.printArea, "$A:$F");
    EXPECT_EQ(page.orientation, xl::Landscape);
    EXPECT_EQ(page.zoom, 90);
    EXPECT_TRUE(page.centerHorizontally);
    // Margins convert at 72 points per inch: 0.5 gives 36, 0.25 gives 18 and 1 gives 72.
    EXPECT_EQ(page.leftMargin, 36);
    EXPECT_EQ(page.rightMargin, 18);
    EXPECT_EQ(page.topMargin, 72);

    // Workbooks.Open makes the workbook active and remembers where it came from. A
    // workbook with macros reads alike; the macros are left alone.
    std::string& types = parts["[Content_Types].xml"];
    types.replace(types.find("vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"),
                  std::string("vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml").size(),
                  "vnd.ms-excel.sheet.macroEnabled.main+xml");
    parts["xl/vbaProject.bin"] = std::string("\xD0\xCF\x11\xE0 macros", 11);
    fs::path path = writeZip(parts, "Angebot.xlsm");
    // openWorkbook, unlike readXlsx, adds the workbook to app and records its path.
    Workbook& opened = host::openWorkbook(app, path.string());
    EXPECT_EQ(&app.activeWorkbook(), &opened);
    EXPECT_EQ(opened.path(), path.string());
    // The application's active sheet is the opened workbook's active tab.
    EXPECT_EQ(app.activeSheet().name(), "Positionsteil");
}

TEST(XlsxReader, NamespacePrefixedPartsReadAlike)
{
    Application app;
    Parts parts = package({{"Positionsteil", ""}});
    // Every element carries the x prefix bound to the main namespace. The reader goes by
    // namespace, not by prefix.
    parts["xl/worksheets/sheet1.xml"] =
        R"(<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:sheetData>)"
        R"(<x:row r="3"><x:c r="B3" t="inlineStr"><x:is><x:t>Menge</x:t></x:is></x:c></x:row></x:sheetData></x:worksheet>)";
    auto book = read(app, parts);
    EXPECT_EQ(book->sheet(1).cells(3, 2).text(), "Menge");
}

// ------------------------------------------------------------------ malformed and hostile files

TEST(XlsxReader, RefusesMalformedFilesWithAClearMessage)
{
    // Each case gives a label, the package and the start of the reason expected after prefix().
    struct Case {
        const char* what;
        Parts parts;
        const char* reason;
    };
    Parts noWorkbook = package({{"A", ""}});
    noWorkbook.erase("xl/workbook.xml");
    // The <c> element is never closed, so sheet1.xml is not well-formed XML.
    Parts badXml = package({{"A", "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></row></sheetData>"}});
    Parts noSheetPart = package({{"A", ""}});
    noSheetPart.erase("xl/worksheets/sheet1.xml");
    Parts noContentTypes = package({{"A", ""}});
    noContentTypes.erase("[Content_Types].xml");
    // Two names that differ only in case count as the same name.
    Parts twins = package({{"Preise", ""}, {"PREISE", ""}});
    // Builds a one-sheet package whose workbook override declares the given content type instead.
    auto withMainType = [](const std::string& type) {
        Parts parts = package({{"A", ""}});
        std::string& types = parts["[Content_Types].xml"];
        std::string old = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
        types.replace(types.find(old), old.size(), type);
        return parts;
    };
    // XFD is the last column, so XFE is refused, and row 1048577 is one past the last row. A cell
    // whose reference names row 1 inside row 2 is refused too. Numbers in the file use a point, so
    // "12,5" is no number.
    const std::vector<Case> cases = {
        {"missing workbook", noWorkbook, "der Teil xl/workbook.xml fehlt"},
        {"bad XML", badXml, "der Teil xl/worksheets/sheet1.xml ist kein gültiges XML"},
        {"missing sheet part", noSheetPart, "der Teil xl/worksheets/sheet1.xml fehlt"},
        {"no content types", noContentTypes, "der Teil [Content_Types].xml fehlt"},
        {"column beyond XFD", package({{"A", R"(<sheetData><row r="1"><c r="XFE1"><v>1</v></c></row></sheetData>)"}}),
         "die Zelle „XFE1“ im Blatt „A“ liegt außerhalb"},
        {"row beyond the last",
         package({{"A", R"(<sheetData><row r="1048577"><c r="A1048577"><v>1</v></c></row></sheetData>)"}}),
         "die Zeile 1048577 im Blatt „A“ liegt außerhalb"},
        {"cell of another row", package({{"A", R"(<sheetData><row r="2"><c r="A1"><v>1</v></c></row></sheetData>)"}}),
         "die Zelle „A1“ im Blatt „A“ liegt außerhalb"},
        {"shared string missing",
         package({{"A", R"(<sheetData><row r="1"><c r="A1" t="s"><v>4</v></c></row></sheetData>)"}}),
         "der gemeinsame Text Nr. 4 fehlt (Blatt „A“, Zelle A1)"},
        {"number that is none",
         package({{"A", R"(<sheetData><row r="1"><c r="A1"><v>12,5</v></c></row></sheetData>)"}}),
         "der Wert „12,5“ ist keine Zahl (Blatt „A“, Zelle A1)"},
        {"no sheets", package({}), "die Arbeitsmappe enthält kein Tabellenblatt"},
        {"sheet name twice", twins, "der Tabellenname „PREISE“ kommt zweimal vor"},
        {"bad sheet name", package({{"a/b", ""}}), "der Tabellenname „a/b“ ist ungültig"},
        {"binary workbook", withMainType("application/vnd.ms-excel.sheet.binary.macroEnabled.main"),
         "die Arbeitsmappe ist im Binärformat (.xlsb) gespeichert"},
        {"text document",
         withMainType("application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"),
         "die Datei ist keine Arbeitsmappe im Format .xlsx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path path = writeZip(c.parts);
        std::string message = readFailure(path);
        // rfind(..., 0) returning 0 means the message starts with prefix and reason, so further
        // detail may follow.
        EXPECT_EQ(message.rfind(prefix(path) + c.reason, 0), 0u) << message;
    }
}

TEST(XlsxReader, RefusesWhatIsNoZipArchiveOrIsCutShort)
{
    fs::path dir = testsupport::scratchDir();
    fs::path text = dir / "bill.xlsx";
    // A semicolon-separated text file with an .xlsx name.
    testsupport::writeFile(text, "Ordnungszahl;Text\n01.0010;Beton\n");
    EXPECT_EQ(readFailure(text), prefix(text) + "die Datei ist kein ZIP-Archiv");

    fs::path legacy = dir / "old.xlsx";  // an .xls or an encrypted workbook
    testsupport::writeFile(legacy, std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\0'));
    EXPECT_EQ(readFailure(legacy),
              prefix(legacy) + "die Datei ist verschlüsselt oder im alten .xls-Format gespeichert");

    fs::path missing = dir / "missing.xlsx";
    // A path that does not exist.
    EXPECT_EQ(readFailure(missing), prefix(missing) + "die Datei gibt es nicht");

    fs::path folder = dir / "folder.xlsx";
    fs::create_directory(folder);
    // A directory that has the .xlsx name.
    EXPECT_EQ(readFailure(folder), prefix(folder) + "der Name bezeichnet einen Ordner, keine Arbeitsmappe");

    fs::path empty = dir / "empty.xlsx";
    testsupport::writeFile(empty, "");
    // For an empty file only the prefix is checked, and the reason is left open.
    EXPECT_EQ(readFailure(empty).rfind(prefix(empty), 0), 0u);

    // Cut anywhere, a workbook is refused, never read in part and never a crash.
    std::string whole = testsupport::readFile(
        writeZip(package({{"A", R"(<sheetData><row r="1"><c r="A1"><v>1</v></c></row></sheetData>)"}})));
    // The cuts keep a quarter, a half, all but 30 bytes and all but the last byte. The last two
    // cut into the directory records a ZIP archive keeps at its end.
    for (std::size_t length : {whole.size() / 4, whole.size() / 2, whole.size() - 30, whole.size() - 1}) {
        SCOPED_TRACE(length);
        fs::path cut = dir / ("cut" + std::to_string(length) + ".xlsx");
        testsupport::writeFile(cut, whole.substr(0, length));
        // Any refusal with the prefix passes, and no particular reason is required.
        EXPECT_EQ(readFailure(cut).rfind(prefix(cut), 0), 0u);
    }
}

TEST(XlsxReader, CapsWhatPartsInflateTo)
{
    // Eight MiB of blanks pack into a few KiB.
    std::string padding(8u << 20, ' ');
    // The blanks after <sheetData/> are whitespace inside the root element, so the part stays
    // valid XML and only its inflated size matters.
    Parts bomb = package({{"A", "<sheetData/>" + padding}});
    fs::path path = writeZip(bomb);
    // The archive must stay under 100 KiB, so the part inflates to far more than the file holds.
    ASSERT_LT(fs::file_size(path), 100u * 1024);

    PackageReadLimits partCap;
    // 1u << 20 caps each part at 1 MiB, which the 8 MiB sheet part exceeds.
    partCap.maxPartSize = 1u << 20;
    EXPECT_EQ(readFailure(path, partCap),
              prefix(path) + "der Teil xl/worksheets/sheet1.xml ist entpackt größer als 1 MiB");

    PackageReadLimits totalCap;
    // 4u << 20 caps all parts together at 4 MiB, which the sheet part alone exceeds.
    totalCap.maxTotalSize = 4u << 20;
    EXPECT_EQ(readFailure(path, totalCap), prefix(path) + "die entpackten Teile sind zusammen größer als 4 MiB");

    EXPECT_EQ(readFailure(path), "");  // within the default limits it reads
}

TEST(XlsxReader, CapsWhatAFewXmlBytesWouldMakeTheModelHold)
{
    // Each of these cells costs the model a whole row of 16384 cells.
    std::string farRight;
    // There are 200 rows, each with one cell in XFD, column 16384. Going by the comment above,
    // that is 200 × 16384 = 3,276,800 cells for about 8 KB of XML.
    for (int r = 1; r <= 200; ++r)
        farRight += "<row r=\"" + std::to_string(r) + "\"><c r=\"XFD" + std::to_string(r) + "\"><v>1</v></c></row>";
    // Each of these cells holds its own copy of a long text.
    std::string copies;
    // 2000 cells all use shared string 0, a text of 64 KiB. That makes 2000 × 64 KiB, about 125
    // MiB of copies, from a strings part of little more than 64 KiB.
    for (int r = 1; r <= 2000; ++r)
        copies += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\" t=\"s\"><v>0</v></c></row>";
    const std::vector<Parts> cases = {
        package({{"A", "<sheetData>" + farRight + "</sheetData>"}}),
        package({{"A", "<sheetData>" + copies + "</sheetData>"}},
                "<si><t>" + std::string(64u << 10, 'x') + "</t></si>"),
    };
    PackageReadLimits limits;
    // Both packages inflate to well under 16 MiB. The refusal expected is therefore the one about
    // the memory the sheets would take, not about part sizes.
    limits.maxTotalSize = 16u << 20;
    for (const Parts& parts : cases) {
        fs::path path = writeZip(parts);
        EXPECT_EQ(readFailure(path, limits),
                  prefix(path) + "die Tabellenblätter belegen mehr Speicher, als zulässig ist");
    }
}

// ------------------------------------------------------------------ a workbook this host saved

namespace {

/// A bill as a conversion lays it out, with every kind of setting the host keeps.
Workbook& buildBill(Application& app)
{
    // addSheet inserts before the active sheet and makes the new one active, so the tabs end as
    // Hinweistext, Teilsummen, Positionsteil.
    Workbook& book = app.addWorkbook();
    Worksheet& positions = book.sheet(1);
    positions.setName("Positionsteil");
    Worksheet& subtotals = book.addSheet();
    subtotals.setName("Teilsummen");
    Worksheet& notes = book.addSheet();
    notes.setName("Hinweistext");
    // The quotes, tab and backslash test escaping in saved texts, and the next cell tests that
    // leading blanks are kept.
    notes.cells(1, 1).setValue("Zeile mit \"Anführung\", Tab\tund \\ Rückstrich");
    notes.cells(2, 1).setValue("  führende Blanks");
    notes.view().splitRow = 2;
    notes.view().splitColumn = 1;

    // Positionsteil becomes the active sheet again after the two adds.
    positions.select();
    positions.range("A:B").setNumberFormat("@");
    positions.range("A:A").setBold(true);
    positions.range("C:C").setNumberFormat(app.locale().quantityFormat());
    positions.range("E:H").setNumberFormat(app.locale().priceFormat());
    positions.range("E:H").setHorizontalAlignment(xl::HAlignRight);
    positions.range("G:H").setInteriorColorIndex(xl::ColorIndexGrey);
    positions.columns("E:H").setColumnWidth(10);
    positions.columns("B:B").setColumnWidth(60);
    positions.cells(7, 1).setValue("Ordnungszahl");
    positions.range("A7:F7").setHorizontalAlignment(xl::HAlignCenter);
    positions.cells(8, 1).setValue("01.0010");
    positions.cells(8, 2).setValue("*** Normalposition, Typ NNN");
    positions.cells(8, 2).setFontColor(xl::ColorRed);
    positions.cells(8, 3).setValue(12.5);
    positions.cells(8, 4).setValue("m3  ");
    positions.cells(8, 7).setValue(87.1);
    positions.cells(8, 8).setValue(1);
    positions.cells(8, 7).setInteriorColorIndex(xl::ColorIndexLightTurquoise);
    positions.cells(8, 7).borderAround(1, 1, 1);
    positions.cells(8, 8).setInteriorColorIndex(xl::ColorIndexLightTurquoise);
    positions.cells(8, 8).borderAround(1, 1, 1);
    // E8 and F8 use absolute addresses. F8 multiplies quantity C8 by price E8.
    positions.cells(8, 5).setFormula("=ROUND($G$8*$H$8,2)");
    positions.cells(8, 6).setFormula("=ROUND($C$8*$E$8,2)");
    positions.cells(9, 2).setValue("LV-Gruppe 01 - Rohbau");
    positions.cells(9, 2).setFontColor(xl::ColorBlue);
    positions.cells(9, 3).setFormula("=ROUND($F$9/$E$9,3)");
    positions.cells(9, 6).setValue(-1234.5);
    // NOW() gives a result that changes with time, which the LibreOffice round trip replaces with
    // a constant.
    positions.cells(10, 6).setFormula("=NOW()");
    positions.cells(11, 2).setValue("Unterposition 1, Menge: 3 St:");
    positions.cells(11, 2).setFontColor(xl::ColorPurple);
    // 10:11 nests inside 9:12, so rows 10 and 11 get level 2.
    positions.range("9:12").group();
    positions.range("10:11").group();
    // Selecting C8 sets the selected cell kept in the sheet view.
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
    // Half an inch on each side.
    page.leftMargin = page.rightMargin = Application::inchesToPoints(0.5);

    subtotals.range("B:B").setNumberFormat(app.locale().priceFormat());
    subtotals.range("A1:B1").setBold(true);
    subtotals.cells(1, 1).setValue("Bezeichnung");
    subtotals.cells(2, 1).setValue("LV-Gruppe 01 - Rohbau");
    subtotals.cells(2, 2).setFormula("=SUM(Positionsteil!$F$8:$F$9)");
    subtotals.cells(4, 1).setValue("Gesamt");
    subtotals.cells(4, 2).setFormula("=ROUND(SUM($B$2:$B$3),2)");
    subtotals.columns("A:A").setColumnWidth(40);
    // Positionsteil is selected last, so it is the active sheet when the workbook is saved.
    positions.select();

    return book;
}

}  // namespace

TEST(XlsxReader, AWorkbookTheHostSavedReadsBackAsItWas)
{
    // The German locale gives the separators the number texts in these tests expect.
    Application app(common::LocaleSettings::german());
    Workbook& book = buildBill(app);
    fs::path path = testsupport::scratchDir() / "Rohbau.xlsx";
    host::saveWorkbookAs(book, path.string());
    // The dump of the model as saved is the reference, and the reopened workbook must dump
    // identically.
    std::string written = dumpWorkbook(book);
    Workbook& opened = host::openWorkbook(app, path.string());
    EXPECT_EQ(dumpWorkbook(opened), written);
}

TEST(XlsxReader, APrintFittedToThePageWidthReadsBackWithItsPaper)
{
    Application app(common::LocaleSettings::german());
    Workbook& book = buildBill(app);
    PageSetup& page = book.sheet("Positionsteil").pageSetup();
    // Zoom is cleared so that fitToPages applies: one page wide, with 0 for the height, on A4
    // paper.
    page.zoom.reset();
    page.fitToPages = FitToPages{1, 0};
    page.paperSize = xl::PaperA4;
    fs::path path = testsupport::scratchDir() / "Gefittet.xlsx";
    host::saveWorkbookAs(book, path.string());
    const PageSetup& opened = host::openWorkbook(app, path.string()).sheet("Positionsteil").pageSetup();
    EXPECT_FALSE(opened.zoom);
    EXPECT_EQ(opened.fitToPages, (FitToPages{1, 0}));
    EXPECT_EQ(opened.paperSize, xl::PaperA4);
}

// ------------------------------------------------------------------ a workbook LibreOffice saved

namespace {

// A small priced workbook as a spreadsheet library writes it, with results stored.
void writeLibraryWorkbook(const fs::path& path)
{
    // libxlsxwriter counts rows and columns from 0, so row 6, column 0 is A7, and columns 4 to 5
    // are E:F.
    lxw_workbook* wb = workbook_new(path.c_str());
    lxw_worksheet* positions = workbook_add_worksheet(wb, "Positionsteil");
    lxw_worksheet* subtotals = workbook_add_worksheet(wb, "Teilsummen");
    lxw_format* text = workbook_add_format(wb);
    format_set_num_format(text, "@");
    lxw_format* price = workbook_add_format(wb);
    format_set_num_format(price, "#,##0.00");
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    // Column A gets the text format and width 12, and E:F get the price format and width 15.
    worksheet_set_column(positions, 0, 0, 12, text);
    worksheet_set_column(positions, 4, 5, 15, price);
    worksheet_write_string(positions, 6, 0, "Ordnungszahl", bold);
    worksheet_write_string(positions, 6, 1, "Text", bold);
    worksheet_write_string(positions, 7, 0, "01.0010", text);
    worksheet_write_string(positions, 7, 1, "Beton C25/30", nullptr);
    worksheet_write_number(positions, 7, 2, 12.5, nullptr);
    worksheet_write_string(positions, 7, 3, "m3", nullptr);
    worksheet_write_number(positions, 7, 4, 87.1, price);
    // formula_num stores a result with the formula: 12.5 × 87.1 = 1088.75.
    worksheet_write_formula_num(positions, 7, 5, "=ROUND($C$8*$E$8,2)", price, 1088.75);
    // VLOOKUP finds "01.0010" in A8:F8 and returns the sixth column, F8, hence the same stored
    // result.
    worksheet_write_formula_num(positions, 8, 5, "=VLOOKUP(\"01.0010\",$A$8:$F$8,6,FALSE)", price, 1088.75);
    // formula_str stores a text result.
    worksheet_write_formula_str(positions, 9, 1, "=B8&\" (Nachtrag)\"", nullptr, "Beton C25/30 (Nachtrag)");
    worksheet_write_string(subtotals, 0, 0, "Bezeichnung", bold);
    worksheet_write_formula_num(subtotals, 1, 1, "=SUM(Positionsteil!$F$8:$F$8)", price, 1088.75);
    // Makes Positionsteil the sheet the file marks as active.
    worksheet_activate(positions);
    // workbook_close writes the file, and its result is the only sign the write succeeded.
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
}

}  // namespace

TEST(XlsxReader, AWorkbookSavedByLibreOfficeReadsWithItsContent)
{
    // The test is skipped where LibreOffice is not installed at this path.
    if (!fs::exists("/usr/bin/soffice")) GTEST_SKIP() << "no LibreOffice";
    fs::path dir = testsupport::scratchDir();
    fs::create_directories(dir / "in");
    fs::create_directories(dir / "out");
    fs::path source = dir / "in" / "Angebot.xlsx";
    writeLibraryWorkbook(source);
    // A profile directory in scratch keeps the run apart from any user profile. timeout bounds the
    // conversion to 180 seconds, and all output goes to soffice.log, which the assertions print on
    // failure.
    std::string command = "timeout 180 /usr/bin/soffice --headless --norestore -env:UserInstallation=file://" +
                          (dir / "profile").string() + " --convert-to xlsx --outdir " + (dir / "out").string() + " " +
                          source.string() + " >" + (dir / "soffice.log").string() + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << testsupport::readFile(dir / "soffice.log");
    fs::path saved = dir / "out" / "Angebot.xlsx";
    ASSERT_TRUE(fs::exists(saved)) << testsupport::readFile(dir / "soffice.log");

    Application app;
    // Reads LibreOffice's copy, not the file the library wrote.
    auto book = readXlsx(app, saved.string());
    ASSERT_EQ(book->sheetCount(), 2);
    EXPECT_EQ(book->sheet(1).name(), "Positionsteil");
    EXPECT_EQ(book->sheet(2).name(), "Teilsummen");
    EXPECT_EQ(book->activeSheet().name(), "Positionsteil");
    Worksheet& sheet = book->sheet(1);
    EXPECT_EQ(sheet.cells(7, 1).text(), "Ordnungszahl");
    EXPECT_EQ(sheet.effectiveStyle(7, 1).bold, true);
    EXPECT_EQ(sheet.cellAt(8, 1)->kind, CellKind::Text);
    EXPECT_EQ(sheet.cells(8, 1).text(), "01.0010");
    EXPECT_EQ(sheet.effectiveStyle(8, 1).numberFormat, "@");
    EXPECT_EQ(sheet.cells(8, 2).text(), "Beton C25/30");
    EXPECT_EQ(sheet.cells(8, 3).text(), "12,5");
    EXPECT_EQ(sheet.cells(8, 4).text(), "m3");
    EXPECT_EQ(sheet.effectiveStyle(8, 5).numberFormat, "#,##0.00");
    EXPECT_EQ(sheet.cells(8, 5).text(), "87,10");
    EXPECT_EQ(sheet.cells(8, 6).formula(), "=ROUND($C$8*$E$8,2)");
    EXPECT_EQ(sheet.cells(8, 6).text(), "1.088,75");
    // LibreOffice writes FALSE as the call FALSE(), and the reader keeps it as written.
    EXPECT_EQ(sheet.cells(9, 6).formula(), "=VLOOKUP(\"01.0010\",$A$8:$F$8,6,FALSE())");
    EXPECT_EQ(sheet.cells(9, 6).text(), "1.088,75");
    EXPECT_EQ(sheet.cells(10, 2).formula(), "=B8&\" (Nachtrag)\"");
    EXPECT_EQ(sheet.cells(10, 2).text(), "Beton C25/30 (Nachtrag)");
    EXPECT_EQ(sheet.columnSettings(5)->width, 15);
    EXPECT_EQ(book->sheet(2).cells(2, 2).formula(), "=SUM(Positionsteil!$F$8:$F$8)");
    // The formula on the other sheet shows its stored 1088.75 in German form.
    EXPECT_EQ(book->sheet(2).cells(2, 2).text(), "1.088,75");
}

TEST(XlsxReader, ABillTheHostSavedAndLibreOfficeSavedAgainReadsAsItWas)
{
    if (!fs::exists("/usr/bin/soffice")) GTEST_SKIP() << "no LibreOffice";
    Application app(common::LocaleSettings::german());
    Workbook& book = buildBill(app);
    // F10 held NOW(), whose result depends on when it is computed. A constant keeps the two dumps
    // comparable.
    book.sheet("Positionsteil").cells(10, 6).setValue(5.0);  // NOW() would be computed anew
    fs::path dir = testsupport::scratchDir();
    fs::create_directories(dir / "in");
    fs::create_directories(dir / "out");
    fs::path source = dir / "in" / "Rohbau.xlsx";
    host::saveWorkbookAs(book, source.string());
    std::string command = "timeout 180 /usr/bin/soffice --headless --norestore -env:UserInstallation=file://" +
                          (dir / "profile").string() + " --convert-to xlsx --outdir " + (dir / "out").string() + " " +
                          source.string() + " >" + (dir / "soffice.log").string() + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << testsupport::readFile(dir / "soffice.log");
    Workbook& opened = host::openWorkbook(app, (dir / "out" / "Rohbau.xlsx").string());
    // LibreOffice without a window keeps no sheet views, and it writes header and footer
    // margins of its own.
    auto comparable = [](std::string dump) {
        std::string kept;
        std::size_t start = 0;
        while (start < dump.size()) {
            std::size_t end = dump.find('\n', start);
            if (end == std::string::npos) end = dump.size();
            std::string line = dump.substr(start, end - start);
            start = end + 1;
            // Lines that begin with two spaces and "view " hold the sheet views LibreOffice does
            // not keep.
            if (line.rfind("  view ", 0) == 0) continue;
            // LibreOffice states its own paper on every sheet it saves.
            if (auto at = line.find(", paper "); at != std::string::npos)
                line.erase(at, line.find_first_not_of("0123456789", at + 8) - at);
            // 36.85 is the header and footer margin LibreOffice writes.
            for (const char* margin : {" header 36.85", " footer 36.85"})
                if (auto at = line.find(margin); at != std::string::npos) line.erase(at, std::strlen(margin));
            // With both margins cut, a line may end in a bare ", margins", which is dropped too.
            // So "…, margins header 36.85 footer 36.85" loses its margins part whole.
            if (line.size() >= 9 && line.compare(line.size() - 9, 9, ", margins") == 0) line.resize(line.size() - 9);
            kept += line + "\n";
        }
        return kept;
    };
    // Both dumps pass through the same filter, so the host's own dump loses the same parts.
    EXPECT_EQ(comparable(dumpWorkbook(opened)), comparable(dumpWorkbook(book)));
}

// Every character of a text comes back from a saved workbook, whether the writer kept
// the strings shared or inline.
class XlsxRoundTrip : public ::testing::TestWithParam<bool> {};

TEST_P(XlsxRoundTrip, TextsXmlCannotHoldComeBackWhole)
{
    // Each text must come back byte for byte. The set has an embedded NUL (built with an explicit
    // length, since a plain literal would stop at it), control characters, texts that look like
    // _xHHHH_ escapes and must stay literal, and a CR LF pair.
    const std::string texts[] = {
        std::string("a\0b", 3), "x\x01y", "\xEF\xBF\xBF", "\xEF\xBF\xBE", "_x0041_", "_x005F_", "cr\r\nlf", "\x1F_x00",
    };
    Application app;
    Workbook& book = app.addWorkbook();
    int row = 1;
    for (const std::string& t : texts) book.sheet(1).cells(row++, 1).setValue(t);
    fs::path file = testsupport::scratchDir() / "texts.xlsx";
    XlsxWriteOptions options;
    // GetParam() true selects the writer's constant-memory mode.
    options.constantMemory = GetParam();
    writeXlsx(book, file.string(), options);

    Application readerApp;
    // A separate Application reads the file, so nothing is taken from the one that wrote it.
    auto read = readXlsx(readerApp, file.string());
    row = 1;
    for (const std::string& t : texts) {
        const Cell* cell = read->sheet(1).cellAt(row++, 1);
        // A missing cell ends this round, since cell is dereferenced on the next line.
        ASSERT_NE(cell, nullptr) << t;
        EXPECT_EQ(cell->text, t);
    }
}

// The name generator gives the two instances readable names in place of 0 and 1.
INSTANTIATE_TEST_SUITE_P(Modes, XlsxRoundTrip, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "ConstantMemory" : "InMemory"; });
