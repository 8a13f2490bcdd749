// Opening .ods files: small packages built here from their XML, so each case shows what the
// reader is given, and a priced bill that LibreOffice saved in its own format from the
// .xlsx the host wrote.
#include "common/errors.hpp"
#include "common/host/ods/ods_reader.hpp"
#include "common/host/workbook_files.hpp"
#include "support/test_support.hpp"

#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <unistd.h>

using namespace host;
namespace fs = std::filesystem;

namespace {

using Parts = std::map<std::string, std::string>;

// Namespace declarations that every root element built below carries, so prefixed names such as
// table:table resolve to the OpenDocument and LibreOffice namespaces. The malformed cases that
// write their own roots leave them out or declare only office.
const char* const kNamespaces =
    R"(xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
    R"(xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" )"
    R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" )"
    R"(xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" )"
    R"(xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" )"
    R"(xmlns:calcext="urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0")";

// Wraps raw table XML, and optionally automatic styles, into a complete content.xml. Nothing is
// escaped, so callers must pass well-formed fragments. An empty tables string gives a spreadsheet
// body with no table at all, which the reader refuses as a workbook without sheets.
std::string content(const std::string& tables, const std::string& automaticStyles = {})
{
    // The version attribute sits after the namespace list, hence the leading space in the next
    // literal.
    return std::string(R"(<?xml version="1.0" encoding="UTF-8"?><office:document-content )") + kNamespaces +
           R"( office:version="1.3"><office:automatic-styles>)" + automaticStyles +
           "</office:automatic-styles><office:body><office:spreadsheet>" + tables +
           "</office:spreadsheet></office:body></office:document-content>";
}

// Builds one table:table element. The name goes into the attribute unescaped, so a name with a
// double quote or ampersand would break the XML.
std::string table(const std::string& name, const std::string& rows)
{
    // Rows may also hold table:table-column elements, since the string is inserted as given.
    return R"(<table:table table:name=")" + name + R"(">)" + rows + "</table:table>";
}

// The smallest package the reader accepts here: a mimetype part and content.xml. styles.xml is
// added only for non-empty styles, so named styles and parents of automatic styles can be tested
// separately.
Parts odsParts(const std::string& contentXml, const std::string& stylesXml = {})
{
    // Parts is an ordered map, so writeZip adds the parts in key order, not in the order they are
    // listed here.
    Parts parts{{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", contentXml}};
    // The given styles go inside office:styles, the place for named styles that automatic styles
    // in content.xml reach as parents.
    if (!stylesXml.empty())
        parts["styles.xml"] = std::string(R"(<?xml version="1.0" encoding="UTF-8"?><office:document-styles )") +
                              kNamespaces + "><office:styles>" + stylesXml +
                              "</office:styles></office:document-styles>";
    return parts;
}

// Writes the parts as a ZIP under the scratch folder. ZIP_TRUNCATE replaces an existing file of
// the same name, so a loop that calls this with the default name reuses one book.ods. Failures are
// non-fatal EXPECTs, so a broken archive shows up later as an open failure.
fs::path writeZip(const Parts& parts, const std::string& fileName = "book.ods")
{
    fs::path path = testsupport::scratchDir() / fileName;
    int error = 0;
    // zip_open reports its failure reason through error; it returns null on failure.
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    for (const auto& [name, bytes] : parts) {
        // With freep 0 libzip neither copies nor frees the buffer and reads it only when the
        // archive is closed, so parts must live until zip_close below, which it does.
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        // ZIP_FL_OVERWRITE replaces an entry of the same name instead of failing.
        EXPECT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE), 0);
    }
    // The archive is actually written here; zip_close returns 0 on success.
    EXPECT_EQ(zip_close(archive), 0);
    return path;
}

// The German lead-in that every refusal to open starts with, built from the path exactly as
// passed, so expected messages can be composed from it.
std::string prefix(const fs::path& path)
{
    return "Die Arbeitsmappe " + path.string() + " kann nicht gelesen werden: ";
}

/// The message of the EFileError that opening gives, or "" when it opens.
std::string openFailure(const fs::path& path)
{
    // A fresh application per call, so a workbook that does open is kept apart from the caller's.
    Application app;
    try {
        // Only EFileError is caught: any other exception escapes and fails the test, which
        // separates a clean refusal from a crash in the reader.
        host::openWorkbook(app, path.string());
    } catch (const common::EFileError& e) {
        return e.what();
    }
    // Reached only when opening succeeded.
    return "";
}

}  // namespace

