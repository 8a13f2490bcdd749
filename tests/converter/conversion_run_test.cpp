// The run from the named file to the saved workbook: what is saved when, under which
// name, and how each ending maps to the batch mode's exit status.
#include "converter/conversion_run.hpp"
#include "converter/reader_steps.hpp"
#include "converter/workbook_saving.hpp"

#include "common/errors.hpp"
#include "support/gaeb90_bills.hpp"
#include "support/test_support.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>

namespace {

using converter::ConversionOptions;
using converter::ConversionRun;
using converter::ReaderEnd;
using converter::ReaderSource;
using converter::RunEnd;
using converter::RunOutcome;
using converter::SourceKind;
using converter::WorkbookLayout;
namespace fs = std::filesystem;

using testsupport::gaeb90Bill;
using testsupport::gaeb90BillWithAPosition;
using testsupport::gaeb90Line;

// A reader that writes the least a reader writes and ends as told.
struct ScriptedReader {
    // What the reader returns; the run maps it to a RunEnd.
    ReaderEnd end = ReaderEnd::Finish;
    bool reportError = false;
    bool showMessage = false;
    bool throwError = false;
    /// Whether a row of the bill is written below the headings, or only the header block.
    bool writeBillRow = true;
    /// Notes about positions the reader keeps for the list at the end.
    std::vector<std::string> notes;
    // One entry per call in calls, paths and contents, so tests see how often the reader ran and
    // with what.
    std::vector<SourceKind> calls;
    std::vector<std::string> paths;
    std::vector<std::string> contents;

    // Builds the smallest layout the run accepts: the sheets, the text columns, one header row,
    // the headings and, unless writeBillRow is off, one empty position; then it reports, shows,
    // throws and adds notes as set.
    ReaderEnd operator()(WorkbookLayout& layout, ReaderSource& source)
    {
        const SourceKind kind = source.kind;
        calls.push_back(kind);
        paths.push_back(source.path);
        // A source without bytes is recorded as "(none)", so a missing read shows up as a mismatch
        // against the file's content.
        contents.push_back(source.bytes.value_or("(none)"));
        layout.namePositionsSheet();
        layout.createOptionalSheets();
        layout.formatTextColumns();
        layout.writeHeaderRow(1, "Projektname:", "Kita");
        layout.writeHeadings();
        if (writeBillRow) {
            layout.beginPosition("01.01.0010");
            layout.completePosition(converter::TenderPositionCells{});
        }
        // A failure reported through the context is shown as the procedure header, the exception's
        // text and a "Technische Angabe" line naming its class.
        if (reportError) layout.context().reportFailure("Prozedur sa2\n\n", common::EHostError("kaputt"));
        if (showMessage) layout.context().ui.message("Prozedur sa21\n\nkaputt\nTechnische Angabe: EConvertError");
        // The throw comes before the notes are added, so a throwing script leaves no notes.
        if (throwError) throw common::EConvertError("'x' ist kein gültiger Gleitkommawert");
        for (const std::string& note : notes) layout.addPositionNote(note);
        return end;
    }
};

// The recording Ui that also answers the save dialog from a script and notes when the
// workbook was shown and which long steps ran.
struct ScriptedUi : common::RecordingUi {
    /// Answers to the save dialog in turn; nothing (cancel) when they run out.
    std::deque<std::optional<std::string>> otherPaths;
    std::vector<std::string> failedTargets;
    std::vector<std::string> shownWorkbooks;
    /// How many messages had been shown when the workbook was.
    std::vector<std::size_t> messagesBeforeShown;
    int longSteps = 0;

    // Records each failed target and hands out the next scripted answer; once the queue is empty
    // it answers nullopt, as a cancelled dialog does.
    std::optional<std::string> chooseOtherWorkbookPath(const std::string& failedTarget) override
    {
        failedTargets.push_back(failedTarget);
        if (otherPaths.empty()) return std::nullopt;
        std::optional<std::string> next = otherPaths.front();
        otherPaths.pop_front();
        return next;
    }
    /// Whether a program opens the workbook.
    bool workbookOpens = true;

    // The number of messages at that moment lets tests check that the workbook opens before the
    // closing message.
    bool showWorkbook(const std::string& path) override
    {
        shownWorkbooks.push_back(path);
        messagesBeforeShown.push_back(messages.size());
        return workbookOpens;
    }
    // Runs the work at once on the calling thread, so whatever it throws reaches the run
    // unchanged.
    void runLongStep(const std::function<void()>& work) override
    {
        ++longSteps;
        work();
    }
};

class ConversionRunTest : public ::testing::Test {
protected:
    fs::path dir = testsupport::scratchDir();
    host::Application app{common::LocaleSettings::german()};
    ScriptedUi ui;
    ScriptedReader script;

