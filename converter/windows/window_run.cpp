#include "converter/windows/window_run.hpp"

#include "common/errors.hpp"
#include "common/locale_settings.hpp"

#include <QFileInfo>

#include <exception>

namespace converter::windows {

namespace {

// What the status line says once a run returned to idle without saving anything; the
// message boxes of the run have said the rest.
struct IdleStatus {
    RunEnd end;
    const char* text;
};
constexpr IdleStatus idleStatuses[] = {
    {RunEnd::Unrecognised, "Die Datei ist keine GAEB-Datei."},
    {RunEnd::SourceUnreadable, "Die Datei kann nicht gelesen werden."},
    {RunEnd::PhaseRefused, "Die Austauschphase der Datei wird nicht unterstützt."},
    {RunEnd::HoldsNoBill, "Die Datei enthält kein lesbares Leistungsverzeichnis."},
};

}  // namespace

AfterRun afterRun(RunEnd end, SourceKind recognised)
{
    switch (end) {
    case RunEnd::SourceUnreadable:
    case RunEnd::PhaseRefused:
    case RunEnd::Unrecognised:
    case RunEnd::HoldsNoBill:
        // Nothing was saved: back to idle, so that another file can be chosen.
        return AfterRun::BackToIdle;
    case RunEnd::Discarded:
        // A GAEB 2000 file whose exchange phase is not read leaves only the quit button;
        // the other readers end the program as after a saved run.
        return recognised == SourceKind::Gaeb2000 ? AfterRun::OnlyQuit : AfterRun::EndProgram;
    case RunEnd::NotSaved:
    case RunEnd::Complete:
    case RunEnd::CompletedWithErrors:
    case RunEnd::StoppedAndKept: break;
    }
    return AfterRun::EndProgram;
}

std::string idleStatusAfter(RunEnd end, const std::string& whyNoFile)
{
    // A file that has gone since it was chosen is told as such.
    if (end == RunEnd::SourceUnreadable && !whyNoFile.empty()) return whyNoFile;
    for (const IdleStatus& status : idleStatuses)
        if (status.end == end) return status.text;
    return {};
}

std::string whyNoFile(const QString& path)
{
    const QFileInfo file(path);
    if (!file.exists()) return "Die Datei gibt es nicht.";
    if (file.isDir()) return "Der Name bezeichnet einen Ordner, keine Datei.";
    return {};
}

WindowRun::WindowRun(common::Ui& ui, RunScreen& screen) : ui_(ui), screen_(screen) {}

WindowRun::~WindowRun() = default;

void WindowRun::setUpHost()
{
    try {
        // The host holds the locale every run reads and writes in.
        host_ = std::make_unique<host::Application>(common::LocaleSettings::fromEnvironment());
        host_->windowState = host::xl::Minimized;
        host_->sheetsInNewWorkbook = 1;
        host_->addWorkbook();
        int n = host_->workbookCount();
        if (n > 1) host_->activateWorkbook(n);
        ui_.pumpMessages();
    } catch (const std::exception& e) {
        ui_.message(common::guardedMessage("GAEB90-Modul, Anlegen der Arbeitsmappe\n\n", e));
    }
}

void WindowRun::releaseHost() { host_.reset(); }

void WindowRun::end()
{
    releaseHost();
    screen_.endProgram();
}

void WindowRun::start(const std::string& sourcePath, const ConversionOptions& options, const QString& fieldText)
{
    if (!host_) {
        // The workbook that a run fills is made at start; without it there is nothing to
        // convert into, whatever the file.
        ui_.message("Beim Start konnte keine Arbeitsmappe angelegt werden.\rDas Programm wird beendet.");
        end();
        return;
    }

    screen_.showRunStarted();
    SourceKind recognised = SourceKind::Unknown;
    RunOutcome outcome;
    try {
        ConversionRun run(*host_, ui_, options, codePages_);
        run.setKindListener([&](SourceKind kind) {
            recognised = kind;
            if (kind == SourceKind::GaebXml) screen_.showMovingBars();
        });
        outcome = run.run(sourcePath);
    } catch (const std::exception& e) {
        // Nothing may leave a window's handler; a failure that no step caught ends the
        // program as the readers' fatal errors do.
        ui_.setBusy(false);
        ui_.message("Die Konvertierung wurde abgebrochen.\r\r" + common::describeError(e), common::Icon::Error);
        screen_.showRunFinished();
        screen_.leaveRun();
        end();
        return;
    }
    ui_.setBusy(false);

    switch (afterRun(outcome.end, recognised)) {
    case AfterRun::BackToIdle:
        screen_.showIdle(
            idleStatusAfter(outcome.end, outcome.end == RunEnd::SourceUnreadable ? whyNoFile(fieldText) : ""));
        return;
    case AfterRun::OnlyQuit:
        screen_.showRunFinished();
        releaseHost();
        screen_.showOnlyQuit();
        return;
    case AfterRun::EndProgram: break;
    }
    screen_.showRunFinished();
    if (outcome.end == RunEnd::NotSaved) {
        // The user cancelled the save dialog: the conversion is gone with the program.
        ui_.message("Die Arbeitsmappe wurde nicht gespeichert.", common::Icon::Warning);
    }
    screen_.leaveRun();
    end();
}

}  // namespace converter::windows
