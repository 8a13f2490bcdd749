// The examples at the top of the headers show a reader of the code how a piece is used.
// Each is copied here between "example:" and "end of example", compiled and run on a real
// file; the test then compares both copies. An example whose calls no longer exist, or
// that no longer matches its header, fails here instead of misleading the next reader.
//
// The copies may differ in their string literals (the header names /home/anna/bill.p83,
// the test a fixture copied as bill.p83) and in trailing comments.
#include "common/host/model/workbook.hpp"
#include "common/ui.hpp"
#include "converter/gaeb2000/gaeb2000_reader.hpp"
#include "converter/gaebxml/gaebxml_reader.hpp"
#include "converter/position_cells.hpp"
#include "converter/run_setup.hpp"
#include "converter/source_check.hpp"
#include "converter/workbook_layout.hpp"
#include "support/test_support.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kSourceRoot = fs::path(LUMVARO_FIXTURES_DIR) / ".." / "..";
const fs::path kFixtures = LUMVARO_FIXTURES_DIR;

std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

/// A line of code as both copies are compared: string literals emptied, a trailing
/// comment and the indentation dropped.
std::string comparable(std::string line)
{
    static const std::regex literal(R"("(\\.|[^"\\])*")");
    line = std::regex_replace(line, literal, "\"\"");
    if (auto comment = line.find("//"); comment != std::string::npos) line.erase(comment);
    const auto first = line.find_first_not_of(' ');
    const auto last = line.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
}

/// The example of a header: its opening comment's lines indented as code ("//     ").
std::vector<std::string> headerExample(const std::string& header)
{
    std::vector<std::string> lines;
    std::istringstream in(readText(kSourceRoot / header));
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("//", 0) != 0) break;
        if (line.rfind("//     ", 0) == 0) lines.push_back(comparable(line.substr(2)));
    }
    return lines;
}

/// The copy of a header's example in this file.
std::vector<std::string> compiledExample(const std::string& header)
{
    std::vector<std::string> lines;
    std::istringstream in(readText(kSourceRoot / "tests/converter/header_examples_test.cpp"));
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (line.find("// example: " + header) != std::string::npos) {
            inside = true;
        } else if (inside && line.find("// end of example") != std::string::npos) {
            break;
        } else if (inside) {
            lines.push_back(comparable(line));
        }
    }
    return lines;
}

/// The examples name their file plainly ("bill.p83"): for the run, the fixture is that
/// file in the working folder.
class FixtureAsExampleFile {
public:
    FixtureAsExampleFile(const fs::path& fixture, const std::string& name) : before_(fs::current_path())
    {
        const fs::path folder = testsupport::scratchDir();
        fs::copy_file(fixture, folder / name);
        fs::current_path(folder);
    }
    ~FixtureAsExampleFile() { fs::current_path(before_); }

private:
    fs::path before_;
};

void expectSameExample(const std::string& header)
{
    const std::vector<std::string> shown = headerExample(header);
    ASSERT_FALSE(shown.empty()) << header << " shows no example";
    EXPECT_EQ(shown, compiledExample(header)) << header << "'s example differs from its compiled copy";
}

TEST(HeaderExamples, WorkbookModel)
{
    // example: common/host/model/workbook.hpp
    host::Application app(common::LocaleSettings::german());
    host::Workbook& book = app.addWorkbook();
    host::Worksheet& sheet = book.sheet(1);
    sheet.setName("Positionsteil");
    sheet.range("A:B").setNumberFormat("@");
    sheet.cells(8, 3).setValue(12.5);
    sheet.cells(8, 5).setValue(2.0);
    sheet.cells(8, 6).setFormula("=ROUND($C$8*$E$8,2)");
    sheet.cells(8, 6).text();
    // end of example
    EXPECT_EQ(sheet.cells(8, 6).text(), "25");
    expectSameExample("common/host/model/workbook.hpp");
}