    // Each call makes a new ConversionRun but reuses the fixture's app, Ui and script, so messages
    // and recorded calls add up over several calls in one test; scripted false leaves the run's
    // own reader in place.
    RunOutcome runOn(const fs::path& source, const std::string& output = {}, bool scripted = true)
    {
        ConversionRun run(app, ui, ConversionOptions{}, common::CodePages{});
        run.setOutputPath(output);
        if (scripted) run.setReader([this](WorkbookLayout& l, ReaderSource& s) { return script(l, s); });
        return run.run(source.string());
    }

    fs::path write(const std::string& name, const std::string& content)
    {
        fs::path p = dir / name;
        testsupport::writeFile(p, content);
        return p;
    }
};

TEST_F(ConversionRunTest, CompleteRunSavesBesideTheSourceAndShowsWhereInTheClosingMessage)
{
    // A .d83 file with a phase 83 bill is detected as GAEB 90 and run through the scripted reader;
    // the workbook goes beside the source with the ending replaced by .xlsx.
    fs::path source = write("kita.d83", gaeb90Bill("83"));
    RunOutcome out = runOn(source);
    EXPECT_EQ(script.calls, std::vector<SourceKind>{SourceKind::Gaeb90});
    EXPECT_EQ(out.end, RunEnd::Complete);
    EXPECT_EQ(out.exitStatus(), 0);
    EXPECT_EQ(out.savedPath, (dir / "kita.xlsx").string());
    EXPECT_TRUE(fs::exists(dir / "kita.xlsx"));
    ASSERT_EQ(ui.messages.size(), 1u);
    // The closing message uses "\r" as its line break and ends with the saved path.
    EXPECT_EQ(ui.messages[0].text, "Konvertierung abgeschlossen.\r\rDas Programm wird jetzt beendet.\r"
                                   "Die Arbeitsmappe ist gespeichert: " +
                                       out.savedPath);
    // The GAEB 90 reader gets the bytes the check read, and the name the user gave.
    ASSERT_EQ(script.paths.size(), 1u);
    EXPECT_EQ(script.paths[0], source.string());
    EXPECT_EQ(script.contents[0], gaeb90Bill("83"));
    EXPECT_EQ(ui.progressMaximum, 3);  // three full records of 82 bytes
}

TEST_F(ConversionRunTest, AnExistingWorkbookIsNeverOverwritten)
{
    fs::path source = write("kita.d83", gaeb90Bill("83"));
    // The bidder's file already has the default name, so the next runs get " (2)" and " (3)" and
    // the file keeps its content.
    testsupport::writeFile(dir / "kita.xlsx", "the bidder's priced workbook");
    RunOutcome second = runOn(source);
    RunOutcome third = runOn(source);
    EXPECT_EQ(second.savedPath, (dir / "kita (2).xlsx").string());
    EXPECT_EQ(third.savedPath, (dir / "kita (3).xlsx").string());
    EXPECT_EQ(testsupport::readFile(dir / "kita.xlsx"), "the bidder's priced workbook");
}

TEST_F(ConversionRunTest, OutputPathIsTakenAndAlsoNeverOverwritten)
{
    // The XML declaration in the content decides the kind, GaebXml here.
    fs::path source = write("bill.x83", "<?xml version=\"1.0\"?><GAEB/>");
    const std::string target = (dir / "out" / "result.xlsx").string();
    fs::create_directories(dir / "out");
    EXPECT_EQ(runOn(source, target).savedPath, target);
    // The given output path is used as is the first time; once it exists the second run moves on
    // to " (2)".
    EXPECT_EQ(runOn(source, target).savedPath, (dir / "out" / "result (2).xlsx").string());
    EXPECT_EQ(script.paths[0], source.string());
    EXPECT_EQ(script.contents[0], "<?xml version=\"1.0\"?><GAEB/>");
    EXPECT_EQ(script.calls[0], SourceKind::GaebXml);
}

TEST_F(ConversionRunTest, ReportedErrorsMakeItConvertedWithErrors)
{
    script.reportError = true;
    // "#begin[GAEB]" at the start makes the file GAEB 2000.
    RunOutcome out = runOn(write("bill.p83", "#begin[GAEB]\r\n"));
    EXPECT_EQ(script.calls, std::vector<SourceKind>{SourceKind::Gaeb2000});
    EXPECT_EQ(out.end, RunEnd::CompletedWithErrors);
    EXPECT_EQ(out.exitStatus(), 1);
    EXPECT_FALSE(out.savedPath.empty());
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, "Prozedur sa2\n\nkaputt\nTechnische Angabe: EHostError");
    // The closing message says what status 1 says: done, with something reported.
    EXPECT_EQ(ui.messages[1].text.rfind("Konvertierung mit 1 Hinweis abgeschlossen.\n\n", 0), 0u) << ui.messages[1].text;
}

