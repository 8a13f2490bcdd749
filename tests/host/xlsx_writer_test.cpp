// The saved .xlsx carries what the model holds: read back here as raw package parts, so
// the writer is checked without the reader.
#include "common/errors.hpp"
#include "common/host/model/workbook.hpp"
#include "common/host/workbook_files.hpp"
#include "common/host/xlsx/xlsx_writer.hpp"
#include "support/test_support.hpp"

#include <gtest/gtest.h>
#include <zip.h>

#include <cerrno>
#include <filesystem>
#include <regex>
#include <string>

using namespace host;

namespace {

/// The uncompressed text of one part of a zip package; empty when it is absent.
std::string zipPart(const std::filesystem::path& file, const std::string& name)
{
    int error = 0;
    // Yields empty text for an archive that cannot be opened, a part that is absent or a read
    // error, so callers only need to search the result.
    zip_t* zip = zip_open(file.c_str(), ZIP_RDONLY, &error);
    if (!zip) return {};
    std::string text;
    zip_stat_t stat;
    if (zip_stat(zip, name.c_str(), 0, &stat) == 0) {
        if (zip_file_t* part = zip_fopen(zip, name.c_str(), 0)) {
            // The buffer is sized from the part's stat and then cut to the bytes actually read; a
            // negative read count leaves it empty.
            text.resize(stat.size);
            zip_int64_t got = zip_fread(part, text.data(), stat.size);
            text.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
            zip_fclose(part);
        }
    }
    zip_close(zip);
    return text;
}

/// A small converted bill: "Teilsummen" left of "Positionsteil", which is active.
struct SmallBill {
    // The German locale sets the price format that the styles test expects as "#,###,##0.00".
    Application app{common::LocaleSettings::german()};
    Workbook& book = app.addWorkbook();
    // Positions is the workbook's first sheet; the saves expect Teilsummen, added next, to come
    // out ahead of it as sheet1.xml with sheetId 1.
    Worksheet& positions = book.sheet(1);
    Worksheet* subtotals = nullptr;

    SmallBill()
    {
        positions.setName("Positionsteil");
        subtotals = &book.addSheet();
        subtotals->setName("Teilsummen");
        subtotals->cells(2, 1).setValue("LV-Gruppe 01 - Erdarbeiten");
        subtotals->cells(2, 2).setFormula("=SUM(Positionsteil!$F$8:$F$9)");
        // Selects A2 on the subtotal sheet before positions is activated, so that sheet keeps its
        // own selection but is not the selected tab.
        subtotals->cells(2, 1).select();

        positions.select();
        positions.range("A:B").setNumberFormat("@");
        positions.range("A:A").setBold(true);
        positions.range("E:H").setNumberFormat(app.locale().priceFormat());
        positions.range("E:H").setHorizontalAlignment(xl::HAlignRight);
        positions.columns("E:H").setColumnWidth(10);
        positions.cells(7, 1).setValue("Ordnungszahl");
        positions.cells(7, 1).setInteriorColorIndex(xl::ColorIndexLightYellow);
        positions.cells(7, 1).borderAround(1, 1, 1);
        positions.cells(8, 1).setValue("01.0010");
        positions.cells(8, 2).setValue("Oberboden abtragen");
        positions.cells(8, 2).setFontColor(xl::ColorBlue);
        positions.cells(8, 3).setValue(12.5);
        positions.cells(8, 5).setValue(2.0);
        // ROUND(12.5*2,2) gives 25, the cached value expected in the saved cell.
        positions.cells(8, 6).setFormula("=ROUND($C$8*$E$8,2)");
        positions.cells(9, 3).setValue(3.0);
        positions.cells(9, 5).setValue(0.0);
        // F8/E9 is 25/0, so this formula evaluates to an error value rather than a number.
        positions.cells(9, 6).setFormula("=$F$8/$E$9");
        positions.cells(10, 2).setValue("Langtext Zeile 1");
        positions.cells(11, 2).setValue("Langtext Zeile 2");
        // Only rows 10 and 11 are grouped, so row 9 must stay without an outline level.
        positions.range("10:11").group();
        positions.view().zoom = 85;
        // A split after row 7, frozen, is expected as ySplit 7 with the scrollable part starting
        // at A8.
        positions.view().splitRow = 7;
        positions.view().freezePanes = true;
        PageSetup& page = positions.pageSetup();
        page.zoom = 70;
        page.orientation = xl::Landscape;
        page.printTitleRows = "$7:$7";
        page.printArea = "$A:$F";
        page.centerHorizontally = true;
        // Margins are set in points; 36 points over 72 per inch gives the 0.5 written into
        // pageMargins.
        page.leftMargin = page.rightMargin = page.topMargin = page.bottomMargin = 36.0;
        page.headerMargin = page.footerMargin = 0.0;
    }
};

// The text of each part a test inspects, read from a single save.
struct SavedPackage {
    std::string workbook, positions, subtotals, styles, sharedStrings;
};

// Writes into the scratch folder with the chosen memory mode, then reads each part back;
// sheet1.xml holds Teilsummen and sheet2.xml positions, following tab order.
SavedPackage save(const Workbook& book, bool constantMemory)
{
    auto file = testsupport::scratchDir() / "bill.xlsx";
    XlsxWriteOptions options;
    options.constantMemory = constantMemory;
    writeXlsx(book, file.string(), options);
    SavedPackage p;
    p.workbook = zipPart(file, "xl/workbook.xml");
    p.subtotals = zipPart(file, "xl/worksheets/sheet1.xml");
    p.positions = zipPart(file, "xl/worksheets/sheet2.xml");
    p.styles = zipPart(file, "xl/styles.xml");
    p.sharedStrings = zipPart(file, "xl/sharedStrings.xml");
    return p;
}

// The bool parameter is the constantMemory option, so every TEST_P checks both writing modes.
class XlsxWriterModes : public ::testing::TestWithParam<bool> {};

}  // namespace