// ------------------------------------------------------------------ formulas

TEST(OdsFormula, TranslatesOpenFormulaToEnglishSyntax)
{
    // Each pair is an OpenFormula text and the English formula expected from it; nullptr means
    // englishFormula returns nullopt. The pairs show the rules: the of:, oooc: and msoxl: prefixes
    // are dropped, brackets and the dot before a cell vanish, ; between arguments becomes a comma,
    // and in arrays ; becomes , and | becomes ;. Text literals stay untouched, and sheet names
    // that need it are quoted. External files, ooow:, an unclosed bracket and a range end without
    // a row are refused.
    const std::pair<const char*, const char*> cases[] = {
        {"of:=ROUND([.C8]*[.E8];2)", "=ROUND(C8*E8,2)"},
        {"of:=ROUND([.$C$8]*[.$E$8];2)", "=ROUND($C$8*$E$8,2)"},
        {"of:=SUM([$Sheet.A1:.B2])", "=SUM(Sheet!A1:B2)"},
        {"of:=SUM([$'Teil summen'.$F$2:.$F$9])", "=SUM('Teil summen'!$F$2:$F$9)"},
        {"of:=['It''s'.A1]+[$'A1'.B2]", "='It''s'!A1+'A1'!B2"},
        {"of:=SUM([$Bau_1.A1:$Bau_2.B2];[.A:.B];[.$3:.$5])", "=SUM(Bau_1:Bau_2!A1:B2,A:B,$3:$5)"},
        {"of:=[$S1.A1]", "='S1'!A1"},  // a name that reads as a cell is quoted
        {"of:=IF([.A1]=\"x;[.B1]\"\"\";1;0)", "=IF(A1=\"x;[.B1]\"\"\",1,0)"},
        {"of:=SUM({1;2|3;4})", "=SUM({1,2;3,4})"},
        {"of:=COM.MICROSOFT.CONCAT([.A1];[.B1])", "=CONCAT(A1,B1)"},
        {"of:=[.#REF!]*2", "=#REF!*2"},
        {"oooc:=[.A1]*1.5E+3", "=A1*1.5E+3"},
        {"msoxl:=A1*2", "=A1*2"},
        {"of:=['file:///tmp/x.ods'#$S.A1]", nullptr},
        {"ooow:<A1>+1", nullptr},
        {"of:=SUM([.A1", nullptr},
        {"of:=[.A1:.B]", nullptr},
    };
    // Structured bindings copy the two pointers, so english may be tested for null directly.
    for (auto [odf, english] : cases) {
        std::optional<std::string> got = englishFormula(odf);
        // The streamed odf text names the failing case in the output.
        EXPECT_EQ(got, english ? std::optional<std::string>(english) : std::nullopt) << odf;
    }
}

// ------------------------------------------------------------------ values