TEST_F(ConversionRunTest, AFailureShownDirectlyByAReaderAlsoCounts)
{
    script.showMessage = true;
    EXPECT_EQ(runOn(write("bill.p83", "#begin[GAEB]\r\n")).end, RunEnd::CompletedWithErrors);
}

TEST_F(ConversionRunTest, StopAfterWhichTheWorkbookIsShownSavesWhatWasRead)
{
    script.end = ReaderEnd::StopAndKeep;
    // StopAndKeep saves what was read with status 2, but the run adds no closing message.
    RunOutcome out = runOn(write("bill.d83", gaeb90Bill("84")));
    EXPECT_EQ(out.end, RunEnd::StoppedAndKept);
    EXPECT_EQ(out.exitStatus(), 2);
    EXPECT_EQ(out.savedPath, (dir / "bill.xlsx").string());
    EXPECT_TRUE(fs::exists(out.savedPath));
    EXPECT_TRUE(ui.messages.empty());  // the reader told its own story; no closing message
}

TEST_F(ConversionRunTest, StopWithTheHostStillHiddenSavesNothing)
{
    script.end = ReaderEnd::StopAndDiscard;
    // StopAndDiscard leaves no file and no saved path, though the status is still 2.
    RunOutcome out = runOn(write("bill.d83", gaeb90Bill("82")));
    EXPECT_EQ(out.end, RunEnd::Discarded);
    EXPECT_EQ(out.exitStatus(), 2);
    EXPECT_TRUE(out.savedPath.empty());
    EXPECT_FALSE(fs::exists(dir / "bill.xlsx"));
}

TEST_F(ConversionRunTest, FailureEscapingTheReaderStopsAndKeepsWhatWasRead)
{
    script.throwError = true;
    RunOutcome out = runOn(write("bill.d83", gaeb90Bill("83")));
    EXPECT_EQ(out.end, RunEnd::StoppedAndKept);
    EXPECT_EQ(out.exitStatus(), 2);
    ASSERT_EQ(ui.messages.size(), 1u);
    // The thrown text follows "Die Konvertierung wurde abgebrochen." and the exception's class
    // name closes it, as for reported failures.
    EXPECT_EQ(ui.messages[0].text,
              "Die Konvertierung wurde abgebrochen.\r\r'x' ist kein gültiger Gleitkommawert\nTechnische Angabe: EConvertError");
    EXPECT_TRUE(fs::exists(out.savedPath));
}

TEST_F(ConversionRunTest, RefusedPhaseRunsNoReaderAndSavesNothing)
{
    // Phase 85 is refused before the reader is reached: no call, no file, one message.
    RunOutcome out = runOn(write("bill.d83", gaeb90Bill("85")));
    EXPECT_EQ(out.end, RunEnd::PhaseRefused);
    EXPECT_EQ(out.exitStatus(), 2);
    EXPECT_TRUE(script.calls.empty());
    EXPECT_FALSE(fs::exists(dir / "bill.xlsx"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Die Austauschphase 85\rwird nicht unterstützt!");
}

TEST_F(ConversionRunTest, UnrecognisedFileRunsNothingAndSaysNothing)
{
    // A file of no known kind ends with status 4 and no message at all, unlike every other ending.
    RunOutcome out = runOn(write("letter.txt", "Sehr geehrte Damen und Herren,\r\n"));
    EXPECT_EQ(out.end, RunEnd::Unrecognised);
    EXPECT_EQ(out.exitStatus(), 4);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(script.calls.empty());
    EXPECT_FALSE(fs::exists(dir / "letter.xlsx"));
}

TEST_F(ConversionRunTest, UnreadableFileIsStoppedNotUnrecognised)
{
    // A file that cannot be opened is a stop (status 2), not an unrecognised file, and its path is
    // named in the message.
    RunOutcome out = runOn(dir / "missing.d83");
    EXPECT_EQ(out.end, RunEnd::SourceUnreadable);
    EXPECT_EQ(out.exitStatus(), 2);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, (dir / "missing.d83").string() + " kann nicht geöffnet werden!");
}

TEST_F(ConversionRunTest, FailedSaveIsReportedAndNeverCalledComplete)
{
    // The folder does not exist and the scripted Ui has no other path to offer, so the first
    // failure ends the run as NotSaved with one error message and no closing message.
    RunOutcome out = runOn(write("bill.d83", gaeb90Bill("83")), (dir / "no" / "such" / "folder.xlsx").string());
    EXPECT_EQ(out.end, RunEnd::NotSaved);
    EXPECT_TRUE(out.savedPath.empty());
    EXPECT_EQ(out.exitStatus(), 2);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text.rfind("Die Arbeitsmappe kann nicht gespeichert werden:\r", 0), 0u);
    EXPECT_EQ(ui.messages[0].icon, common::Icon::Error);
    for (const auto& m : ui.messages) EXPECT_EQ(m.text.find("Konvertierung abgeschlossen"), std::string::npos);
}