TEST_P(XlsxWriterModes, SheetsInTabOrderWithTheActiveOne)
{
    SmallBill bill;
    SavedPackage p = save(bill.book, GetParam());
    auto teil = p.workbook.find("<sheet name=\"Teilsummen\" sheetId=\"1\"");
    auto pos = p.workbook.find("<sheet name=\"Positionsteil\" sheetId=\"2\"");
    ASSERT_NE(teil, std::string::npos) << p.workbook;
    ASSERT_NE(pos, std::string::npos) << p.workbook;
    EXPECT_LT(teil, pos);
    // Positions is the second tab, so its zero-based index 1 marks it as the active tab.
    EXPECT_NE(p.workbook.find("activeTab=\"1\""), std::string::npos);
    EXPECT_NE(p.positions.find("tabSelected=\"1\""), std::string::npos);
    EXPECT_EQ(p.subtotals.find("tabSelected"), std::string::npos);
    // The selection on the inactive sheet is still written, taken from the select() call in the
    // fixture.
    EXPECT_NE(p.subtotals.find("<selection activeCell=\"A2\" sqref=\"A2\"/>"), std::string::npos) << p.subtotals;
}

TEST_P(XlsxWriterModes, FormulasCarryTheirComputedValues)
{
    SmallBill bill;
    // Without a computed value the expectations below would fail for a reason unrelated to the
    // writer, so a missing formula engine stops the test here.
    ASSERT_EQ(bill.positions.formulaValue(8, 6).kind, FormulaValue::Kind::Number) << "formula engine missing";
    SavedPackage p = save(bill.book, GetParam());
    EXPECT_NE(p.positions.find("<f>ROUND($C$8*$E$8,2)</f><v>25</v>"), std::string::npos) << p.positions;
    // Only the formula is checked here; its range takes in the error cell F9.
    EXPECT_NE(p.subtotals.find("<f>SUM(Positionsteil!$F$8:$F$9)</f>"), std::string::npos) << p.subtotals;
    // An error value is kept as the formula's text result, so a reader shows it.
    EXPECT_NE(p.positions.find("t=\"str\"><f>$F$8/$E$9</f><v>#DIV/0!</v>"), std::string::npos) << p.positions;
}

TEST_P(XlsxWriterModes, AFormulaWithoutValueIsWrittenWithoutResult)
{
    SmallBill bill;
    bill.positions.cells(12, 6).setFormula("=NOW()");
    // NOW() has no computed value in the model, which is the case under test.
    ASSERT_EQ(bill.positions.formulaValue(12, 6).kind, FormulaValue::Kind::None);
    SavedPackage p = save(bill.book, GetParam());
    auto at = p.positions.find("<c r=\"F12\"");
    ASSERT_NE(at, std::string::npos);
    // Cuts the text off at the end of F12 so the checks see only that cell.
    std::string cell = p.positions.substr(at, p.positions.find("</c>", at) - at);
    EXPECT_NE(cell.find("<f>NOW()</f>"), std::string::npos) << cell;
    // A result of 0 would claim a value the model never held.
    EXPECT_EQ(cell.find("<v>0</v>"), std::string::npos) << "a made-up result: " << cell;
}

