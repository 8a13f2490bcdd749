// Group headings, short and long texts, notes, sub-descriptions, the outline of long
// texts and the subtotals of the innermost groups.
#include "gaeb90/gaeb90_harness.hpp"
#include "gaeb90/records.hpp"

#include <gtest/gtest.h>

using namespace gaeb90test;
using converter::ReaderEnd;

namespace {

// Starts from allOptions(false) and turns on only the requested options plus the faulty-line log,
// so each test sees just the effect it names.
converter::ConversionOptions with(bool notes, bool subtotals = false, bool onlyShort = false)
{
    converter::ConversionOptions o = allOptions(false);
    o.exportNotes = notes;
    o.createSubtotals = subtotals;
    o.onlyShortText = onlyShort;
    o.logFaultyLines = true;
    return o;
}

// Writes a record 00 with the phase and OZ mask, then a record 03. The default mask 1122PPPPI has
// two levels of two digits, a four-digit position and a one-character index.
std::string header(const std::string& phase = "83", const std::string& mask = "1122PPPPI")
{
    return recordFile({rec00(phase, mask), rec03("Client")});
}

// A full long text line arrives padded to 55 characters.
std::string line55(const std::string& text) { return pad(text, 55); }

}  // namespace

TEST(GroupHeadings, DottedOzByTheMaskAndBlue)
{
    struct Case {
        const char* oz;
        const char* heading;
    };
    // With mask 1122PPPPI, "01" fills the first level and "0102" fills both levels, so they are
    // shown as 01 and 01.02.
    const Case cases[] = {
        {"01", "LV-Gruppe 01 - "},
        {"0102", "LV-Gruppe 01.02 - "},
        {"010", "LV-Gruppe  - "},  // no level sum fits: two blanks in a row
    };
    for (const Case& c : cases) {
        auto run = convertSource(header() + recordFile({rec11(c.oz), rec12("Erdarbeiten")}), with(false));
        // The heading is "LV-Gruppe", the dotted OZ, " - " and the record 12 title padded to 40
        // characters.
        EXPECT_EQ(run->pos(8, 2), c.heading + pad("Erdarbeiten", 40)) << c.oz;
        EXPECT_EQ(run->positions().effectiveStyle(8, 2).fontColor, host::xl::ColorBlue);
        // Each heading takes row 8 alone, so the next position row is 9.
        EXPECT_EQ(run->layout->positionRow(), 9);
    }
}

TEST(GroupHeadings, StandBoldOnTheNotesSheetWithExportNotes)
{
    auto run = convertSource(header() + recordFile({rec11("01"), rec12("Rohbau"), rec11("0102"), rec12("Mauern")}),
                             with(true));
    // On the notes sheet the heading has no " - " between OZ and title. The headings fill rows
    // from 1, so two headings leave the next notes row at 3.
    EXPECT_EQ(run->at("Hinweistext", 1, 1), "LV-Gruppe 01 " + pad("Rohbau", 40));
    EXPECT_EQ(run->at("Hinweistext", 2, 1), "LV-Gruppe 01.02 " + pad("Mauern", 40));
    EXPECT_EQ(run->sheet("Hinweistext").effectiveStyle(1, 1).bold, true);
    EXPECT_EQ(run->layout->notesRow(), 3);
}

TEST(Texts, ShortAndLongTextRowsOfAPosition)
{
    // The position goes in row 8, its short text in row 9 padded to 70 characters, and the two
    // long text lines in rows 10 and 11.
    auto run = convertSource(header() + recordFile({rec21("01020010", "NNN", "00000001000", "St"), rec25("Short\ttext"),
                                                    rec26("first"), rec26("second")}),
                             with(false));
    EXPECT_EQ(run->pos(9, 2), pad("Short text", 70));  // the tab became a blank
    EXPECT_EQ(run->pos(10, 2), line55("first"));
    EXPECT_EQ(run->pos(11, 2), line55("second"));
    EXPECT_EQ(run->layout->positionRow(), 12);
}

