// Every public XML sample converts with all options off and all on; the workbooks of the
// samples are compared with reviewed dumps in tests/golden/gaebxml/.
#include "xml_harness.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>

using converter::ReaderEnd;
using xmltest::allOptions;

namespace {

// Collects the regular files directly inside the samples folder's "xml" subfolder and sorts them,
// so both the runs and any failure output come in a fixed order whatever order the directory
// iterator yields.
std::vector<std::filesystem::path> xmlSamples()
{
    std::vector<std::filesystem::path> files;
    std::filesystem::path dir = testsupport::samplesDir();
    // With no samples folder, an empty list is returned before the iterator touches the "xml"
    // path.
    if (dir.empty()) return files;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "xml"))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Only this one file name is treated as refused; the main test expects it to stop with
// StopAndDiscard and an abort message instead of a workbook.
bool isRefusedPhase(const std::filesystem::path& p) { return p.filename() == "GAEBXML_DE.X86"; }

/// How a sample's run rightly ends, what it rightly says and what it notes: the
/// Musterdatei, boq.x83 and description.x80 hold items whose quantity is still to be
/// determined (QtyTBD or a lump sum without Qty); minimal.x83 has no bill at all.
struct Expected {
    // These defaults (Finish, no messages, no notes) are what any sample not named in expectedFor
    // must produce.
    ReaderEnd end = ReaderEnd::Finish;
    std::vector<std::string> messages;
    std::vector<std::string> notes;
};

Expected expectedFor(const std::filesystem::path& p)
{
    const std::string name = p.filename().string();
    // For example, ("01.02.0020", 18) gives "Position 01.02.0020 (Zeile 18): keine Menge
    // angegeben".
    auto noQuantity = [](const std::string& oz, int row) {
        return "Position " + oz + " (Zeile " + std::to_string(row) + "): keine Menge angegeben";
    };
    // Both phases of the Musterdatei expect the same four notes, and in this order, because the
    // test compares whole vectors.
    if (name == "Musterdatei_2004-001.X81" || name == "Musterdatei_2004-001.X83")
        return {ReaderEnd::Finish,
                {},
                {noQuantity("1.10.30.0010", 298), noQuantity("1.10.40.0010", 315), noQuantity("1.10.40.0020", 319),
                 noQuantity("1.10.40.0030", 324)}};
    if (name == "boq.x83") return {ReaderEnd::Finish, {}, {noQuantity("01.02.0020", 18)}};
    if (name == "description.x80") return {ReaderEnd::Finish, {}, {noQuantity("01.0020", 12)}};
    // The message embeds the full sample path; compareWithGolden later shortens it to the file
    // name before writing the dump.
    if (name == "minimal.x83")
        return {ReaderEnd::NoBill,
                {converter::noBillMessage(p.string(), "Sie enthält Kopfdaten, aber keine Positionen "
                                                      "(das Element „BoQBody“ fehlt).")},
                {}};
    return {};
}

/// Golden file name: the sample's name with blanks made "_", plus the options' tag.
std::filesystem::path goldenPath(const std::filesystem::path& sample, const char* tag)
{
    std::string name = sample.filename().string();
    for (char& c : name)
        if (c == ' ') c = '_';
    return testsupport::goldenDir() / "gaebxml" / (name + "." + tag + ".dump");
}

void compareWithGolden(xmltest::Run& run, const std::filesystem::path& golden)
{
    // Messages and notes are put ahead of the workbook dump, so the golden file also pins what the
    // run said.
    std::string dump = host::dumpWorkbook(run.book());
    std::string messages;
    for (const auto& m : run.ui.messages) {
        // The sample's folder differs from machine to machine; its name does not. A "\r"
        // line break is written as such, so that the dump reads the same in every editor.
        std::string text = m.text;
        // Every occurrence of the full source path is replaced, and each search restarts from the
        // beginning of the text.
        for (std::size_t at = text.find(run.sourcePath); at != std::string::npos; at = text.find(run.sourcePath))
            text.replace(at, run.sourcePath.size(), std::filesystem::path(run.sourcePath).filename().string());
        // The search resumes at the replacement point, which is safe because the two characters
        // "\\r" contain no carriage return.
        for (std::size_t at = text.find('\r'); at != std::string::npos; at = text.find('\r', at))
            text.replace(at, 1, "\\r");
        messages += "message: " + text + "\n";
    }
    for (const auto& note : run.layout->positionNotes()) messages += "note: " + note + "\n";
    dump = messages + dump;
    EXPECT_TRUE(testsupport::matchesGolden(dump, golden));
}

}  // namespace