TEST_F(ConversionRunTest, FailedSaveOffersAnotherPlaceUntilItIsSaved)
{
    fs::path source = write("kita.d83", gaeb90Bill("83"));
    const std::string unwritable = (dir / "no" / "such" / "kita.xlsx").string();
    const std::string alsoUnwritable = (dir / "gone" / "kita.xlsx").string();
    const std::string chosen = (dir / "elsewhere.xlsx").string();
    // The first answer is also unwritable and the second works, so the dialog is asked twice: once
    // for the given target, once for the first answer.
    ui.otherPaths = {alsoUnwritable, chosen};
    RunOutcome out = runOn(source, unwritable);

    EXPECT_EQ(ui.failedTargets, (std::vector<std::string>{unwritable, alsoUnwritable}));
    EXPECT_EQ(out.savedPath, chosen);
    EXPECT_TRUE(fs::exists(chosen));
    EXPECT_NE(out.end, RunEnd::NotSaved);
    // Every position reached the workbook: the failed attempts cost nothing of the bill.
    EXPECT_EQ(out.end, RunEnd::Complete);
    EXPECT_EQ(out.exitStatus(), 0);
    // Two failure messages, one per unwritable target, then the closing message naming the path
    // that worked.
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[0].text.rfind("Die Arbeitsmappe kann nicht gespeichert werden:\r" + unwritable, 0), 0u);
    EXPECT_EQ(ui.messages[1].text.rfind("Die Arbeitsmappe kann nicht gespeichert werden:\r" + alsoUnwritable, 0), 0u);
    EXPECT_NE(ui.messages[2].text.find("Die Arbeitsmappe ist gespeichert: " + chosen), std::string::npos);
    EXPECT_EQ(ui.shownWorkbooks, std::vector<std::string>{chosen});
}

TEST_F(ConversionRunTest, CancelledSaveDialogIsNotSaved)
{
    fs::path source = write("kita.d83", gaeb90Bill("83"));
    const std::string unwritable = (dir / "no" / "such" / "kita.xlsx").string();
    // A single nullopt answer stands for the user cancelling the dialog after the first failure.
    ui.otherPaths = {std::nullopt};
    RunOutcome out = runOn(source, unwritable);
    EXPECT_EQ(ui.failedTargets.size(), 1u);
    EXPECT_EQ(out.end, RunEnd::NotSaved);
    EXPECT_TRUE(out.savedPath.empty());
    EXPECT_EQ(out.exitStatus(), 2);
    EXPECT_TRUE(ui.shownWorkbooks.empty());
    ASSERT_EQ(ui.messages.size(), 1u) << "no closing message";
    EXPECT_EQ(ui.messages[0].icon, common::Icon::Error);
}

TEST_F(ConversionRunTest, WorkbookIsWrittenAsOneLongStep)
{
    fs::path source = write("kita.d83", gaeb90Bill("83"));
    RunOutcome out = runOn(source);
    EXPECT_TRUE(fs::exists(out.savedPath));
    // Saving runs inside exactly one runLongStep.
    EXPECT_EQ(ui.longSteps, 1);
    // What the work throws reaches the frame as before: the failure is reported.
    ScriptedUi failing;
    ConversionRun run(app, failing, ConversionOptions{}, common::CodePages{});
    run.setOutputPath((dir / "no" / "such.xlsx").string());
    run.setReader([this](WorkbookLayout& l, ReaderSource& s) { return script(l, s); });
    // A save that throws inside the long step still reaches the run, which ends as NotSaved after
    // the one long step.
    EXPECT_EQ(run.run(source.string()).end, RunEnd::NotSaved);
    EXPECT_EQ(failing.longSteps, 1);
}

struct ShownWorkbookCase {
    const char* name;
    ReaderEnd end;
    bool shown;
    // Number of messages shown before the workbook was shown.
    std::size_t messagesBefore;  ///< when shown
    std::size_t messagesAfter;   ///< the closing message, when the run finished
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const ShownWorkbookCase& c, std::ostream* os) { *os << c.name; }

class ShownWorkbookTest : public ConversionRunTest, public ::testing::WithParamInterface<ShownWorkbookCase> {};