TEST(Texts, WhereLongTextLinesGo)
{
    struct Case {
        const char* name;
        std::vector<std::string> records;
        bool notes, onlyShort;
        const char* positionsText;  // B of the row after the records, "" for none
        const char* notesText;
    };
    const std::string pos = rec21("01020010", "NNN", "00000001000", "St");
    // A record 26 reaches the positions sheet only after a position. It reaches the notes sheet
    // after a group heading, or after a record 20 while notes are on. After a position a record 20
    // sends the line to both sheets, and onlyShortText then drops only the positions copy. After a
    // record 31, or before anything else, the line goes nowhere.
    const std::vector<Case> cases = {
        {"after a position", {pos, rec26("line")}, true, false, "line", ""},
        {"after a group heading", {rec11("01"), rec12("G"), rec26("line")}, true, false, "", "line"},
        {"after a heading, notes off", {rec11("01"), rec12("G"), rec26("line")}, false, false, "", ""},
        {"record 20 outside a position", {rec20(), rec26("line")}, true, false, "", "line"},
        {"record 20 after a position", {pos, rec20(), rec26("line")}, true, false, "line", "line"},
        {"only short texts", {pos, rec20(), rec26("line")}, true, true, "", "line"},
        {"after the end of a group", {pos, rec31("01"), rec26("line")}, true, false, "", ""},
        {"at the start", {rec26("line")}, true, false, "", ""},
    };
    for (const Case& c : cases) {
        std::string body;
        for (const auto& r : c.records) body += recordFile({r});
        auto run = convertSource(header() + body, with(c.notes, false, c.onlyShort));
        // For an empty positionsText the search looks for 55 blanks, which are never written, so
        // inPositions stays false.
        bool inPositions = false;
        for (int r = 8; r < run->layout->positionRow(); ++r)
            if (run->pos(r, 2) == line55(c.positionsText)) inPositions = true;
        EXPECT_EQ(inPositions, std::string(c.positionsText) == "line") << c.name;
        std::string note;
        // The notes sheet is searched only with notes on; otherwise note stays empty.
        if (c.notes)
            for (int r = 1; r < run->layout->notesRow(); ++r)
                if (run->at("Hinweistext", r, 1) == line55("line")) note = "line";
        EXPECT_EQ(note, c.notesText) << c.name;
    }
}

TEST(Texts, BlankAndShortenedLongTextLines)
{
    // 55 blanks write nothing anywhere; a line ending after column 30 is its 25
    // characters, even when they are all blank.
    auto run = convertSource(header() + recordFile({rec21("01020010", "NNN", "00000001000", "St"), rec20(), rec26(""),
                                                    "!26" + std::string(28, ' '), "!26   shortened line"}),
                             with(true));
    EXPECT_EQ(run->pos(9, 2), std::string(25, ' '));
    EXPECT_EQ(run->pos(10, 2), "shortened line");
    // The blank line took no row: the position is in row 8, the two kept lines are in rows 9 and
    // 10, and the next position row is 11. Because of the record 20 both kept lines are also notes
    // rows 1 and 2, which leaves the next notes row at 3.
    EXPECT_EQ(run->layout->positionRow(), 11);
    EXPECT_EQ(run->at("Hinweistext", 1, 1), std::string(25, ' '));
    EXPECT_EQ(run->layout->notesRow(), 3);
}

TEST(SubDescriptions, WithQuantityAfterAnEmptyRowInPurple)
{
    auto run = convertSource(
        header() + recordFile({rec21("01020010", "NNN", "00000001000", "St"), rec24("01", "00000012500", "m2")}),
        with(false));
    EXPECT_EQ(run->pos(9, 2), "");
    // The quantity field is read as 8.3 and shown with a German decimal comma and three decimals,
    // so 00000012500 becomes 12,500. The unit keeps its four columns, "m2  ", before the colon.
    EXPECT_EQ(run->pos(10, 2), "Unterposition 01, Menge: 12,500 m2  :");
    EXPECT_EQ(run->positions().effectiveStyle(10, 2).fontColor, host::xl::ColorPurple);
    EXPECT_EQ(run->layout->positionRow(), 11);
}

TEST(SubDescriptions, WithoutQuantityTheLabelStandsInColumnB)
{
    auto run = convertSource(
        header() + recordFile({rec21("01020010", "NNN", "00000001000", "St"), rec24("02", "", "")}), with(false));
    // Without a quantity the label reads "Unterbeschreibung" in place of "Unterposition", and
    // column E stays empty.
    EXPECT_EQ(run->pos(10, 2), "Unterbeschreibung 02:");
    EXPECT_EQ(run->pos(10, 5), "");
    EXPECT_EQ(run->positions().effectiveStyle(10, 2).fontColor, host::xl::ColorPurple);
}

TEST(SubDescriptions, QuantityWhoseIntegerPartDoesNotConvert)
{
    auto run = convertSource(header() + recordFile({rec24("03", "0000A012500", "m"), "99"}), with(false));
    ASSERT_EQ(run->messages().size(), 1u);
    // A quantity that does not convert gives exactly this one message.
    EXPECT_EQ(run->messages()[0], "Ungültiges Umwandlungsformat bei der Unterbeschreibung.");
    // The label then shows the raw eleven quantity characters and the unit padded to four.
    EXPECT_EQ(run->pos(9, 2), "Unterposition 03, Menge: 0000A012500 m   :");
}

TEST(Outline, LongTextOfAPositionIsGroupedAtTheNextPosition)
{
    // Position in row 8, short text 9, long text 10-14, next position at 15.
    std::vector<std::string> records = {rec21("01020010", "NNN", "00000001000", "St"), rec25("short")};
    for (int i = 0; i < 5; ++i) records.push_back(rec26("line " + std::to_string(i)));
    records.push_back(rec21("01020020", "NNN", "00000001000", "St"));
    std::string body;
    for (const auto& r : records) body += recordFile({r});
    auto run = convertSource(header() + body, with(false));
    // Only the long text rows 10 to 14 get outline level 1; the position, its short text and the
    // next position stay at level 0.
    for (int r = 8; r <= 16; ++r)
        EXPECT_EQ(run->positions().rowOutlineLevel(r), (r >= 10 && r <= 14) ? 1 : 0) << "row " << r;
}