TEST(HeaderExamples, PositionCells)
{
    common::RecordingUi ui;
    converter::RunSetup run(common::LocaleSettings::german(), ui, converter::SourceKind::Gaeb90,
                            converter::ConversionOptions{});
    converter::WorkbookLayout& layout = run.layout();
    layout.namePositionsSheet();
    layout.setPhase(83);
    layout.writeHeadings();
    // example: converter/position_cells.hpp
    converter::TenderPositionCells cells;
    cells.quantity = 12.5;
    cells.unit = "m2";
    cells.kindLabel = "*** Normalposition, Typ NNN";
    layout.beginPosition("01.02.0010");
    layout.completePosition(cells);
    // end of example
    host::Worksheet& sheet = *layout.positionsSheet();
    EXPECT_EQ(sheet.cells(8, 1).text(), "01.02.0010");
    EXPECT_EQ(sheet.cells(8, 2).text(), "*** Normalposition, Typ NNN");
    EXPECT_EQ(sheet.cells(8, 3).text(), "12,500");
    EXPECT_EQ(sheet.cells(8, 4).text(), "m2");
    EXPECT_EQ(sheet.cells(8, 6).formula(), "=ROUND($C$8*$E$8,2)");
    EXPECT_EQ(layout.positionRow(), 9);
    expectSameExample("converter/position_cells.hpp");
}

TEST(HeaderExamples, SourceCheck)
{
    FixtureAsExampleFile file(kFixtures / "gaeb90/bid_from_other_program.d84", "bill.d84");
    bool sourceRead = false;
    auto read = [&](converter::ReaderSource& source) { sourceRead = source.bytes.has_value(); };
    // example: converter/source_check.hpp
    common::RecordingUi ui;
    converter::SourceCheck check(ui);
    converter::SourceCheckResult r = check.run("bill.d84");
    if (r.readable()) {
        converter::ReaderSource source = r.takeReaderSource("bill.d84");
        read(source);
    }
    // end of example
    EXPECT_TRUE(sourceRead);
    expectSameExample("converter/source_check.hpp");
}

TEST(HeaderExamples, Gaeb2000Reader)
{
    FixtureAsExampleFile file(kFixtures / "gaeb2000/nested_areas.p83", "bill.p83");
    // example: converter/gaeb2000/gaeb2000_reader.hpp
    common::RecordingUi ui;
    converter::SourceCheckResult found = converter::SourceCheck(ui).run("bill.p83");
    converter::ReaderSource source = found.takeReaderSource("bill.p83");
    converter::RunSetup run(common::LocaleSettings::german(), ui, source.kind, converter::ConversionOptions{});
    converter::gaeb2000::Gaeb2000Reader reader(run.layout(), source);
    converter::ReaderEnd end = reader.start();
    // end of example
    EXPECT_EQ(end, converter::ReaderEnd::Finish);
    EXPECT_GT(run.layout().positionRow(), common::positions_sheet::kFirstPositionRow);
    expectSameExample("converter/gaeb2000/gaeb2000_reader.hpp");
}

TEST(HeaderExamples, GaebXmlReader)
{
    FixtureAsExampleFile file(kFixtures / "gaebxml/utf8.x83", "bill.x83");
    // example: converter/gaebxml/gaebxml_reader.hpp
    common::RecordingUi ui;
    converter::SourceCheckResult found = converter::SourceCheck(ui).run("bill.x83");
    converter::ReaderSource source = found.takeReaderSource("bill.x83");
    converter::RunSetup run(common::LocaleSettings::german(), ui, source.kind, converter::ConversionOptions{});
    converter::gaebxml::GaebXmlReader reader(run.layout(), source);
    converter::ReaderEnd end = reader.start();
    // end of example
    EXPECT_EQ(end, converter::ReaderEnd::Finish);
    EXPECT_GT(run.layout().positionRow(), common::positions_sheet::kFirstPositionRow);
    expectSameExample("converter/gaebxml/gaebxml_reader.hpp");
}

}  // namespace
