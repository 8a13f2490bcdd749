// Driving a run from the window without the window: what each end of a run leaves the
// window in, and what the status line says when it goes back to idle.
#include "converter/windows/window_run.hpp"

#include <gtest/gtest.h>

using converter::RunEnd;
using converter::SourceKind;
using converter::windows::AfterRun;

namespace {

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

}  // namespace