TEST_P(ShownWorkbookTest, SavedWorkbookIsShownBeforeTheClosingMessage)
{
    const ShownWorkbookCase& c = GetParam();
    script.end = c.end;
    RunOutcome out = runOn(write("kita.d83", gaeb90Bill("83")));
    if (!c.shown) {
        EXPECT_TRUE(ui.shownWorkbooks.empty());
        return;
    }
    // When shown, it is the saved workbook, shown once, after the given number of messages; the
    // count after the run tells whether a closing message followed.
    EXPECT_EQ(ui.shownWorkbooks, std::vector<std::string>{out.savedPath});
    EXPECT_EQ(ui.messagesBeforeShown, std::vector<std::size_t>{c.messagesBefore});
    EXPECT_EQ(ui.messages.size(), c.messagesAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, ShownWorkbookTest,
    ::testing::Values(ShownWorkbookCase{"Finished", ReaderEnd::Finish, true, 0, 1},
                      ShownWorkbookCase{"StoppedWithWhatWasRead", ReaderEnd::StopAndKeep, true, 0, 0},
                      ShownWorkbookCase{"StoppedHidden", ReaderEnd::StopAndDiscard, false, 0, 0}),
    [](const ::testing::TestParamInfo<ShownWorkbookCase>& info) { return std::string(info.param.name); });

// ---- notes about positions, and a workbook no program opens -------------------------------

TEST_F(ConversionRunTest, NotesComeInOneListAndTheClosingMessageCountsThem)
{
    // Notes make the run CompletedWithErrors with status 1: one warning listing them, shown after
    // the workbook opened, then a closing message counting "2 Hinweisen".
    script.notes = {"Position 01.0010 (Zeile 8): keine Menge angegeben",
                    "Position 01.0020 (Zeile 10): keine Menge angegeben"};
    fs::path source = write("notiz.d83", gaeb90Bill("83"));
    RunOutcome out = runOn(source);

    EXPECT_EQ(out.end, RunEnd::CompletedWithErrors);
    EXPECT_EQ(out.exitStatus(), 1);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, "Hinweise zu den Positionen (2):\r"
                                   "Position 01.0010 (Zeile 8): keine Menge angegeben\r"
                                   "Position 01.0020 (Zeile 10): keine Menge angegeben");
    EXPECT_EQ(ui.messages[0].icon, common::Icon::Warning);
    EXPECT_EQ(ui.messagesBeforeShown, std::vector<std::size_t>{0}) << "the workbook is open beside the list";
    EXPECT_EQ(ui.messages[1].text.rfind("Konvertierung mit 2 Hinweisen abgeschlossen.\r\r", 0), 0u)
        << ui.messages[1].text;
}

TEST_F(ConversionRunTest, ALongListOfNotesShowsItsBeginningAndHowManyMore)
{
    // The expected text takes kListedNotes to be 30: of 35 notes, Position 0 to Position 29 are
    // listed, then "… und 5 weitere", and Position 30 never appears.
    for (std::size_t i = 0; i < converter::kListedNotes + 5; ++i)
        script.notes.push_back("Position " + std::to_string(i) + ": keine Menge angegeben");
    runOn(write("viele.d83", gaeb90Bill("83")));
    ASSERT_EQ(ui.messages.size(), 2u);
    const std::string& list = ui.messages[0].text;
    EXPECT_EQ(list.rfind("Hinweise zu den Positionen (35):\rPosition 0: keine Menge angegeben\r", 0), 0u);
    EXPECT_NE(list.find("\rPosition 29: keine Menge angegeben\r… und 5 weitere"), std::string::npos) << list;
    EXPECT_EQ(list.find("Position 30:"), std::string::npos);
}

TEST_F(ConversionRunTest, AWorkbookNoProgramOpensIsNamedInTheClosingMessage)
{
    // With no program to open the workbook, the closing message says so after the saved path.
    ui.workbookOpens = false;
    RunOutcome out = runOn(write("ohne.d83", gaeb90Bill("83")));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("Die Arbeitsmappe ist gespeichert: " + out.savedPath +
                                       "\r\rSie wurde nicht geöffnet, weil kein Programm für Arbeitsmappen (.xlsx) "
                                       "eingerichtet ist."),
              std::string::npos)
        << ui.messages[0].text;
}

// ---- a source that holds no bill ---------------------------------------------------------

struct NoBillCase {
    const char* name;
    const char* file;
    std::string content;
    // When false, the run's own reader reads the file.
    bool scripted;  ///< the scripted reader, writing the header block only
    ReaderEnd scriptedEnd;
};

void PrintTo(const NoBillCase& c, std::ostream* os) { *os << c.name; }

class NoBillTest : public ConversionRunTest, public ::testing::WithParamInterface<NoBillCase> {};

