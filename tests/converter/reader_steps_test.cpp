// The skeleton the three readers share: how a failed step is reported and the run goes
// on, and how a stop tells the person and ends the run.
#include "converter/reader_steps.hpp"

#include "converter/run_setup.hpp"

#include "common/errors.hpp"
#include "support/test_support.hpp"

#include <gtest/gtest.h>

namespace {

using converter::ReaderEnd;
using converter::ReaderSteps;
using converter::StopNotice;
using converter::WorkbookLayout;

// Members are initialised in the order they are declared. The UI therefore comes before the setup
// that is given it, and the setup before the references and steps taken from it. app and layout
// point into setup, so they hold only while the Bench lives.
struct Bench {
    common::RecordingUi ui;
    converter::RunSetup setup{common::LocaleSettings::german(), ui, converter::SourceKind::Gaeb90,
                              converter::ConversionOptions{}};
    host::Application& app = setup.app();
    WorkbookLayout* layout = &setup.layout();
    // The steps work on the same layout that `layout` points to, so a test can move the cursor and
    // see the steps react.
    std::unique_ptr<ReaderSteps> steps = std::make_unique<ReaderSteps>(setup.layout());
};

TEST(ReaderSteps, GuardedStepReportsItsFailureUnderItsTitleAndTheRunGoesOn)
{
    Bench b;
    // A step that throws nothing gives true and leaves no message and no error mark.
    EXPECT_TRUE(b.steps->guarded("Prozedur sa2\n\n", [] {}));
    EXPECT_TRUE(b.ui.messages.empty());
    EXPECT_FALSE(b.setup.errorsReported());

    // The message is built from the title, then the exception's text, then "Technische Angabe:"
    // with the exception's type name. The failure is also marked on the shared setup.
    EXPECT_FALSE(b.steps->guarded("Prozedur sa2\n\n", [] { throw common::EHostError("kaputt"); }));
    ASSERT_EQ(b.ui.messages.size(), 1u);
    EXPECT_EQ(b.ui.messages[0].text, "Prozedur sa2\n\nkaputt\nTechnische Angabe: EHostError");
    EXPECT_EQ(b.ui.messages[0].icon, common::Icon::Error);
    EXPECT_TRUE(b.setup.errorsReported());

    // A step told in its own words shows them alone.
    EXPECT_FALSE(b.steps->guardedWithMessage("Fehler bei LVInfo", [] { throw common::EHostError("kaputt"); }));
    // guardedWithMessage shows its own text alone, without the exception's text or type.
    ASSERT_EQ(b.ui.messages.size(), 2u);
    EXPECT_EQ(b.ui.messages[1].text, "Fehler bei LVInfo");
}

TEST(ReaderSteps, StopInsideAGuardedStepEndsTheRunAndIsNoFailureOfTheStep)
{
    Bench b;
    bool afterStop = false;
    // runUntilStopped gives the body's own result when nothing stops it. After a stop it gives the
    // end that the stop's notice asked for.
    const ReaderEnd end = b.steps->runUntilStopped([&] {
        b.steps->guarded("Prozedur sa21\n\n",
                         [&] { b.steps->stop("Programmabbruch.", {.end = ReaderEnd::StopAndDiscard}); });
        afterStop = true;
        return ReaderEnd::Finish;
    });
    EXPECT_EQ(end, ReaderEnd::StopAndDiscard);
    EXPECT_FALSE(afterStop);
    ASSERT_EQ(b.ui.messages.size(), 1u) << "the guarded step must not report the stop as its failure";
    EXPECT_EQ(b.ui.messages[0].text, "Programmabbruch.");
    // A stop counts as a reported error as well.
    EXPECT_TRUE(b.setup.errorsReported());

    Bench plain;
    EXPECT_EQ(plain.steps->runUntilStopped([] { return ReaderEnd::Finish; }), ReaderEnd::Finish);
}

// One notice together with what it should cause: the number of beeps, whether the status line was
// set once to an empty text, and whether the progress went from 17 to 0.
struct StopCase {
    const char* name;
    StopNotice how;
    int beeps;
    bool statusCleared, progressReset;
};

TEST(ReaderSteps, StopDoesWhatItsNoticeAsksAndNothingElse)
{
    // The "tidied" case expects the progress to be reset although resetProgress is not set. The
    // leaveBusy case clears only the status line.
    const StopCase cases[] = {
        {"plain", {.end = ReaderEnd::StopAndKeep}, 0, false, false},
        {"beep and discard",
         {.end = ReaderEnd::StopAndDiscard, .icon = common::Icon::Information, .beep = true},
         1,
         false,
         false},
        {"status cleared", {.end = ReaderEnd::StopAndDiscard, .leaveBusy = true, .clearStatus = true}, 0, true, false},
        {"progress reset", {.end = ReaderEnd::StopAndKeep, .resetProgress = true}, 0, false, true},
        {"tidied", {.end = ReaderEnd::StopAndKeep, .tidyWorkbook = true}, 0, false, true},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b;
        b.layout->namePositionsSheet();
        // Progress starts at 17 so that a reset shows as 0 and an untouched value stays 17.
        b.ui.progress = 17;
        // The body has no return statement, so it depends on stop never coming back into it.
        const ReaderEnd end = b.steps->runUntilStopped([&]() -> ReaderEnd { b.steps->stop("Halt.", c.how); });
        EXPECT_EQ(end, c.how.end);
        ASSERT_EQ(b.ui.messages.size(), 1u);
        EXPECT_EQ(b.ui.messages[0].text, "Halt.");
        EXPECT_EQ(b.ui.messages[0].icon, c.how.icon);
        // Every kind of stop offers just an Ok button.
        EXPECT_EQ(b.ui.messages[0].buttons, common::Buttons::Ok);
        EXPECT_EQ(b.ui.beeps, c.beeps);
        // statuses records every status text that was set, so "cleared" means exactly one empty
        // string.
        EXPECT_EQ(b.ui.statuses, c.statusCleared ? std::vector<std::string>{""} : std::vector<std::string>{});
        EXPECT_EQ(b.ui.progress, c.progressReset ? 0 : 17);
    }
}

TEST(ReaderSteps, RequiredStepStopsWithItsFailure)
{
    Bench b;
    const ReaderEnd end = b.steps->runUntilStopped([&] {
        // Unlike guarded, a failing required step stops the run with the given notice. Its message
        // is built the same way: title, text, then type.
        b.steps->required("--- GAEB 2000 ---\n\n", {.end = ReaderEnd::StopAndKeep},
                          [] { throw common::EFileError("nicht lesbar"); });
        return ReaderEnd::Finish;
    });
    EXPECT_EQ(end, ReaderEnd::StopAndKeep);
    ASSERT_EQ(b.ui.messages.size(), 1u);
    EXPECT_EQ(b.ui.messages[0].text, "--- GAEB 2000 ---\n\nnicht lesbar\nTechnische Angabe: EFileError");
}

TEST(ReaderSteps, FullSheetStopsOnceWithTheSharedMessage)
{
    // The message's two lines are joined by a carriage return, and the row count is written with
    // dots as thousands separators.
    const std::string fullSheet = "Die Quelldatei ergibt mehr Zeilen, als ein Tabellenblatt fassen kann (1.048.576).\r"
                                  "Das Programm wird abgebrochen.";
    Bench b;
    b.layout->namePositionsSheet();
    // The last row a sheet holds may still be written.
    EXPECT_EQ(b.steps->runUntilStopped([&] {
        // Row kSheetRows is still inside the sheet, and the fresh layout's cursor is too, so
        // neither check stops.
        b.steps->stopBeyondSheet(WorkbookLayout::kSheetRows);
        b.steps->stopWhenSheetFull();
        return ReaderEnd::Finish;
    }),
              ReaderEnd::Finish);
    EXPECT_TRUE(b.ui.messages.empty());

    EXPECT_EQ(b.steps->runUntilStopped([&]() -> ReaderEnd {
        // One row past the end stops with StopAndKeep. ADD_FAILURE is reached only if
        // stopBeyondSheet returns.
        b.steps->stopBeyondSheet(WorkbookLayout::kSheetRows + 1);
        ADD_FAILURE() << "the run went on past the sheet's end";
        return ReaderEnd::Finish;
    }),
              ReaderEnd::StopAndKeep);
    ASSERT_EQ(b.ui.messages.size(), 1u);
    EXPECT_EQ(b.ui.messages[0].text, fullSheet);

    // Any cursor past the end stops the same way.
    Bench c;
    c.layout->namePositionsSheet();
    while (c.layout->positionRow() <= WorkbookLayout::kSheetRows) c.layout->advancePositionRow();
    EXPECT_EQ(c.steps->runUntilStopped([&] {
        // With no row given, the layout's own positions cursor is the one that is checked.
        c.steps->stopWhenSheetFull();
        return ReaderEnd::Finish;
    }),
              ReaderEnd::StopAndKeep);
    ASSERT_EQ(c.ui.messages.size(), 1u);
    EXPECT_EQ(c.ui.messages[0].text, fullSheet);
}

}  // namespace