TEST(OdsReader, ReadsTextsNumbersAndFormulasWithTheirStoredResults)
{
    // N1 shows two decimals with grouping; ce1 is the cell style that uses it. It reaches cells
    // only as the third column's default style, so C1 and C2 get two decimals while D2 does not.
    const std::string styles =
        R"(<number:number-style style:name="N1"><number:number number:decimal-places="2" number:min-integer-digits="1" number:grouping="true"/></number:number-style>)"
        R"(<style:style style:name="ce1" style:family="table-cell" style:data-style-name="N1"/>)";
    // Row 1 covers the value types: A1 joins a span, three blanks from text:s, a tab, a line break
    // and a second paragraph (joined by a newline, its own double blank kept). F1 and G1 keep
    // their shown text, and H1 is a formula into another file. Row 2 spans A2 over B2, whose
    // covered cell still has a value, and repeats 7 into C2 and D2. The last row repeats twice,
    // giving B3 and B4.
    const std::string rows =
        R"(<table:table-column table:number-columns-repeated="2"/><table:table-column table:default-cell-style-name="ce1"/>)"
        R"(<table:table-row>)"
        R"(<table:table-cell office:value-type="string"><text:p>a;<text:span>b "q"</text:span><text:s text:c="3"/>c<text:tab/>d<text:line-break/>e</text:p><text:p>zweite  Zeile</text:p></table:table-cell>)"
        R"(<table:table-cell office:value-type="float" office:value="1234.5"><text:p>1234.5</text:p></table:table-cell>)"
        R"x(<table:table-cell table:formula="of:=ROUND([.B1]*2;0)" office:value-type="float" office:value="99"><text:p>99</text:p></table:table-cell>)x"
        R"(<table:table-cell table:formula="of:=1/0" office:value-type="string" office:string-value="" calcext:value-type="error"><text:p>#DIV/0!</text:p></table:table-cell>)"
        R"(<table:table-cell table:formula="of:=[.A2]&amp;&quot;y&quot;" office:value-type="string" office:string-value="xy"><text:p>xy</text:p></table:table-cell>)"
        R"(<table:table-cell office:value-type="boolean" office:boolean-value="true"><text:p>TRUE</text:p></table:table-cell>)"
        R"(<table:table-cell office:value-type="date" office:date-value="2026-12-15"><text:p>15.12.2026</text:p></table:table-cell>)"
        R"(<table:table-cell table:formula="of:=['file:///x.ods'#$S.A1]" office:value-type="float" office:value="5"><text:p>5</text:p></table:table-cell>)"
        R"(</table:table-row>)"
        R"(<table:table-row><table:table-cell office:value-type="string" table:number-columns-spanned="2"><text:p>x</text:p></table:table-cell>)"
        R"(<table:covered-table-cell office:value-type="float" office:value="0.5"/>)"
        R"(<table:table-cell office:value-type="float" office:value="7" table:number-columns-repeated="2"/></table:table-row>)"
        R"(<table:table-row table:number-rows-repeated="2"><table:table-cell/><table:table-cell office:value-type="float" office:value="-3"/></table:table-row>)";
    // The German locale shows decimal commas, dot grouping and WAHR for true.
    Application app(common::LocaleSettings::german());
    // The package is written, closed and then opened by path, as a user's file would be.
    Workbook& book = host::openWorkbook(app, writeZip(odsParts(content(table("Blatt", rows), styles))).string());
    Worksheet& sheet = book.sheet(1);

    struct Case {
        const char* cell;
        CellKind kind;
        const char* shown;
    };
    // Expected kind and shown text per cell; shown texts are those of the German locale.
    const Case cases[] = {
        {"A1", CellKind::Text, "a;b \"q\"   c\td\ne\nzweite  Zeile"},
        {"B1", CellKind::Number, "1234,5"},
        {"C1", CellKind::Formula, "99,00"},  // the stored result, in its column's format
        {"D1", CellKind::Formula, "#DIV/0!"},
        {"E1", CellKind::Formula, "xy"},
        {"F1", CellKind::Text, "WAHR"},
        {"G1", CellKind::Text, "15.12.2026"},
        {"H1", CellKind::Number, "5"},  // a formula into another file keeps its value
        {"A2", CellKind::Text, "x"},
        {"B2", CellKind::Number, "0,5"},  // a covered cell keeps its own value
        {"C2", CellKind::Number, "7,00"},
        {"D2", CellKind::Number, "7"},
        {"B3", CellKind::Number, "-3"},
        {"B4", CellKind::Number, "-3"},
    };
    for (const Case& c : cases) {
        // range() parses the A1 address; only its first cell is inspected.
        Range cell = sheet.range(c.cell);
        // ASSERT stops at a missing cell so the lines below never dereference null.
        ASSERT_NE(sheet.cellAt(cell.firstRow(), cell.firstColumn()), nullptr) << c.cell;
        EXPECT_EQ(sheet.cellAt(cell.firstRow(), cell.firstColumn())->kind, c.kind) << c.cell;
        EXPECT_EQ(cell.text(), c.shown) << c.cell;
    }
    // Row 4 exists only through the row repeated twice.
    EXPECT_EQ(sheet.lastRow(), 4);
    EXPECT_EQ(sheet.cellAt(1, 9), nullptr);
    EXPECT_EQ(sheet.range("C1").formula(), "=ROUND(B1*2,0)");
    // The XML entities are resolved before translation, so the formula carries a real ampersand
    // and quotes.
    EXPECT_EQ(sheet.range("E1").formula(), "=A2&\"y\"");

    // Once the workbook changes, the host computes the formula itself.
    book.touch();
    // After touch the stored results no longer count: ROUND(1234.5*2;0) gives 2469, shown in the
    // column's two-decimal format as 2.469,00.
    EXPECT_EQ(sheet.range("C1").text(), "2.469,00");
}

// Each case becomes one row: data style N<row>, cell style ce<row> that points at it, and a cell
// holding 1234.5 in column A.
TEST(OdsReader, NumberFormatsComeFromTheDataStylesOfTheCellStyles)
{
    struct Case {
        // The name is inserted by the loop below, so the literals carry none.
        const char* dataStyle;  // named N<row>
        const char* code;
        // nullptr skips the display check; for the code column, nullptr expects no number format
        // at all.
        const char* german;  // 1234.5
    };
    const Case cases[] = {
        {R"(<number:number-style><number:number number:decimal-places="2" number:min-decimal-places="2" number:min-integer-digits="1" number:grouping="true"/></number:number-style>)",
         "#,##0.00", "1.234,50"},
        {R"(<number:number-style><number:number number:decimal-places="3" number:min-integer-digits="1"/></number:number-style>)",
         "0.000", "1234,500"},
        {R"(<number:number-style><number:number number:decimal-places="2" number:min-decimal-places="1" number:min-integer-digits="1"/></number:number-style>)",
         "0.0#", "1234,5"},
        {R"(<number:number-style><number:number number:min-integer-digits="1"/></number:number-style>)", "General",
         "1234,5"},
        {R"(<number:number-style><number:number number:decimal-places="0" number:min-integer-digits="6"/></number:number-style>)",
         "000000", "001235"},
        {R"(<number:currency-style><number:number number:decimal-places="2" number:min-integer-digits="1" number:grouping="true"/><number:text> </number:text><number:currency-symbol>€</number:currency-symbol></number:currency-style>)",
         "#,##0.00", "1.234,50"},
        {R"(<number:percentage-style><number:number number:decimal-places="1" number:min-integer-digits="1"/><number:text>%</number:text></number:percentage-style>)",
         "0.0%", nullptr},
        {R"(<number:text-style><number:text-content/></number:text-style>)", "@", "1234,5"},
        {R"(<number:date-style><number:day/><number:text>.</number:text><number:month/></number:date-style>)", nullptr,
         "1234,5"},
    };
    std::string automatic, rows;
    // For i = 0 the opening tag <number:number-style> becomes <number:number-style
    // style:name="N1">, the insert going before the first >.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        std::string n = std::to_string(i + 1);
        std::string dataStyle = cases[i].dataStyle;
        dataStyle.insert(dataStyle.find('>'), R"( style:name="N)" + n + R"(")");
        // The parent Default is defined only in styles.xml, so each cell style is resolved across
        // both parts.
        automatic += dataStyle + R"(<style:style style:name="ce)" + n +
                     R"(" style:family="table-cell" style:parent-style-name="Default" style:data-style-name="N)" + n +
                     R"("/>)";
        // Row n holds a single cell in column A with style ce<n>.
        rows += R"(<table:table-row><table:table-cell table:style-name="ce)" + n +
                R"(" office:value-type="float" office:value="1234.5"/></table:table-row>)";
    }
    // A negative part in parentheses, a named style of styles.xml reached through its
    // parent, and a column's default style that a cell's own style replaces.
    const std::string named =
        R"(<number:number-style style:name="P0"><number:number number:decimal-places="2" number:min-integer-digits="1" number:grouping="true"/></number:number-style>)"
        R"(<number:number-style style:name="P"><number:text>(</number:text><number:number number:decimal-places="2" number:min-integer-digits="1" number:grouping="true"/><number:text>)</number:text><style:map style:condition="value()&gt;=0" style:apply-style-name="P0"/></number:number-style>)"
        R"(<style:style style:name="Default" style:family="table-cell"/>)"
        R"(<style:style style:name="Preis" style:family="table-cell" style:parent-style-name="Default" style:data-style-name="P"/>)";
    // cp has no data style of its own; it inherits P through Preis. P writes its negative form in
    // parentheses and maps values >= 0 to P0, which the reader merges into #,##0.00;(#,##0.00).
    automatic += R"(<style:style style:name="cp" style:family="table-cell" style:parent-style-name="Preis"/>)";
    // The extra row: A with cp and a negative value; B with no style, so the column default
    // applies; C where cp replaces that default; D with Default, which carries no data style.
    rows +=
        R"(<table:table-row><table:table-cell table:style-name="cp" office:value-type="float" office:value="-1234.5"/>)"
        R"(<table:table-cell office:value-type="float" office:value="1234.5"/>)"
        R"(<table:table-cell table:style-name="cp" office:value-type="float" office:value="1234.5"/>)"
        R"(<table:table-cell table:style-name="Default" office:value-type="float" office:value="1234.5"/></table:table-row>)";
    // Column A names a style that exists nowhere; columns B to D default to ce3, the 0.0# case.
    std::string columns =
        R"(<table:table-column table:style-name="co1"/><table:table-column table:number-columns-repeated="3" table:default-cell-style-name="ce3"/>)";

    Application app(common::LocaleSettings::german());
    Workbook& book = host::openWorkbook(
        app, writeZip(odsParts(content(table("Formate", columns + rows), automatic), named)).string());
    Worksheet& sheet = book.sheet(1);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        int row = static_cast<int>(i) + 1;
        auto expected = cases[i].code ? std::optional<std::string>(cases[i].code) : std::nullopt;
        EXPECT_EQ(sheet.effectiveStyle(row, 1).numberFormat, expected) << cases[i].dataStyle;
        if (cases[i].german) {
            EXPECT_EQ(sheet.displayText(row, 1), cases[i].german) << cases[i].dataStyle;
        }
    }
    // One past the cases, the extra row: with nine cases, row 10.
    int last = static_cast<int>(std::size(cases)) + 1;
    // Negative -1234.5 takes the second section: (1.234,50).
    EXPECT_EQ(sheet.effectiveStyle(last, 1).numberFormat, "#,##0.00;(#,##0.00)");
    EXPECT_EQ(sheet.displayText(last, 1), "(1.234,50)");
    EXPECT_EQ(sheet.displayText(last, 2), "1234,5");    // the column's "0.0#"
    EXPECT_EQ(sheet.displayText(last, 3), "1.234,50");  // its own style over the column's
    EXPECT_EQ(sheet.effectiveStyle(last, 4).numberFormat, "General");
}

