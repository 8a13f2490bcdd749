// The read loop: lines before record 00 and the contractual rules, faulty lines logged
// or stopping the run, the error stops, Ctrl-Z, progress and the sheets' tab order.
#include "gaeb90/gaeb90_harness.hpp"
#include "gaeb90/records.hpp"

#include <gtest/gtest.h>

using namespace gaeb90test;
using common::Answer;
using converter::ReaderEnd;

namespace {

// The rules question; the \r inside is the line break the message dialog shows.
const char* const kRulesQuestion =
    "Sätze mit s.g. vertraglichen Regelungen gefunden.\rSollen sie mit exportiert werden?";

// Only faulty-line logging is varied, on top of allOptions(false).
converter::ConversionOptions logging(bool on)
{
    converter::ConversionOptions o = allOptions(false);
    o.logFaultyLines = on;
    return o;
}

// The smallest accepted opening: record 00 for phase 83 and record 03.
std::string opening() { return recordFile({rec00("83", "1122PPPPI"), rec03("Client")}); }

std::string rulesFile()
{
    // T lines stand both before and after record 00, with two T0 and two T9 lines, so that the
    // tests can see how often the question is asked and which T1 lines reach the sheet.
    return recordFile({"T0", "T1First rule", "T1Second\trule", "T1Third rule", "T9", "T0", "T1Not a rule",
                       rec00("83", "1122PPPPI"), rec03("Client"), "T1After the opening record", "T0", "T9",
                       rec21("01020010", "NNN", "00000001000", "St"), "99"});
}

}  // namespace

TEST(ContractualRules, TakenOverWhenTheUserSaysYes)
{
    // Yes answers the rules question, which is the only dialog in this run.
    auto run = convertSource(rulesFile(), logging(true), {Answer::Yes});
    ASSERT_EQ(run->end, ReaderEnd::Finish);
    // Asked once only, although a second T0 follows.
    ASSERT_EQ(run->ui.messages.size(), 1u);
    EXPECT_EQ(run->ui.messages[0].text, kRulesQuestion);
    EXPECT_EQ(run->ui.messages[0].icon, common::Icon::Question);
    EXPECT_EQ(run->ui.messages[0].buttons, common::Buttons::YesNo);
    // Rule texts are padded to 72. Every T1 line is collected, whether or not a block is open and
    // whether it stands before or after record 00.
    EXPECT_EQ(run->at("Regelungen", 1, 1), pad("First rule", 72));
    EXPECT_EQ(run->at("Regelungen", 2, 1), pad("Second rule", 72));  // the tab became a blank
    EXPECT_EQ(run->at("Regelungen", 3, 1), pad("Third rule", 72));
    EXPECT_EQ(run->at("Regelungen", 4, 1), pad("Not a rule", 72));
    EXPECT_EQ(run->at("Regelungen", 5, 1), pad("After the opening record", 72));
    // Five rule rows were written, so the next free one is 6. faultyRow 1 means no T line was
    // logged as faulty.
    EXPECT_EQ(run->layout->rulesRow(), 6);
    // The T lines after record 00 disturb nothing around them.
    EXPECT_EQ(run->pos(8, 1), "01.02.0010");
    EXPECT_EQ(run->layout->faultyRow(), 1);
}

TEST(ContractualRules, DeclinedGivesNoSheet)
{
    auto run = convertSource(rulesFile(), logging(true), {Answer::No});
    // The sheets list comes newest first, and there is no Regelungen tab after No.
    EXPECT_EQ(run->sheetNames(), (std::vector<std::string>{"Fehlerhafte Zeilen", "Positionsteil"}));
    EXPECT_EQ(run->layout->rulesSheet(), nullptr);
    EXPECT_EQ(run->pos(8, 1), "01.02.0010");
}