TEST_P(XlsxWriterModes, ViewOutlineColumnsAndPageSetup)
{
    SmallBill bill;
    SavedPackage p = save(bill.book, GetParam());
    const std::string& s = p.positions;
    EXPECT_NE(s.find("zoomScale=\"85\""), std::string::npos);
    EXPECT_NE(s.find("<pane ySplit=\"7\" topLeftCell=\"A8\" activePane=\"bottomLeft\" state=\"frozen\"/>"),
              std::string::npos)
        << s;
    // The pattern allows other attributes between the row number and outlineLevel.
    EXPECT_TRUE(std::regex_search(s, std::regex("<row r=\"10\"[^>]* outlineLevel=\"1\""))) << s;
    EXPECT_TRUE(std::regex_search(s, std::regex("<row r=\"11\"[^>]* outlineLevel=\"1\"")));
    EXPECT_FALSE(std::regex_search(s, std::regex("<row r=\"9\"[^>]* outlineLevel")));
    // Whole-column formats reach empty cells too: the columns carry a style.
    EXPECT_NE(s.find("<col min=\"5\" max=\"8\" width=\"10.7109375\" style=\""), std::string::npos) << s;
    // Page zoom 70 is written as scale, and the orientation comes out as its lowercase name.
    EXPECT_NE(s.find("<pageSetup scale=\"70\" orientation=\"landscape\"/>"), std::string::npos) << s;
    EXPECT_NE(s.find("<printOptions horizontalCentered=\"1\"/>"), std::string::npos);
    EXPECT_NE(s.find("<pageMargins left=\"0.5\" right=\"0.5\" top=\"0.5\" bottom=\"0.5\" header=\"0\" footer=\"0\"/>"),
              std::string::npos)
        << s;
    // The print area becomes a defined name scoped by localSheetId 1, the zero-based index of
    // positions, with the sheet name prefixed to the range.
    EXPECT_NE(
        p.workbook.find("<definedName name=\"_xlnm.Print_Area\" localSheetId=\"1\">Positionsteil!$A:$F</definedName>"),
        std::string::npos)
        << p.workbook;
    EXPECT_NE(p.workbook.find(
                  "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"1\">Positionsteil!$7:$7</definedName>"),
              std::string::npos);
}

TEST_P(XlsxWriterModes, FormatsOfColumnsAndCells)
{
    SmallBill bill;
    SavedPackage p = save(bill.book, GetParam());
    // The locale's price format and the text format "@" each need their own number format entry.
    EXPECT_NE(p.styles.find("formatCode=\"#,###,##0.00\""), std::string::npos) << p.styles;
    EXPECT_NE(p.styles.find("formatCode=\"@\""), std::string::npos);
    EXPECT_NE(p.styles.find("<color rgb=\"FF0000FF\"/>"), std::string::npos) << "blue font";
    EXPECT_NE(p.styles.find("<fgColor rgb=\"FFFFFF99\"/>"), std::string::npos) << "fill 36";
    // The border drawn around A7 is expected to show up as a hair-style left edge.
    EXPECT_NE(p.styles.find("<left style=\"hair\">"), std::string::npos);
    EXPECT_NE(p.styles.find("<alignment horizontal=\"right\"/>"), std::string::npos);
    // E8 is a number in a price column: it carries a format although it has none of its own.
    auto at = p.positions.find("<c r=\"E8\" s=\"");
    // Only the presence of a style index is checked, not which style it points to.
    EXPECT_NE(at, std::string::npos) << p.positions;
}

TEST_P(XlsxWriterModes, TextIsWrittenAsValidUtf8)
{
    SmallBill bill;
    // The first byte sequence is not valid UTF-8 and the second is, so the test sees both the
    // repair and the pass-through.
    bill.positions.cells(12, 2).setValue(std::string("Stra\xDF"
                                                     "e \xC3\xA4"));
    SavedPackage p = save(bill.book, GetParam());
    // Strings may land inline in the sheet or in the shared string table depending on the mode, so
    // both parts are searched together.
    std::string strings = p.positions + p.sharedStrings;
    // The invalid byte is expected to be replaced by a replacement sequence while the valid pair
    // after it is kept as it was.
    EXPECT_NE(strings.find("Stra\xEF\xBF\xBD"
                           "e \xC3\xA4"),
              std::string::npos);
}

