// Blocks whose closing line is missing, and positions that stand beside nested areas:
// nothing of the bill is lost, every unclosed block is reported once, and the total on
// "Teilsummen" holds every position once.
#include "gaeb2000/gaeb2000_harness.hpp"

#include "converter/conversion_run.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace gaeb2000test;
using converter::ReaderEnd;

namespace {

std::string area(const std::string& oz, const std::string& title)
{
    // The three opening lines of an LVBereich, with its OZ and title.
    return "#begin[LVBereich]\r\n[OZ]" + oz + "[end]\r\n[Bez]" + title + "[end]\r\n";
}
const std::string kAreaEnd = "#end[LVBereich]\r\n";

/// A position with two sub-descriptions, the first without its "#end[UnterBeschr]".
const std::string kTwoSubDescriptionsFirstUnclosed =
    position("01010010", "1",
             "#begin[Beschreibung]\r\n[Kurztext]Kurz[end]\r\n[Langtext]Lang[end]\r\n#end[Beschreibung]\r\n"
             "#begin[UnterBeschr]\r\n[UbNr]01[end]\r\n[Kurztext]Erste[end]\r\n"
             "#begin[UnterBeschr]\r\n[UbNr]02[end]\r\n[Kurztext]Zweite[end]\r\n#end[UnterBeschr]\r\n");

/// A priced position, so that its total counts.
std::string pricedPosition(const std::string& oz, const std::string& quantity)
{
    // The unit price is 2.5, so each position's total is 2.5 times its quantity.
    return position(oz, quantity, "[EP]2.5[end]\r\n");
}

/// The whole conversion as batch mode runs it: reader, finishing, saving.
struct FullRun {
    // app, ui and outcome are declared in this order, so app and ui exist before the constructor
    // body passes them to ConversionRun.
    host::Application app{common::LocaleSettings::german()};
    common::RecordingUi ui;
    converter::RunOutcome outcome;

    explicit FullRun(const std::string& bill)
    {
        // The counter gives each FullRun its own directory (full1, full2, ...), so runs never
        // share a source file.
        static int counter = 0;
        const auto dir = testsupport::scratchDir() / ("full" + std::to_string(++counter));
        std::filesystem::create_directories(dir);
        const auto source = dir / "bill.p83";
        // The bill is written in CP1252 and decoded by the full run from that file.
        testsupport::writeFile(source, common::fromUtf8(bill, "CP1252"));
        converter::ConversionRun run(app, ui, allOptions(true), common::CodePages{});
        // run() reads, finishes and saves; the workbook stays in app for the accessors below.
        outcome = run.run(source.string());
    }
    host::Worksheet& sheet(const char* name) { return app.activeWorkbook().sheet(name); }
    std::string text(const char* name, int row, int column)
    {
        const host::Cell* c = sheet(name).cellAt(row, column);
        // An absent cell reads as an empty string, so callers need not tell empty from absent.
        return c ? c->text : std::string();
    }
    /// The ordinal numbers and area titles of "Positionsteil" from row 8 on, in order.
    std::vector<std::string> outline()
    {
        std::vector<std::string> rows;
        host::Worksheet& s = sheet("Positionsteil");
        // Rows with an OZ in column 1 are kept, and otherwise only "LV-Bereich" titles in column
        // 2, so text rows drop out.
        for (int r = 8; r <= s.lastRow(); ++r) {
            if (!text("Positionsteil", r, 1).empty())
                rows.push_back(text("Positionsteil", r, 1));
            else if (text("Positionsteil", r, 2).rfind("LV-Bereich", 0) == 0)
                rows.push_back(text("Positionsteil", r, 2));
        }
        return rows;
    }
    /// The sum of every position's total on "Positionsteil".
    double sumOfPositions()
    {
        double sum = 0;
        host::Worksheet& s = sheet("Positionsteil");
        for (int r = 8; r <= s.lastRow(); ++r)
            if (!text("Positionsteil", r, 1).empty()) sum += s.formulaValue(r, 6).number;
        return sum;
    }
    /// The value of "Gesamt" on "Teilsummen"; NaN when there is none.
    double grandTotal()
    {
        host::Worksheet& s = sheet("Teilsummen");
        for (int r = 2; r <= s.lastRow(); ++r)
            if (text("Teilsummen", r, 1) == "Gesamt") return s.formulaValue(r, 2).number;
        return std::nan("");
    }
    std::string messages() const
    {
        std::string all;
        // Messages are separated by a dashed line for the failure output.
        for (const auto& m : ui.messages) all += m.text + "\n----\n";
        return all;
    }
};

}  // namespace