TEST(Sheets, AllOptionsGiveEveryTabInReverseOrderOfCreation)
{
    // The trailing "05 faulty" line makes sure every optional sheet is created, so all five tabs
    // appear, newest first.
    auto run = convertSource(rulesFile() + recordFile({"05 faulty"}), allOptions(true), {Answer::Yes});
    EXPECT_EQ(run->sheetNames(), (std::vector<std::string>{"Regelungen", "Fehlerhafte Zeilen", "Hinweistext",
                                                           "Teilsummen", "Positionsteil"}));
    auto none = convertSource(opening(), allOptions(false));
    EXPECT_EQ(none->sheetNames(), (std::vector<std::string>{"Positionsteil"}));
}

TEST(FaultyLines, LoggedWholeAndReadingGoesOn)
{
    // Record numbers restart at 1 in this recordFile, so the expected lines below use 1 to 5. The
    // "!" entry is an empty line, and a second record 00 also counts as faulty.
    auto run = convertSource(opening() + recordFile({"05 record five", "XYsome letters", "!", rec00("83", "11"),
                                                     "22 unknown", rec21("01020010", "NNN", "00000001000", "St"), "99"}),
                             logging(true));
    ASSERT_EQ(run->end, ReaderEnd::Finish);
    EXPECT_TRUE(run->messages().empty());  // the finishing tells about them
    EXPECT_EQ(run->at("Fehlerhafte Zeilen", 1, 1), recordLine("05 record five", 1));
    EXPECT_EQ(run->at("Fehlerhafte Zeilen", 2, 1), recordLine("XYsome letters", 2));
    EXPECT_EQ(run->at("Fehlerhafte Zeilen", 3, 1), "");  // the empty line
    EXPECT_EQ(run->at("Fehlerhafte Zeilen", 4, 1), recordLine(rec00("83", "11"), 4));
    EXPECT_EQ(run->at("Fehlerhafte Zeilen", 5, 1), recordLine("22 unknown", 5));
    // Five lines were logged, so the next free faulty row is 6.
    EXPECT_EQ(run->layout->faultyRow(), 6);
    EXPECT_EQ(run->pos(8, 1), "01.02.0010");
}

TEST(FaultyLines, FaultyLineKeepsItsUmlauts)
{
    // The raw CP850 bytes must reach the faulty-lines sheet converted to UTF-8, not as the bytes
    // themselves.
    auto run = convertSource(opening() + recordFile({"!05Gr\x94\xe1"
                                                     "e"}),
                             logging(true));
    EXPECT_EQ(run->at("Fehlerhafte Zeilen", 1, 1), "05Größe");
}

TEST(FaultyLines, WithoutLoggingTheFirstOneStopsTheRun)
{
    // With logging off, the first faulty line ends the run with StopAndKeep: one error dialog and
    // one beep. What was read before stays in the sheet.
    auto run = convertSource(opening() + recordFile({rec21("01020010", "NNN", "00000001000", "St"), "05 faulty",
                                                     "05 second", rec21("01020020", "NNN", "00000001000", "St")}),
                             logging(false));
    ASSERT_EQ(run->end, ReaderEnd::StopAndKeep);
    ASSERT_EQ(run->ui.messages.size(), 1u);
    EXPECT_EQ(run->ui.messages[0].text,
              "OrdForCase-Fehler.\rSatzart <05> nicht im gültigen Bereich.\rDas Programm wird abgebrochen.");
    EXPECT_EQ(run->ui.messages[0].icon, common::Icon::Error);
    EXPECT_EQ(run->ui.beeps, 1);
    EXPECT_NE(run->end, ReaderEnd::Finish) << "a stop";
    EXPECT_EQ(run->pos(8, 1), "01.02.0010");
    EXPECT_EQ(run->pos(10, 1), "");  // nothing after the faulty line was read
    // The sheet is tidied: its columns fitted to what was read.
    EXPECT_TRUE(run->positions().columnSettings(1) && run->positions().columnSettings(1)->width);
}

TEST(FaultyLines, LettersOtherThanTheRuleRecordsStopWithTheirType)
{
    // The message names the offending record type as it stood, here the two letters.
    auto run = convertSource(opening() + recordFile({"AB"}), logging(false));
    ASSERT_EQ(run->ui.messages.size(), 1u);
    EXPECT_EQ(run->ui.messages[0].text,
              "OrdForCase-Fehler.\rSatzart <AB> nicht im gültigen Bereich.\rDas Programm wird abgebrochen.");
}