TEST_P(NoBillTest, LeavesNoWorkbookAndSaysWhy)
{
    const NoBillCase& c = GetParam();
    script.writeBillRow = false;
    script.end = c.scriptedEnd;
    fs::path source = write(c.file, c.content);
    // Every case writes only a header block or nothing, so the run must end as HoldsNoBill, status
    // 2, without a saved path.
    RunOutcome out = runOn(source, {}, c.scripted);

    EXPECT_EQ(out.end, RunEnd::HoldsNoBill);
    EXPECT_TRUE(out.savedPath.empty());
    EXPECT_EQ(out.exitStatus(), 2);
    // No .xlsx of any name may appear in the folder, numbered ones included.
    for (const auto& entry : fs::directory_iterator(dir)) EXPECT_NE(entry.path().extension(), ".xlsx") << entry.path();
    // One box: the file, that nothing was saved, and the reader's reason after it.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages.back().text.rfind("Die Datei " + source.string() +
                                                " enthält kein lesbares Leistungsverzeichnis.\r"
                                                "Es wurde keine Arbeitsmappe gespeichert.",
                                            0),
              0u)
        << ui.messages.back().text;
    EXPECT_EQ(ui.messages.back().icon, common::Icon::Error);
    // A bill that was never read gets no closing message and no workbook shown.
    for (const auto& m : ui.messages) EXPECT_EQ(m.text.find("Konvertierung abgeschlossen"), std::string::npos);
    EXPECT_TRUE(ui.shownWorkbooks.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Sources, NoBillTest,
    ::testing::Values(
        // The XML reader cannot load it and says so; then nothing is left to save.
        NoBillCase{"MalformedXml", "kaputt.x83",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GAEB><Award><DP>83</DP><BoQ>\n", false,
                   ReaderEnd::Finish},
        NoBillCase{"Gaeb90HeaderOnly", "kopf.d83", gaeb90Bill("83"), false, ReaderEnd::Finish},
        NoBillCase{"FinishedWithHeaderOnly", "kopf.p83", "#begin[GAEB]\r\n", true, ReaderEnd::Finish},
        NoBillCase{"StoppedWithHeaderOnly", "kopf.p83", "#begin[GAEB]\r\n", true, ReaderEnd::StopAndKeep}),
    [](const ::testing::TestParamInfo<NoBillCase>& info) { return std::string(info.param.name); });

TEST_F(ConversionRunTest, GaebNinetyProgressMaximumIsTheRecordCount)
{
    std::string bill = gaeb90Bill("83");
    // Adds 100 records, for i from 4 to 103, to the three of the bill, so the maximum becomes 103.
    for (int i = 4; i < 104; ++i) bill += gaeb90Line("26   Text", i);
    runOn(write("big.d83", bill));
    EXPECT_EQ(ui.progressMaximum, 103);
}

// ---- what an end means outside the run -----------------------------------------------------