// Sheet order, names with blanks and the active sheet survive, and the file's name does not decide
// which reader runs.
TEST(OdsReader, SheetsKeepTheirNamesAndOrderAndTheReaderIsChosenByContent)
{
    std::string tables =
        table("Teil summen",
              R"(<table:table-row><table:table-cell office:value-type="float" office:value="1"/></table:table-row>)") +
        table("Positionsteil",
              R"(<table:table-row><table:table-cell office:value-type="float" office:value="2"/></table:table-row>)");
    Parts parts = odsParts(content(tables));
    // settings.xml names the active table the way LibreOffice stores it; the reader takes it from
    // there.
    parts["settings.xml"] =
        R"(<office:document-settings xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:config="urn:oasis:names:tc:opendocument:xmlns:config:1.0">)"
        R"(<office:settings><config:config-item-set config:name="ooo:view-settings"><config:config-item-map-indexed config:name="Views"><config:config-item-map-entry>)"
        R"(<config:config-item config:name="ActiveTable" config:type="string">Positionsteil</config:config-item>)"
        R"(</config:config-item-map-entry></config:config-item-map-indexed></config:config-item-set></office:settings></office:document-settings>)";

    Application app;
    // The .xlsx name is ignored: the package is read as .ods.
    Workbook& renamed = host::openWorkbook(app, writeZip(parts, "Angebot.xlsx").string());  // an .ods by its content
    ASSERT_EQ(renamed.sheetCount(), 2);
    EXPECT_EQ(renamed.sheet(1).name(), "Teil summen");
    EXPECT_EQ(renamed.sheet(2).name(), "Positionsteil");
    EXPECT_EQ(renamed.activeSheet().name(), "Positionsteil");
    // The second sheet's value is found under its own name, not swapped with the first.
    EXPECT_EQ(renamed.sheet(2).displayText(1, 1), "2");

    Workbook& made = app.addWorkbook();
    made.sheet(1).cells(1, 1).setValue(3.0);
    fs::path xlsx = testsupport::scratchDir() / "Angebot.ods";  // an .xlsx by its content
    // The reverse: an .xlsx written under an .ods name.
    host::saveWorkbookAs(made, xlsx.string());
    // The content check rejects it as an .ods package, so the .xlsx reader gets it.
    EXPECT_FALSE(isOdsPackage(xlsx.string()));
    EXPECT_EQ(host::openWorkbook(app, xlsx.string()).sheet(1).displayText(1, 1), "3");
}