TEST(ErrorStops, NoOpeningRecord)
{
    // The source check would refuse this file, so it goes to the reader unchecked. The T0 raises
    // the rules question first, answered No, which makes the missing-00 error the second message.
    auto run = convertUnchecked(recordFile({"T0", "01Bill", "02Project"}), logging(true), {Answer::No});
    ASSERT_EQ(run->end, ReaderEnd::StopAndKeep);
    ASSERT_EQ(run->ui.messages.size(), 2u);
    EXPECT_EQ(run->ui.messages[1].text, "Kann den Eröffnungssatz „00“ nicht finden.\rProgrammabbruch.");
    EXPECT_EQ(run->ui.messages[1].icon, common::Icon::Error);
}

TEST(ReadLoop, CtrlZWhereALineBeginsEndsTheData)
{
    // Ctrl-Z at the start of a line ends the data, and the position after it is never read.
    // Because record 99 is then missing, exactly one message follows.
    auto run = convertUnchecked(opening() + recordFile({rec21("01020010", "NNN", "00000001000", "St")}) + "\x1a" +
                               recordFile({rec21("01020020", "NNN", "00000001000", "St")}),
                           logging(true));
    EXPECT_EQ(run->end, ReaderEnd::Finish);
    EXPECT_EQ(run->pos(8, 1), "01.02.0010");
    EXPECT_EQ(run->pos(9, 1), "");
    EXPECT_EQ(run->layout->faultyRow(), 1);
    // What stood after the Ctrl-Z was not read: the missing closing record says so.
    ASSERT_EQ(run->messages().size(), 1u);
    EXPECT_TRUE(run->errorsReported());
}