TEST(Outline, GroupHeadingsBelowTheTextStayOutside)
{
    auto run =
        convertSource(header() + recordFile({rec21("01020010", "NNN", "00000001000", "St"), rec25("short"), rec26("a"),
                                             rec26("b"), rec26("c"), rec26("d"), rec11("02"), rec12("Next group"),
                                             rec21("02010010", "NNN", "00000001000", "St")}),
                      with(false));
    // The long text fills rows 10 to 13 and the group heading comes in row 14, which is left out
    // of the outline.
    EXPECT_EQ(run->pos(14, 2).substr(0, 12), "LV-Gruppe 02");
    for (int r = 8; r <= 15; ++r)
        EXPECT_EQ(run->positions().rowOutlineLevel(r), (r >= 10 && r <= 13) ? 1 : 0) << "row " << r;
}

TEST(Outline, PositionsWithoutLongTextAreNotFoldedIntoAnEarlierOne)
{
    auto run = convertSource(
        header() + recordFile({rec21("01020010", "NNN", "00000001000", "St"), rec25("short"), rec26("a"), rec26("b"),
                               rec21("01020020", "NNN", "00000001000", "St"), rec25("short"),
                               rec21("01020030", "NNN", "00000001000", "St"), rec25("short"), rec26("c")}),
        with(false));
    // Rows: 8 pos, 9 short, 10-11 text, 12 pos, 13 short, 14 pos, 15 short, 16 text.
    // The last text is grouped only when a further position follows.
    for (int r = 8; r <= 16; ++r)
        EXPECT_EQ(run->positions().rowOutlineLevel(r), (r == 10 || r == 11) ? 1 : 0) << "row " << r;
}

TEST(Subtotals, InnermostGroupsOnly)
{
    auto run = convertSource(
        header() + recordFile({rec11("01"), rec12("Outer"), rec11("0101"), rec12("Inner"),
                               rec21("01010010", "NNN", "00000001000", "St"), rec25("a"),
                               rec21("01010020", "NNN", "00000002000", "St"), rec25("b"), rec31("0101"), rec31("01")}),
        with(false, true));
    // Only the inner group 01.01 gets a subtotal, starting in row 2. Its SUM runs from the first
    // position row, 10, to the last, 12, and the outer group 01 gets no row.
    EXPECT_EQ(run->at("Teilsummen", 2, 1), "LV-Gruppe 01.01 - " + pad("Inner", 40));
    EXPECT_EQ(run->at("Teilsummen", 2, 2), "=SUM(Positionsteil!$F$10:$F$12)");
    EXPECT_EQ(run->at("Teilsummen", 3, 1), "");
    EXPECT_EQ(run->layout->subtotalRow(), 3);
}

TEST(Subtotals, GroupEndWithAnotherOzGetsNone)
{
    auto run = convertSource(
        header() + recordFile({rec11("01"), rec12("G"), rec21("01010010", "NNN", "00000001000", "St"), rec31("02")}),
        with(false, true));
    // A record 31 whose OZ does not match the open group writes no subtotal, and the next subtotal
    // row stays at 2.
    EXPECT_EQ(run->at("Teilsummen", 2, 1), "");
    EXPECT_EQ(run->layout->subtotalRow(), 2);
}

TEST(Subtotals, BidGroupsCarryTheirLabelWithoutFormula)
{
    auto run = convertSource(header("84") + recordFile({rec11("01"), rec12("G"),
                                                        rec23("01010010", "00000010000", "000000125000"), rec31("01")}),
                             with(false, true));
    // In phase 84 the group still gets its label and takes a row, but column B gets no formula.
    EXPECT_EQ(run->at("Teilsummen", 2, 1), "LV-Gruppe 01 - " + pad("G", 40));
    EXPECT_EQ(run->at("Teilsummen", 2, 2), "");
    EXPECT_EQ(run->layout->subtotalRow(), 3);
}

TEST(Subtotals, ThreeGroupsInARow)
{
    std::string body;
    for (const char* g : {"01", "02", "03"}) {
        body += recordFile({rec11(g), rec12(std::string("Group ") + g),
                            rec21(std::string(g) + "010010", "NNN", "00000001000", "St"), rec31(g)});
    }
    auto run = convertSource(header() + body, with(false, true));
    // Each group is a heading row followed by one position row: 8 and 9, 10 and 11, 12 and 13. So
    // each SUM covers the single row of its own position.
    EXPECT_EQ(run->at("Teilsummen", 2, 2), "=SUM(Positionsteil!$F$9:$F$9)");
    EXPECT_EQ(run->at("Teilsummen", 3, 2), "=SUM(Positionsteil!$F$11:$F$11)");
    EXPECT_EQ(run->at("Teilsummen", 4, 2), "=SUM(Positionsteil!$F$13:$F$13)");
    EXPECT_EQ(run->layout->subtotalRow(), 5);
}