TEST(RunEnds, EachEndGivesTheExitStatusTheHelpTextPromises)
{
    // The statuses as "lumvaro --help" lists them; a reader ran for every end after the check.
    const struct {
        RunEnd end;
        int exitStatus;
        // Whether the end can come only after a reader ran; refused phases, unreadable and
        // unrecognised files end before it.
        bool readerRan;
    } cases[] = {
        {RunEnd::Complete, 0, true},          {RunEnd::CompletedWithErrors, 1, true}, {RunEnd::StoppedAndKept, 2, true},
        {RunEnd::Discarded, 2, true},         {RunEnd::HoldsNoBill, 2, true},         {RunEnd::NotSaved, 2, true},
        {RunEnd::SourceUnreadable, 2, false}, {RunEnd::PhaseRefused, 2, false},       {RunEnd::Unrecognised, 4, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(converter::exitStatusOf(c.end), c.exitStatus) << static_cast<int>(c.end);
        // The free function and the outcome's method must agree for each end.
        EXPECT_EQ((RunOutcome{c.end, {}}.exitStatus()), c.exitStatus) << static_cast<int>(c.end);
        EXPECT_EQ(converter::readerRan(c.end), c.readerRan) << static_cast<int>(c.end);
    }
}

// ---- the saving rule ---------------------------------------------------------------------

TEST(WorkbookSaving, DefaultPathReplacesTheEnding)
{
    // The last ending is replaced, whatever its case; a name without one gets .xlsx appended;
    // KeepEnding appends .xlsx to the whole name instead.
    EXPECT_EQ(converter::workbookTarget("/bills/school.d83", ""), "/bills/school.xlsx");
    EXPECT_EQ(converter::workbookTarget("/bills/LV 2026.X84", ""), "/bills/LV 2026.xlsx");
    EXPECT_EQ(converter::workbookTarget("/bills/noending", ""), "/bills/noending.xlsx");
    EXPECT_EQ(converter::workbookTarget("bill.p83", ""), "bill.xlsx");
    EXPECT_EQ(converter::workbookTarget("/bills/school.d83", "", converter::WorkbookNaming::KeepEnding),
              "/bills/school.d83.xlsx");
}

TEST(WorkbookSaving, TargetFollowsTheOutputOption)
{
    fs::path dir = testsupport::scratchDir();
    const std::string source = (dir / "in" / "LV 7.d83").string();
    EXPECT_EQ(converter::workbookTarget(source, ""), (dir / "in" / "LV 7.xlsx").string());
    // An output naming a file is taken as the target unchanged.
    EXPECT_EQ(converter::workbookTarget(source, (dir / "x.xlsx").string()), (dir / "x.xlsx").string());
    // A folder takes the workbook under the source's name.
    EXPECT_EQ(converter::workbookTarget(source, dir.string()), (dir / "LV 7.xlsx").string());
    // A trailing '/' marks a folder even when it does not exist yet: dir/new is never created
    // here.
    EXPECT_EQ(converter::workbookTarget(source, (dir / "new").string() + "/"), (dir / "new" / "LV 7.xlsx").string());
}

TEST(WorkbookSaving, NextFreeNameCountsOnFromTwo)
{
    fs::path dir = testsupport::scratchDir();
    const std::string target = (dir / "LV Schule.xlsx").string();
    // A free target comes back unchanged; once taken, numbering starts at (2).
    EXPECT_EQ(converter::nextFreePath(target), target);
    testsupport::writeFile(target, "x");
    EXPECT_EQ(converter::nextFreePath(target), (dir / "LV Schule (2).xlsx").string());
    testsupport::writeFile(dir / "LV Schule (2).xlsx", "x");
    testsupport::writeFile(dir / "LV Schule (4).xlsx", "x");
    // The lowest free number wins: (3) is returned though (4) exists.
    EXPECT_EQ(converter::nextFreePath(target), (dir / "LV Schule (3).xlsx").string());
    // A dangling link counts as taken: nothing is written through it.
    fs::create_symlink(dir / "elsewhere.xlsx", dir / "LV Schule (3).xlsx");
    // The link makes (3) taken and (4) exists already, so (5) is next.
    EXPECT_EQ(converter::nextFreePath(target), (dir / "LV Schule (5).xlsx").string());
}

TEST(WorkbookSaving, FailedSaveLeavesNoFileBehind)
{
    fs::path dir = testsupport::scratchDir();
    host::Application app;
    host::Workbook& book = app.addWorkbook();
    // A folder that does not exist: nothing can be claimed and nothing is left.
    EXPECT_THROW(converter::saveWorkbookAsNewFile(book, (dir / "missing" / "x.xlsx").string()), common::Error);
    EXPECT_FALSE(fs::exists(dir / "missing"));
    // A folder of the target's name counts as taken.
    fs::create_directories(dir / "target.xlsx");
    // The folder holds the name, so the workbook is saved under " (2)" and that path is returned.
    EXPECT_EQ(converter::saveWorkbookAsNewFile(book, (dir / "target.xlsx").string()),
              (dir / "target (2).xlsx").string());
}

// ---- the built program -------------------------------------------------------------------

struct Executed {
    // -1 until the command ran; also the value for a program ended by a signal.
    int status = -1;
    std::string out, err;
};

class BatchProgram : public ::testing::Test {
protected:
    fs::path program = fs::path(LUMVARO_BINARY_DIR) / "converter" / "lumvaro";
    fs::path dir = testsupport::scratchDir();

    void SetUp() override
    {
        if (!fs::exists(program)) GTEST_SKIP() << "lumvaro is not built";
    }

    Executed execute(const std::string& arguments)
    {
        const fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
        // Paths are wrapped in single quotes for the shell; both output streams go to files read
        // back into the result.
        std::string command = "TMPDIR='" + dir.string() + "' '" + program.string() + "' " + arguments + " >'" +
                              out.string() + "' 2>'" + err.string() + "' </dev/null";
        int raw = std::system(command.c_str());
        Executed e;
        e.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        e.out = testsupport::readFile(out);
        e.err = testsupport::readFile(err);
        return e;
    }

    std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }
};

TEST_F(BatchProgram, HelpDocumentsEveryExitStatus)
{
    Executed e = execute("--help");
    EXPECT_EQ(e.status, 0);
    // Each exit status appears as "  N  " in the help text's list, along with every option named
    // here.
    for (const char* line : {"Exit-Status", "  0  ", "  1  ", "  2  ", "  3  ", "  4  ", "--batch", "--rules",
                             "--no-faulty-lines", "--no-round", "--no-calc-columns", "--subtotals", "--notes",
                             "--only-short-text", "--oem-codepage", "--ansi-codepage", "--locale", "--dump"})
        EXPECT_NE(e.out.find(line), std::string::npos) << line;
}

TEST_F(BatchProgram, UsageErrorsGiveThree)
{
    // Status 3 for a missing file, an unknown option, a value not accepted, contradicting options,
    // an unknown locale or code page; the unknown code page is named on standard error.
    EXPECT_EQ(execute("--batch").status, 3);
    EXPECT_EQ(execute("--batch x.d83 --no-such-option").status, 3);
    EXPECT_EQ(execute("--batch x.d83 --rules maybe").status, 3);
    EXPECT_EQ(execute("--batch x.d83 --round --no-round").status, 3);
    EXPECT_EQ(execute("--batch x.d83 --locale english").status, 3);
    Executed e = execute("--batch x.d83 --oem-codepage NO-SUCH-PAGE");
    EXPECT_EQ(e.status, 3);
    EXPECT_NE(e.err.find("NO-SUCH-PAGE"), std::string::npos);
}