TEST(ReadLoop, FileWithoutClosingRecordIsReportedAsCut)
{
    // A file cut short, by an interrupted download or copy, keeps what was read, and the
    // person learns that the bill may lack its tail.
    const std::string position = rec21("01020010", "NNN", "00000001000", "St");
    // The line count in each message covers the two opening lines: "Zeile 2" with no body, and
    // "Zeile 4" after a position and its short text.
    struct Case {
        const char* name;
        std::string body;
        const char* message;  // empty: none
    } cases[] = {
        {"whole", recordFile({position, "99"}), ""},
        {"cut after the opening record", "",
         "Der Schlusssatz „99“ fehlt: Die Datei endet nach Zeile 2.\rDas Leistungsverzeichnis ist möglicherweise "
         "unvollständig. Es wurde bis dahin gelesen."},
        {"cut after a position", recordFile({position, rec25("Short")}),
         "Der Schlusssatz „99“ fehlt: Die Datei endet nach Zeile 4.\rDas Leistungsverzeichnis ist möglicherweise "
         "unvollständig. Es wurde bis dahin gelesen."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = convertSource(opening() + c.body, logging(true));
        EXPECT_EQ(run->end, ReaderEnd::Finish);
        if (*c.message) {
            ASSERT_EQ(run->messages().size(), 1u);
            EXPECT_EQ(run->messages()[0], c.message);
        } else {
            EXPECT_TRUE(run->messages().empty());
        }
        // errorsReported must be set exactly when the cut message is expected.
        EXPECT_EQ(run->errorsReported(), *c.message != 0);
        if (!c.body.empty()) {
            EXPECT_EQ(run->pos(8, 1), "01.02.0010");
        }
    }
}

TEST(ReadLoop, RecordTypeWithLeadingBlankIsANumber)
{
    // A record type with a leading blank is read as the number 2, so the line is taken as record
    // 02: its text is the project name, padded to 60, and nothing is logged as faulty.
    auto run = convertSource(opening() + recordFile({" 2Project with a blank type"}), logging(true));
    EXPECT_EQ(run->pos(1, 2), pad("Project with a blank type", 60));
    EXPECT_EQ(run->layout->faultyRow(), 1);
}

TEST(ReadLoop, ConsumedRecordsWriteNothing)
{
    std::string body;
    // Each of these record types is accepted and then dropped. This includes 99, so the list
    // leaves no faulty line and no row past the heading row 7.
    for (const char* type :
         {"04", "06", "07", "08", "10", "27", "28", "32", "33", "34", "35", "41", "42", "45", "46", "47", "79", "99"})
        body += recordFile({std::string(type) + "some content"});
    auto run = convertSource(opening() + body, logging(true));
    EXPECT_EQ(run->layout->faultyRow(), 1);
    EXPECT_EQ(run->layout->positionRow(), 8);
    EXPECT_EQ(run->positions().lastRow(), 7);
}

TEST(ReadLoop, ProgressStepsOncePerLineUpToTheRecordCount)
{
    // Two opening lines plus three here make 5 lines. Progress is sized to that count and steps
    // once per line up to it.
    auto run = convertSource(opening() + recordFile({"T1", rec21("01020010", "NNN", "00000001000", "St"), "99"}),
                             logging(true));
    EXPECT_EQ(run->ui.progressMaximum, 5);
    EXPECT_EQ(run->ui.progress, 5);
}

TEST(ErrorStops, SheetThatCannotBeCreatedEndsTheRun)
{
    // A sheet of the same name already in the workbook makes the host refuse the name.
    auto takeName = [](const char* name) {
        return [name](host::Workbook& book) {
            book.addSheet();
            book.sheet(2).setName(name);
        };
    };
    auto optional =
        convertSource(opening(), allOptions(true), {}, common::LocaleSettings::german(), takeName("Hinweistext"));
    ASSERT_EQ(optional->end, ReaderEnd::StopAndKeep);
    ASSERT_EQ(optional->ui.messages.size(), 1u);
    // A host refusal ends the run with StopAndKeep and shows the host's error text.
    EXPECT_EQ(optional->ui.messages[0].text, "Der Tabellenname „Hinweistext“ ist bereits vergeben\nTechnische Angabe: EHostError");

    auto rules = convertSource(rulesFile(), logging(true), {Answer::Yes}, common::LocaleSettings::german(),
                               takeName("Regelungen"));
    ASSERT_EQ(rules->end, ReaderEnd::StopAndKeep);
    // The first message is the rules question, and the refusal of the rules sheet comes second.
    // Reading stops there, so no position reaches row 8.
    ASSERT_EQ(rules->ui.messages.size(), 2u);
    EXPECT_EQ(rules->ui.messages[1].text, "Der Tabellenname „Regelungen“ ist bereits vergeben\nTechnische Angabe: EHostError");
    EXPECT_EQ(rules->pos(8, 1), "");  // nothing after the failure was read
}

TEST(ErrorStops, MoreRowsThanASheetHoldsStopOnceWithWhatWasRead)
{
    // Rule lines are the cheapest rows: 1,048,576 fill the sheet, the next one stops.
    std::string bytes = "T0\r\n";
    // Each "T1x\r\n" line is 5 bytes, so the string is reserved for a little over six bytes per
    // line, which covers 1,048,577 rule lines and the opening record.
    bytes.reserve(6u * 1048600u);
    for (int i = 0; i < 1048577; ++i) bytes += "T1x\r\n";
    bytes += recordFile({rec00("83", "1122PPPPI")});
    // The single T0 raises the question, and Yes sends the 1,048,577 rule lines to the Regelungen
    // sheet. The last of them exceeds the 1,048,576 rows of a sheet.
    auto run = convertUnchecked(bytes, logging(true), {Answer::Yes});
    ASSERT_EQ(run->end, ReaderEnd::StopAndKeep);
    ASSERT_EQ(run->ui.messages.size(), 2u);
    EXPECT_EQ(run->ui.messages[1].text,
              "Die Quelldatei ergibt mehr Zeilen, als ein Tabellenblatt fassen kann (1.048.576).\r"
              "Das Programm wird abgebrochen.");
    // The last sheet row keeps its rule text, so the rows read before the stop stay in place.
    EXPECT_EQ(run->at("Regelungen", 1048576, 1), "x");
}