TEST_P(XlsxWriterModes, CharactersXmlCannotHoldAreWrittenAsEscapes)
{
    // Readers decode _xHHHH_: what XML forbids is encoded, a literal sequence protected.
    struct Case {
        std::string text, written;
    };
    // A literal "_x0041_" in the text gets its underscore written as _x005F_ so a reader does not
    // decode it; tab and newline are allowed in XML and stay as they are.
    const Case cases[] = {
        {std::string("a\0b", 3), "a_x0000_b"},
        {"a\x01"
         "b _x0041_ c",
         "a_x0001_b _x005F_x0041_ c"},
        {"x\x1Fy\rz", "x_x001F_y_x000D_z"},
        {"p\xEF\xBF\xBFq", "p_xFFFF_q"},
        {"p\xEF\xBF\xBEq", "p_xFFFE_q"},
        {"tab\tand\nline", "tab\tand\nline"},
    };
    SmallBill bill;
    int row = 12;
    // Each case goes into its own row from 12 down, below the fixture's data.
    for (const Case& c : cases) bill.positions.cells(row++, 2).setValue(c.text);
    SavedPackage p = save(bill.book, GetParam());
    std::string strings = p.positions + p.sharedStrings;
    for (const Case& c : cases) EXPECT_NE(strings.find(c.written), std::string::npos) << c.written << "\n" << strings;
    // No raw control byte or noncharacter may survive anywhere in the written text.
    EXPECT_EQ(strings.find('\x01'), std::string::npos);
    EXPECT_EQ(strings.find("\xEF\xBF\xBF"), std::string::npos);
}

// The name generator gives the two instantiations readable suffixes instead of 0 and 1.
INSTANTIATE_TEST_SUITE_P(Modes, XlsxWriterModes, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "ConstantMemory" : "InMemory"; });

TEST(XlsxWriterFailure, AMissingFolderIsAFileErrorNamingThePath)
{
    SmallBill bill;
    auto path = (testsupport::scratchDir() / "no such folder" / "bill.xlsx").string();
    try {
        // Uses the default write options; the missing folder has to come back as a file error, not
        // a zip-library error.
        writeXlsx(bill.book, path);
        FAIL() << "saved into a missing folder";
    } catch (const common::EFileError& e) {
        // The message names the full path and ends with the system text for ENOENT.
        EXPECT_EQ(std::string(e.what()),
                  "Die Datei „" + path + "“ kann nicht gespeichert werden: " + common::systemErrorText(ENOENT));
    }
}

TEST(XlsxWriterFailure, AFailedSaveKeepsTheOldFileAndLeavesNoTemporaryFile)
{
    SmallBill bill;
    auto folder = testsupport::scratchDir();
    auto path = folder / "bill.xlsx";
    testsupport::writeFile(path, "old content");
    bill.positions.cells(20, 2).setValue(std::string(40000, 'x'));  // over the 32767 characters of a cell
    try {
        writeXlsx(bill.book, path.string());
        FAIL() << "an over-long text was saved";
    } catch (const common::EFileError& e) {
        // The error has to point at the cell, B20, that could not be written.
        EXPECT_NE(std::string(e.what()).find("Zelle B20"), std::string::npos) << e.what();
    }
    // The old content stays because the failed write never replaced the target.
    EXPECT_EQ(testsupport::readFile(path), "old content");
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++files;
    }
    // One entry, the old file, means no temporary file was left behind; this assumes the scratch
    // folder held nothing else.
    EXPECT_EQ(files, 1);
}

TEST(XlsxWriterFailure, ASuccessfulSaveReplacesTheOldFile)
{
    SmallBill bill;
    auto folder = testsupport::scratchDir();
    auto path = folder / "bill.xlsx";
    testsupport::writeFile(path, "old content");
    // Goes through saveWorkbookAs, which is expected to also record the new path on the workbook.
    host::saveWorkbookAs(bill.book, path.string());
    EXPECT_EQ(bill.book.path(), path.string());
    EXPECT_NE(zipPart(path, "xl/workbook.xml").find("Positionsteil"), std::string::npos);
    // Only the saved file is left in the folder once the old one has been replaced.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

TEST(XlsxWriterFailure, AReplacedFileKeepsItsPermissions)
{
    SmallBill bill;
    auto path = testsupport::scratchDir() / "bill.xlsx";
    testsupport::writeFile(path, "old content");
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read);
    // Overwrites an existing file whose mode differs from the default; the replacement has to
    // carry the same bits.
    writeXlsx(bill.book, path.string());
    EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms::owner_read |
                                                               std::filesystem::perms::owner_write |
                                                               std::filesystem::perms::group_read);
}