// ------------------------------------------------------------------ hostile and broken files

TEST(OdsReader, RefusesMalformedFilesWithAGermanMessage)
{
    // A valid table named S with one number, used where only the surrounding package is wrong.
    const std::string oneCell = table(
        "S", R"(<table:table-row><table:table-cell office:value-type="float" office:value="1"/></table:table-row>)");
    struct Case {
        Parts parts;
        const char* reason;
    };
    // Each case breaks one thing and names the German reason expected after the prefix: no
    // content.xml, truncated XML, no table, a text document instead of a spreadsheet, a value that
    // is no number, a duplicate sheet name, a name LibreOffice would not allow, and an encrypted
    // part.
    const Case cases[] = {
        {Parts{{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}}, "der Teil content.xml fehlt"},
        {odsParts("<office:document-content><office:body>"), "der Teil content.xml ist kein gültiges XML"},
        {odsParts(content("")), "die Arbeitsmappe enthält kein Tabellenblatt"},
        {odsParts(
             R"(<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"><office:body><office:text/></office:body></office:document-content>)"),
         "die Datei enthält keine Tabellen"},
        {odsParts(content(table(
             "S",
             R"(<table:table-row><table:table-cell/><table:table-cell office:value-type="float" office:value="zwölf"/></table:table-row>)"))),
         "der Wert „zwölf“ ist keine Zahl (Blatt „S“, Zelle B1)"},
        {odsParts(content(oneCell + oneCell)), "der Tabellenname „S“ kommt zweimal vor"},
        {odsParts(content(table("A/B", ""))), "der Tabellenname „A/B“ ist ungültig"},
        {[&] {
             // A manifest entry with encryption data for content.xml marks the file as encrypted;
             // the content itself is plain.
             Parts p = odsParts(content(oneCell));
             p["META-INF/manifest.xml"] =
                 R"(<manifest:manifest><manifest:file-entry manifest:full-path="content.xml"><manifest:encryption-data/></manifest:file-entry></manifest:manifest>)";
             return p;
         }(),
         "die Datei ist mit einem Kennwort verschlüsselt"},
    };
    for (const Case& c : cases) {
        // Every case overwrites the same book.ods.
        fs::path path = writeZip(c.parts);
        std::string message = openFailure(path);
        // Only the start of the message is compared, prefix plus reason, so the reader may add
        // detail after the reason.
        EXPECT_EQ(message.substr(0, prefix(path).size() + std::strlen(c.reason)), prefix(path) + c.reason);
    }

    // Neither ZIP nor spreadsheet: the message of the .xlsx reader, which gets what is no .ods.
    fs::path text = testsupport::scratchDir() / "Angebot.ods";
    // Plain text under an .ods name is no ZIP, so the .ods reader declines and the .xlsx reader
    // gives the refusal.
    testsupport::writeFile(text, "Ordnungszahl;Menge\n");
    EXPECT_EQ(openFailure(text), prefix(text) + "die Datei ist kein ZIP-Archiv");
}