TEST(UnclosedBlocks, ThreeAreasWhoseFirstLacksItsEndKeepEveryPosition)
{
    // Area 01 lacks its end, while areas 02 and 03 are closed.
    const std::string bill = billHead() + area("01", "Erdarbeiten") + pricedPosition("01010010", "2") +
                             pricedPosition("01010020", "3") +  // no #end[LVBereich] here
                             area("02", "Rohbau") + pricedPosition("02010010", "4") + kAreaEnd + area("03", "Ausbau") +
                             pricedPosition("03010010", "5") + kAreaEnd + billTail();
    FullRun run(bill);
    // The unclosed area counts as an error, so the run completes with errors and exits with status
    // 1.
    EXPECT_EQ(run.outcome.end, converter::RunEnd::CompletedWithErrors);
    EXPECT_EQ(run.outcome.exitStatus(), 1);
    // One message for the area, then the closing message.
    ASSERT_EQ(run.ui.messages.size(), 2u) << run.messages();
    const std::string& report = run.ui.messages[0].text;
    EXPECT_NE(report.find("#begin[LVBereich]"), std::string::npos) << report;
    EXPECT_NE(report.find("#end[LVBereich]"), std::string::npos) << report;
    EXPECT_NE(report.find("OZ 01)"), std::string::npos) << report;
    EXPECT_NE(report.find("Zeile 23"), std::string::npos) << report;  // the area's opening line

    // Area 01 ends before area 02 begins, so 02 stands beside it and is not nested inside.
    EXPECT_EQ(run.outline(), (std::vector<std::string>{"LV-Bereich 01., Erdarbeiten", "01.01.0010", "01.01.0020",
                                                       "LV-Bereich 02., Rohbau", "02.01.0010", "LV-Bereich 03., Ausbau",
                                                       "03.01.0010"}));
    // Top-level areas are labelled with the prefix "LV-Bereich" on Teilsummen.
    EXPECT_EQ(run.text("Teilsummen", 2, 1), "LV-Bereich 01. Erdarbeiten");
    EXPECT_EQ(run.text("Teilsummen", 3, 1), "LV-Bereich 02. Rohbau");
    EXPECT_EQ(run.text("Teilsummen", 4, 1), "LV-Bereich 03. Ausbau");
    // 2.5 × (2 + 3 + 4 + 5) = 35, with each position counted once.
    EXPECT_DOUBLE_EQ(run.sumOfPositions(), 2.5 * (2 + 3 + 4 + 5));
    // The total equals the sum of the positions, so no subtotal counts a position twice.
    EXPECT_DOUBLE_EQ(run.grandTotal(), run.sumOfPositions());
}