TEST_F(BatchProgram, UnrecognisedFileGivesFourWithAClearMessage)
{
    testsupport::writeFile(dir / "letter.txt", "Sehr geehrte Damen und Herren,\n");
    Executed e = execute("--batch " + quoted(dir / "letter.txt"));
    EXPECT_EQ(e.status, 4);
    EXPECT_NE(e.err.find("wurde nicht erkannt"), std::string::npos) << e.err;
    EXPECT_FALSE(fs::exists(dir / "letter.xlsx"));
}

TEST_F(BatchProgram, RefusedPhaseAndMissingFileGiveTwo)
{
    testsupport::writeFile(dir / "bill.d83", gaeb90Bill("85"));
    Executed e = execute("--batch " + quoted(dir / "bill.d83"));
    EXPECT_EQ(e.status, 2);
    // The message's "\r" is a line break on the console.
    EXPECT_NE(e.err.find("Die Austauschphase 85\nwird nicht unterstützt!\n"), std::string::npos) << e.err;
    // A missing file ends with the same status 2 as a refused phase.
    EXPECT_EQ(execute("--batch " + quoted(dir / "missing.d83")).status, 2);
}

TEST_F(BatchProgram, SourceWithoutABillGivesTwoAndNoWorkbook)
{
    testsupport::writeFile(dir / "kaputt.x83", "<?xml version=\"1.0\"?>\n<GAEB><Award>\n");
    Executed e = execute("--batch " + quoted(dir / "kaputt.x83"));
    EXPECT_EQ(e.status, 2);
    // The message's "\r" arrives as "\n" on the console here too.
    EXPECT_NE(e.err.find("enthält kein lesbares Leistungsverzeichnis.\nEs wurde keine Arbeitsmappe gespeichert."),
              std::string::npos)
        << e.err;
    EXPECT_FALSE(fs::exists(dir / "kaputt.xlsx"));
}

TEST_F(BatchProgram, ConvertsAndSavesWithoutProgressWhenRedirected)
{
    testsupport::writeFile(dir / "bill.d83", gaeb90BillWithAPosition());
    const fs::path target = dir / "out.xlsx";
    // --dump writes the read layout to standard output, where "Positionsteil" must appear.
    Executed e = execute("--batch " + quoted(dir / "bill.d83") + " -o " + quoted(target) + " --dump");
    // Either 0 or 1 is accepted, since the real reader may report something about the bill.
    EXPECT_TRUE(e.status == 0 || e.status == 1) << e.status << "\n" << e.err;
    EXPECT_TRUE(fs::exists(target));
    EXPECT_NE(e.err.find("Die Arbeitsmappe ist gespeichert: " + target.string()), std::string::npos) << e.err;
    EXPECT_NE(e.out.find("\"Positionsteil\""), std::string::npos) << e.out;
    // Redirected: no progress line, no elapsed time.
    EXPECT_EQ(e.err.find(" Min : "), std::string::npos) << e.err;
    EXPECT_EQ(e.err.find('%'), std::string::npos) << e.err;
}

TEST_F(BatchProgram, DumpAloneTakesTheFileAsItsArgument)
{
    testsupport::writeFile(dir / "bill.d83", gaeb90BillWithAPosition());
    // Without --batch, --dump takes the file as its own argument and still saves the workbook
    // given by -o.
    Executed e = execute("--dump " + quoted(dir / "bill.d83") + " -o " + quoted(dir / "dumped.xlsx"));
    EXPECT_TRUE(e.status == 0 || e.status == 1) << e.status << "\n" << e.err;
    EXPECT_NE(e.out.find("\"Positionsteil\""), std::string::npos) << e.out;
    EXPECT_TRUE(fs::exists(dir / "dumped.xlsx"));
}

TEST_F(BatchProgram, OnATerminalShowsProgressAndElapsedTime)
{
    // The test needs script(1) for a terminal and skips without it.
    if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1) for a terminal";
    testsupport::writeFile(dir / "bill.d83", gaeb90BillWithAPosition());
    // script(1) gives the program a terminal on standard error and copies what it wrote.
    const std::string inner =
        "'" + program.string() + "' --batch " + quoted(dir / "bill.d83") + " -o " + quoted(dir / "tty.xlsx");
    const fs::path log = dir / "tty.txt";
    const std::string command =
        "TMPDIR='" + dir.string() + "' script -qec \"" + inner + "\" /dev/null >'" + log.string() + "' 2>&1 </dev/null";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    const std::string shown = testsupport::readFile(log);
    // On a terminal the progress reaches "100 %" and the run ends with an elapsed time line
    // starting "Dauer: 0 Min : ".
    EXPECT_NE(shown.find("100 %"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Dauer: 0 Min : "), std::string::npos) << shown;
    EXPECT_TRUE(fs::exists(dir / "tty.xlsx"));
}

}  // namespace