// Repeats that reach two billion must be kept as counts, not expanded, or the read would exhaust
// memory.
TEST(OdsReader, RepeatedEmptyCellsCostNothingAndRepeatedValuesAreCapped)
{
    // As LibreOffice closes a sheet, and beyond: empty rows and cells repeated past the
    // sheet's end, read within a budget far smaller than one materialised column.
    const std::string tail =
        R"(<table:table-column table:number-columns-repeated="2000000000" table:default-cell-style-name="ce1"/>)"
        R"(<table:table-row><table:table-cell office:value-type="float" office:value="1"/><table:table-cell table:number-columns-repeated="2000000000"/></table:table-row>)"
        R"(<table:table-row table:number-rows-repeated="2000000000"><table:table-cell table:number-columns-repeated="16384"/></table:table-row>)"
        R"(<table:table-row table:number-rows-repeated="1048575"><table:table-cell table:style-name="ce1" table:number-columns-repeated="16384"/></table:table-row>)";
    // ce1 gives two decimals, so the one value in A1 shows as 1,00 through the column's default
    // style.
    const std::string styles =
        R"(<number:number-style style:name="N1"><number:number number:decimal-places="2" number:min-integer-digits="1"/></number:number-style>)"
        R"(<style:style style:name="ce1" style:family="table-cell" style:data-style-name="N1"/>)";
    Application app;
    // The two limits are 64 KiB (64 << 10) and 1 MiB (1 << 20).
    PackageReadLimits small{64u << 10, 1u << 20};
    auto book = readOds(app, writeZip(odsParts(content(table("S", tail), styles))).string(), small);
    // Only A1 holds a value, so the used range is one cell, while formatting still reaches column
    // 16384.
    EXPECT_EQ(book->sheet(1).lastRow(), 1);
    EXPECT_EQ(book->sheet(1).lastColumn(), 1);
    EXPECT_EQ(book->sheet(1).lastSetColumn(), 16384);
    EXPECT_EQ(book->sheet(1).displayText(1, 1), "1,00");

    // A value repeated over every row and column would fill gigabytes: refused before it does.
    const std::string filled =
        R"(<table:table-row table:number-rows-repeated="2000000000"><table:table-cell office:value-type="string" table:number-columns-repeated="16384"><text:p>x</text:p></table:table-cell></table:table-row>)";
    fs::path path = writeZip(odsParts(content(table("S", filled))));
    EXPECT_EQ(openFailure(path), prefix(path) + "die Tabellenblätter belegen mehr Speicher, als zulässig ist");

    // A value below the sheet's last row cannot be kept.
    const std::string below =
        R"(<table:table-row table:number-rows-repeated="1048576"><table:table-cell/></table:table-row>)"
        R"(<table:table-row><table:table-cell office:value-type="float" office:value="1"/></table:table-row>)";
    path = writeZip(odsParts(content(table("S", below))));
    EXPECT_EQ(openFailure(path), prefix(path) + "die Zeile 1048577 im Blatt „S“ liegt außerhalb des Tabellenblatts");
}