TEST(UnclosedBlocks, EachKindEndsAtTheNextBlockOfItsLevelAndIsReportedOnce)
{
    struct Case {
        const char* name;
        std::string bill;
        const char* marker;                 ///< the opening marker the message names
        const char* where;                  ///< the OZ or line the message names
        std::vector<std::string> ordinals;  ///< column A of the positions, in order
        std::vector<std::string> notes;     ///< the filled rows of "Hinweistext" (empty: not looked at)
    };
    // The two lines that open the bill, which let the ZusText case place its block ahead of the LV
    // part of billHead().
    const std::string before = "#begin[Vergabe]\r\n[DP]83[end]\r\n";
    const Case cases[] = {
        {"a position without its end keeps the next position",
         billHead() + area("01", "A") + "#begin[Position]\r\n[OZ]01010010[end]\r\n[Menge]1[end]\r\n" +
             position("01010020", "2") + kAreaEnd + billTail(),
         "#begin[Position]",
         "OZ 01010010",
         {"01.01.0010", "01.01.0020"},
         {}},
        {"a position without its end stops before a note",
         billHead() + area("01", "A") + "#begin[Position]\r\n[OZ]01010010[end]\r\n" +
             "#begin[Hinweis]\r\n[Langtext]Hinweis A[end]\r\n#end[Hinweis]\r\n" + position("01010020", "2") + kAreaEnd +
             billTail(),
         "#begin[Position]",
         "OZ 01010010",
         {"01.01.0010", "01.01.0020"},
         {"LV-Bereich 01., A", "Hinweis A"}},
        {"a note in an area without its end keeps the positions after it",
         billHead() + area("01", "A") + "#begin[Hinweis]\r\n[Langtext]Hinweis A[end]\r\n" + position("01010010", "1") +
             "#begin[Hinweis]\r\n[Langtext]Hinweis B[end]\r\n#end[Hinweis]\r\n" + position("01010020", "2") + kAreaEnd +
             billTail(),
         "#begin[Hinweis]",
         "Zeile 26",
         {"01.01.0010", "01.01.0020"},
         {"LV-Bereich 01., A", "Hinweis A", "LV-Bereich 01., A", "Hinweis B"}},
        {"a note before the first area without its end keeps the area",
         billHead() + "#begin[Hinweis]\r\n[Langtext]Vorweg[end]\r\n" + area("01", "A") + position("01010010", "1") +
             kAreaEnd + billTail(),
         "#begin[Hinweis]",
         "Zeile 23",
         {"01.01.0010"},
         {"Vorweg"}},
        {"an additional text without its end keeps the bill's head",
         before + "#begin[ZusText]\r\n[TextRTF]Zusatz[end]\r\n" + billHead().substr(billHead().find("#begin[LV]")) +
             position("01010010", "1") + billTail(),
         "#begin[ZusText]",
         "Zeile 3",
         {"01.01.0010"},
         {"Zusatz"}},
        {"a sub-description without its end keeps the next one",
         billHead() + kTwoSubDescriptionsFirstUnclosed + billTail(),
         "#begin[UnterBeschr]",
         "OZ 01010010",
         {"01.01.0010"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = convertText(c.bill, richOptions());
        EXPECT_EQ(run->end, ReaderEnd::Finish);
        // The run must also record the unclosed block as an error, besides showing the message.
        EXPECT_TRUE(run->errorsReported());
        ASSERT_EQ(run->ui.messages.size(), 1u) << run->messages();
        const std::string& report = run->ui.messages[0].text;
        EXPECT_EQ(report.rfind(std::string("GAEB 2000: Zu ") + c.marker, 0), 0u) << report;
        EXPECT_NE(report.find(c.where), std::string::npos) << report;
        std::vector<std::string> ordinals;
        // Column A is read from row 8, the first position row, down to the last row.
        for (int r = 8; r <= run->positions().lastRow(); ++r)
            if (!run->pos(r, 1).empty()) ordinals.push_back(run->pos(r, 1));
        EXPECT_EQ(ordinals, c.ordinals);
        // Cases with no expected notes skip the Hinweistext check.
        if (c.notes.empty()) continue;
        std::vector<std::string> notes;
        // Non-empty cells in column A are collected, so the area title row written before each
        // note counts as well.
        for (int r = 1; r <= run->sheet("Hinweistext").lastRow(); ++r)
            if (!run->cell("Hinweistext", r, 1).empty()) notes.push_back(run->cell("Hinweistext", r, 1));
        EXPECT_EQ(notes, c.notes);
    }
}

TEST(UnclosedBlocks, BothSubDescriptionsOfAPositionAreWritten)
{
    auto run = convertText(billHead() + kTwoSubDescriptionsFirstUnclosed + billTail(), richOptions());
    std::vector<std::string> column;
    // Rows 9 to 14 hold the short text, the long text, and then each sub-description's header and
    // short text; the unclosed first one ends where the second begins.
    for (int r = 9; r <= 14; ++r) column.push_back(run->pos(r, 2));
    EXPECT_EQ(column, (std::vector<std::string>{"Kurz", "Lang", "Unterposition: 01, Menge:  ", "Erste",
                                                "Unterposition: 02, Menge:  ", "Zweite"}));
}

TEST(AreaDepth, PositionsBesideNestedAreasStayInOrderAndCountInTheirAreasSubtotal)
{
    // Area 01 holds positions before, between and after its two nested areas.
    const std::string bill = billHead() + area("01", "Oben") + pricedPosition("01000010", "1") + area("0101", "Links") +
                             pricedPosition("01010010", "2") + kAreaEnd + pricedPosition("01000020", "4") +
                             area("0102", "Rechts") + pricedPosition("01020010", "8") + kAreaEnd +
                             pricedPosition("01000030", "16") + kAreaEnd + area("02", "Flach") +
                             pricedPosition("02000010", "32") + kAreaEnd + billTail();
    FullRun run(bill);
    // Every block is paired here, so the run is complete.
    EXPECT_EQ(run.outcome.end, converter::RunEnd::Complete) << run.messages();
    EXPECT_EQ(run.outline(),
              (std::vector<std::string>{"LV-Bereich 01., Oben", "01.00.0010", "LV-Bereich 01.01., Links", "01.01.0010",
                                        "01.00.0020", "LV-Bereich 01.02., Rechts", "01.02.0010", "01.00.0030",
                                        "LV-Bereich 02., Flach", "02.00.0010"}));
    // The area's own positions, three runs of rows, in one row of its own before its
    // nested areas' rows.
    EXPECT_EQ(run.text("Teilsummen", 2, 1), "LV-Bereich 01. Oben");
    // Oben's own positions are on rows 9, 12 and 15, each a range of its own because the nested
    // areas' rows lie between them.
    EXPECT_EQ(run.text("Teilsummen", 2, 2),
              "=SUM(Positionsteil!$F$9:$F$9,Positionsteil!$F$12:$F$12,Positionsteil!$F$15:$F$15)");
    EXPECT_EQ(run.text("Teilsummen", 3, 1), "01.01. Links");
    EXPECT_EQ(run.text("Teilsummen", 3, 2), "=SUM(Positionsteil!$F$11:$F$11)");
    EXPECT_EQ(run.text("Teilsummen", 4, 1), "01.02. Rechts");
    EXPECT_EQ(run.text("Teilsummen", 4, 2), "=SUM(Positionsteil!$F$14:$F$14)");
    EXPECT_EQ(run.text("Teilsummen", 5, 1), "LV-Bereich 02. Flach");
    // 2.5 × (1 + 4 + 16) = 52.5, so Oben's subtotal leaves out Links (2) and Rechts (8).
    EXPECT_DOUBLE_EQ(run.sheet("Teilsummen").formulaValue(2, 2).number, 2.5 * (1 + 4 + 16));
    // 2.5 × 63 = 157.5 for all six positions.
    EXPECT_DOUBLE_EQ(run.sumOfPositions(), 2.5 * 63);
    EXPECT_DOUBLE_EQ(run.grandTotal(), run.sumOfPositions());
}

TEST(UnclosedBlocks, ANestedAreaWithoutItsEndEndsBeforeTheNextAreaItsNumberDoesNotHold)
{
    // Area 0101 lacks its end: 0102 is its sibling by number, not an area inside it. The
    // note in area 02 lacks its end too. Area 01 has positions of its own beside 0101 and 0102.
    auto run = convertFile(testsupport::fixture("gaeb2000/areas_beside_and_unclosed.p83"), allOptions(true));
    EXPECT_EQ(run->end, ReaderEnd::Finish);
    ASSERT_EQ(run->ui.messages.size(), 2u) << run->messages();
    // The area message gives the opening line and the last line read.
    EXPECT_EQ(run->ui.messages[0].text, "GAEB 2000: Zu #begin[LVBereich] in Zeile 35 (OZ 0101) fehlt #end[LVBereich].\n"
                                        "Der Abschnitt wurde bis Zeile 46 gelesen.");
    EXPECT_EQ(run->ui.messages[1].text.rfind("GAEB 2000: Zu #begin[Hinweis] in Zeile 73 fehlt #end[Hinweis].", 0), 0u)
        << run->ui.messages[1].text;

    std::vector<std::string> column;
    // Rows 8 to 21 are read; each position is followed by one text row.
    for (int row = 8; row <= 21; ++row) column.push_back(run->pos(row, 1) + "|" + run->pos(row, 2));
    EXPECT_EQ(column, (std::vector<std::string>{
                          "|LV-Bereich 01., Rohbau", "01.00.0010|*** Normalposition, Typ NNN", "|Baustelle einrichten",
                          "|LV-Bereich 01.01., Erdarbeiten", "01.01.0010|*** Normalposition, Typ NNN", "|Boden lösen",
                          "|LV-Bereich 01.02., Beton", "01.02.0010|*** Normalposition, Typ NNN", "|Fundament",
                          "01.00.0020|*** Normalposition, Typ NNN", "|Baustelle räumen", "|LV-Bereich 02., Ausbau",
                          "02.00.0010|*** Normalposition, Typ NNN", "|Putz innen"}));
    struct Subtotal {
        const char* label;
        const char* formula;
    };
    // Rohbau's own positions are on rows 9 and 17, on either side of the nested areas' rows.
    const Subtotal expected[] = {
        {"LV-Bereich 01. Rohbau", "=SUM(Positionsteil!$F$9:$F$9,Positionsteil!$F$17:$F$17)"},
        {"01.01. Erdarbeiten", "=SUM(Positionsteil!$F$12:$F$12)"},
        {"01.02. Beton", "=SUM(Positionsteil!$F$15:$F$15)"},
        {"LV-Bereich 02. Ausbau", "=SUM(Positionsteil!$F$20:$F$20)"},
    };
    double total = 0;
    // The four subtotal rows start at row 2.
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(run->cell("Teilsummen", k + 2, 1), expected[k].label);
        EXPECT_EQ(run->cell("Teilsummen", k + 2, 2), expected[k].formula);
        total += run->sheet("Teilsummen").formulaValue(k + 2, 2).number;
    }
    // The four subtotals must add up to 10 × 15 = 150, so no position is lost or counted twice.
    EXPECT_DOUBLE_EQ(total, 10.0 * (1 + 2 + 3 + 4 + 5));
}
