// Driving a run from the window without the window: what each end of a run leaves the
// window in, what the status line says when it goes back to idle, and a start without
// a host.
#include "converter/windows/window_run.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using converter::RunEnd;
using converter::SourceKind;
using converter::windows::AfterRun;

namespace {

// Notes the stages a run shows, by name.
struct RecordingScreen : converter::windows::RunScreen {
    std::vector<std::string> shown;
    void showRunStarted() override { shown.push_back("started"); }
    void showMovingBars() override { shown.push_back("moving bars"); }
    void showRunFinished() override { shown.push_back("finished"); }
    void showIdle(const std::string& why) override { shown.push_back("idle: " + why); }
    void showOnlyQuit() override { shown.push_back("only quit"); }
    void leaveRun() override { shown.push_back("left"); }
    void endProgram() override { shown.push_back("end"); }
};

TEST(WindowRun, EachEndLeavesTheWindowIdleWithOnlyQuitOrEndsTheProgram)
{
    const struct {
        RunEnd end;
        SourceKind recognised;
        const char* whyNoFile;
        AfterRun after;
        const char* idleStatus;
    } cases[] = {
        {RunEnd::Complete, SourceKind::Gaeb90, "", AfterRun::EndProgram, ""},
        {RunEnd::CompletedWithErrors, SourceKind::GaebXml, "", AfterRun::EndProgram, ""},
        {RunEnd::StoppedAndKept, SourceKind::Gaeb2000, "", AfterRun::EndProgram, ""},
        {RunEnd::NotSaved, SourceKind::Gaeb90, "", AfterRun::EndProgram, ""},
        {RunEnd::Discarded, SourceKind::Gaeb2000, "", AfterRun::OnlyQuit, ""},
        {RunEnd::Discarded, SourceKind::Gaeb90, "", AfterRun::EndProgram, ""},
        {RunEnd::Discarded, SourceKind::GaebXml, "", AfterRun::EndProgram, ""},
        {RunEnd::Unrecognised, SourceKind::Unknown, "", AfterRun::BackToIdle, "Die Datei ist keine GAEB-Datei."},
        {RunEnd::SourceUnreadable, SourceKind::Unknown, "", AfterRun::BackToIdle,
         "Die Datei kann nicht gelesen werden."},
        {RunEnd::SourceUnreadable, SourceKind::Unknown, "Die Datei gibt es nicht.", AfterRun::BackToIdle,
         "Die Datei gibt es nicht."},
        {RunEnd::PhaseRefused, SourceKind::Gaeb90, "", AfterRun::BackToIdle,
         "Die Austauschphase der Datei wird nicht unterstützt."},
        {RunEnd::HoldsNoBill, SourceKind::GaebXml, "", AfterRun::BackToIdle,
         "Die Datei enthält kein lesbares Leistungsverzeichnis."},
    };
    for (const auto& c : cases) {
        const int end = static_cast<int>(c.end);
        EXPECT_EQ(converter::windows::afterRun(c.end, c.recognised), c.after) << end;
        EXPECT_EQ(converter::windows::idleStatusAfter(c.end, c.whyNoFile), c.idleStatus) << end;
    }
}

TEST(WindowRun, WithoutAHostTheProgramSaysSoAndEndsWithoutStartingARun)
{
    common::RecordingUi ui;
    RecordingScreen screen;
    converter::windows::WindowRun run(ui, screen);
    ASSERT_EQ(run.host(), nullptr) << "no host before setUpHost";
    run.start("/nirgends/LV.p83", {}, QStringLiteral("/nirgends/LV.p83"));

    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Beim Start konnte keine Arbeitsmappe angelegt werden.\rDas Programm wird beendet.");
    EXPECT_EQ(screen.shown, std::vector<std::string>{"end"});
}

}  // namespace