// ------------------------------------------------------------------ LibreOffice's own format

namespace {

/// A priced bill as the bidder fills it in: texts with the list separator, quotes, line
/// breaks and runs of blanks, prices and quantities in their formats, and the totals.
Workbook& buildPricedBill(Application& app)
{
    // The bill lives in app; the returned reference stays valid only while app does.
    Workbook& book = app.addWorkbook();
    Worksheet& positions = book.sheet(1);
    positions.setName("Positionsteil");
    Worksheet& sums = book.addSheet();
    sums.setName("Teil summen");
    positions.select();
    // Columns A and B are text, so order numbers such as 01.0010 keep their leading zero.
    positions.range("A:B").setNumberFormat("@");
    positions.range("C:C").setNumberFormat(app.locale().quantityFormat());
    positions.range("E:F").setNumberFormat(app.locale().priceFormat());
    const char* headings[] = {"Ordnungszahl", "Positionstext", "Menge", "ME", "E-Preis", "G-Preis"};
    for (int c = 1; c <= 6; ++c) positions.cells(1, c).setValue(headings[c - 1]);
    struct Row {
        const char* oz;
        const char* text;
        double quantity;
        const char* unit;
        double price;
    };
    // Totals in F: 12.5*87.1 = 1088.75, 1234.567*1234.5 = 1524072.9615 rounded to 1524072.96,
    // 0.333*-7.25 = -2.41425 rounded to -2.41, and 1000000*0 = 0.
    const Row rows[] = {
        {"01.0010", "Beton; C25/30", 12.5, "m3", 87.1},
        {"01.0020", "Schalung \"glatt\"\nzweiseitig", 1234.567, "m2", 1234.5},
        {"01.0030", "  Text mit  zwei Leerzeichen; \"Zitat\" ", 0.333, "St", -7.25},
        {"01.0040", "Gerüst", 1000000, "psch", 0},
    };
    // Headings fill row 1, so positions start at row 2 and r ends at 6.
    int r = 2;
    for (const Row& row : rows) {
        std::string n = std::to_string(r);
        positions.cells(r, 1).setValue(row.oz);
        positions.cells(r, 2).setValue(row.text);
        positions.cells(r, 3).setValue(row.quantity);
        positions.cells(r, 4).setValue(row.unit);
        positions.cells(r, 5).setValue(row.price);
        positions.cells(r, 6).setFormula("=ROUND($C$" + n + "*$E$" + n + ",2)");
        ++r;
    }
    // E5 is 0, so the quantity in C6 divides by zero.
    positions.cells(r, 3).setFormula("=ROUND($F$5/$E$5,3)");  // a unit price of 0: #DIV/0!
    sums.cells(1, 1).setValue("Summe");
    sums.cells(1, 2).setFormula("=SUM(Positionsteil!$F$2:$F$5)");
    sums.range("B:B").setNumberFormat(app.locale().priceFormat());
    positions.cells(r + 1, 5).setValue("Summe");
    // Row 7 fetches the total back through a quoted sheet name with a blank.
    positions.cells(r + 1, 6).setFormula("='Teil summen'!$B$1");
    return book;
}

}  // namespace