TEST(XmlSamples, EverySampleConvertsWithAllOptionsOffAndOn)
{
    REQUIRE_SAMPLES();
    std::vector<std::filesystem::path> files = xmlSamples();
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        // Each sample runs twice, and each run is compared with its own golden file, tagged
        // "plain" or "all".
        for (bool on : {false, true}) {
            SCOPED_TRACE(file.filename().string() + (on ? " all options" : " no options"));
            auto run = xmltest::runFile(file, allOptions(on));
            // The refused sample is checked only for its end and exact message, and then skips the
            // header and golden checks.
            if (isRefusedPhase(file)) {
                EXPECT_EQ(run->end, ReaderEnd::StopAndDiscard);
                EXPECT_EQ(run->messages(),
                          std::vector<std::string>{"--- GAEB XML ---\nKann die Austauschphase von " + file.string() +
                                                   " nicht ermitteln!\nProgrammabbruch."});
                continue;
            }
            Expected expected = expectedFor(file);
            EXPECT_EQ(run->end, expected.end);
            EXPECT_EQ(run->messages(), expected.messages);
            EXPECT_EQ(run->layout->positionNotes(), expected.notes);
            // The header cell at row 7, column 1 is expected even for minimal.x83, which ends with
            // NoBill.
            EXPECT_EQ(run->pos(7, 1), "Ordnungszahl");
            compareWithGolden(*run, goldenPath(file, on ? "all" : "plain"));
        }
    }
}

TEST(XmlSamples, PhaseEightyAndEightyTwoAreRead)
{
    REQUIRE_SAMPLES();
    for (const char* name : {"xml/description.x80", "xml/example.X82"}) {
        auto run = xmltest::runFile(testsupport::sample(name), allOptions(false));
        EXPECT_EQ(run->end, ReaderEnd::Finish) << name;
        // A last row beyond 8 means at least one line was written after the first position row.
        EXPECT_GT(run->positions().lastRow(), 8) << name;
    }
}

TEST(XmlSamples, PricedBidsGiveTheirPricesAndTheQuantityFormula)
{
    REQUIRE_SAMPLES();
    for (const char* name : {"xml/priced.x84", "xml/realistic.x84", "xml/Musterdatei_2004-001.X84",
                             "xml/BVBS_Pruefdatei GAEB DA XML 3.3 - Bauausfuehrung - V 11 06 2021.x84"}) {
        SCOPED_TRACE(name);
        auto run = xmltest::runFile(testsupport::sample(name), allOptions(false));
        ASSERT_EQ(run->end, ReaderEnd::Finish);
        // Items are rows from 8 on with a non-empty column 1; a row counts as priced only when its
        // column 5 holds a number above zero.
        int items = 0, priced = 0;
        for (int r = 8; r <= run->positions().lastRow(); ++r) {
            if (run->pos(r, 1).empty()) continue;
            ++items;
            const host::Cell* e = run->positions().cellAt(r, 5);
            ASSERT_NE(e, nullptr);
            if (e->kind == host::CellKind::Number && e->number > 0) {
                ++priced;
                // For row 12, for instance, the cell must read "=$F$12/$E$12", dividing the row's
                // F cell by its E cell.
                EXPECT_EQ(run->pos(r, 3), "=$F$" + std::to_string(r) + "/$E$" + std::to_string(r));
            }
        }
        EXPECT_GT(items, 0);
        EXPECT_GT(priced, 0);
    }
}

TEST(XmlSamples, ThePartitionWallKeepsTheComplementsOfItsSubDescription)
{
    REQUIRE_SAMPLES();
    for (const char* name : {"xml/Musterdatei_2004-001.X81", "xml/Musterdatei_2004-001.X83"}) {
        SCOPED_TRACE(name);
        auto run = xmltest::runFile(testsupport::sample(name), allOptions(false));
        // Each complement must match one column B text exactly, with its leading blank and
        // trailing punctuation.
        std::vector<std::string> texts = run->columnB();
        for (const char* complement :
             {" Mindestrohdichte in kg/m3  '40' ,", "Schmelzpunkt mind. 1000 K,", " Dicke in mm  '40' ."})
            EXPECT_NE(std::find(texts.begin(), texts.end(), complement), texts.end()) << complement;
    }
}