// The host's .xlsx, converted to .ods by LibreOffice, must read back with the same texts, formats
// and formulas in either locale.
TEST(OdsReader, ABillLibreOfficeSavedAsOdsShowsWhatTheHostShowed)
{
    fs::path soffice = testsupport::findSoffice();
    if (soffice.empty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    fs::path dir = testsupport::scratchDir();
    fs::path profile = dir / "profile";
    fs::create_directories(profile / "user");
    // LibreOffice computes every formula itself, so the .ods carries its own results.
    testsupport::writeFile(profile / "user" / "registrymodifications.xcu", R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>
</oor:items>
)");
    fs::create_directories(dir / "in");
    {
        // The application is scoped so it ends once the file is saved.
        Application app(common::LocaleSettings::german());
        host::saveWorkbookAs(buildPricedBill(app), (dir / "in" / "Angebot.xlsx").string());
    }
    // The output goes to a log file, which each failing assertion prints.
    std::string command = "timeout 180 " + testsupport::shellQuoted(soffice.string()) +
                          " -env:UserInstallation=" + testsupport::shellQuoted("file://" + profile.string()) +
                          " --headless --norestore --convert-to ods --outdir " +
                          testsupport::shellQuoted((dir / "out").string()) + " " +
                          testsupport::shellQuoted((dir / "in" / "Angebot.xlsx").string()) + " >" +
                          testsupport::shellQuoted((dir / "soffice.log").string()) + " 2>&1";
    // A nonzero status, including one from timeout, fails here with LibreOffice's output.
    ASSERT_EQ(std::system(command.c_str()), 0) << testsupport::readFile(dir / "soffice.log");
    // LibreOffice names its output after the input's stem.
    fs::path ods = dir / "out" / "Angebot.ods";
    ASSERT_TRUE(isOdsPackage(ods.string())) << testsupport::readFile(dir / "soffice.log");

    // The original is rebuilt in each locale, so both sides are shown with the same locale's
    // formats.
    for (const auto& locale : {common::LocaleSettings::german(), common::LocaleSettings::english()}) {
        Application app(locale);
        Workbook& original = buildPricedBill(app);
        Workbook& opened = host::openWorkbook(app, ods.string());
        ASSERT_EQ(opened.sheetCount(), original.sheetCount());
        for (int i = 1; i <= original.sheetCount(); ++i) {
            const Worksheet& want = original.sheet(i);
            Worksheet& got = opened.sheet(i);
            ASSERT_EQ(got.name(), want.name());
            for (int r = 1; r <= want.lastRow(); ++r)
                for (int c = 1; c <= want.lastColumn(); ++c) {
                    // The price format in the location marks which locale failed.
                    std::string where =
                        want.name() + "!" + columnName(c) + std::to_string(r) + " (" + locale.priceFormat() + ")";
                    EXPECT_EQ(got.displayText(r, c), want.displayText(r, c)) << where;
                    const Cell* cell = want.cellAt(r, c);
                    if (cell && cell->kind == CellKind::Formula) {
                        // For a formula cell, text holds the formula, so the formula read back
                        // must equal what the host wrote.
                        EXPECT_EQ(got.cells(r, c).formula(), cell->text) << where;
                    }
                }
        }
    }
    Application german(common::LocaleSettings::german());
    Worksheet& positions = host::openWorkbook(german, ods.string()).sheet("Positionsteil");
    // The price format applies grouping and two decimals; the quantity shows three decimals, no
    // grouping.
    EXPECT_EQ(positions.displayText(3, 5), "1.234,50");
    EXPECT_EQ(positions.displayText(3, 3), "1234,567");
    EXPECT_EQ(positions.displayText(3, 6), "1.524.072,96");
    EXPECT_EQ(positions.displayText(6, 3), "#DIV/0!");
    EXPECT_EQ(positions.displayText(3, 2), "Schalung \"glatt\"\nzweiseitig");
    // The formulas read back compute: a new quantity gives a new total.
    positions.cells(2, 3).setValue(2.0);
    // ROUND(2*87.1;2) = 174.2, shown as 174,20: the formula read back is computed by the host, not
    // taken from storage.
    EXPECT_EQ(positions.displayText(2, 6), "174,20");
}
