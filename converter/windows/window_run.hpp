// A conversion started from the main window: it builds the ConversionRun on the host
// made at start, shows the run through a RunScreen and the Ui, and decides from the run's
// end whether the window returns to idle, keeps only its quit button or ends the program.
// It knows no widget, so that a test drives it with a recording Ui and screen.
//
//     WindowRun run(ui, screen);
//     run.setUpHost();                                       // once, at start
//     run.start("/bills/school.d83", options, fieldText);    // OK pressed
#pragma once

#include "common/codepage.hpp"
#include "common/host/model/workbook.hpp"
#include "common/ui.hpp"
#include "converter/conversion.hpp"
#include "converter/conversion_run.hpp"

#include <QString>

#include <memory>
#include <string>

namespace converter::windows {

/// What a run shows besides its messages, stage by stage; the window's run display does
/// it on screen.
class RunScreen {
public:
    virtual ~RunScreen() = default;
    /// The controls are locked; the status line, the clock and the progress bar run.
    virtual void showRunStarted() = 0;
    /// An XML run, once the source check has recognised it: it has no record count, so
    /// the moving bars show that it works.
    virtual void showMovingBars() = 0;
    /// The run is over: the clocks stop, the bars stand at their ends.
    virtual void showRunFinished() = 0;
    /// Back to idle after a run that saved nothing; `why` stays in the status line.
    virtual void showIdle(const std::string& why) = 0;
    /// The run display goes and only the quit button is left.
    virtual void showOnlyQuit() = 0;
    /// The run no longer counts as under way; the display stays as it stands.
    virtual void leaveRun() = 0;
    /// The program is to end.
    virtual void endProgram() = 0;
};

/// What the window does once a run is over.
enum class AfterRun {
    BackToIdle,  ///< nothing was saved: another file can be chosen
    OnlyQuit,    ///< the host is released and only the quit button is left
    EndProgram,  ///< the clocks stop and the program ends
};

/// What follows from a run's end; `recognised` is the kind the source check named.
AfterRun afterRun(RunEnd end, SourceKind recognised);

/// The status line after a run that went back to idle: for a source that cannot be read,
/// `whyNoFile` when the file has gone since; else the end's own words; empty for an end
/// that does not go back to idle.
///
///     idleStatusAfter(RunEnd::Unrecognised, "")  // "Die Datei ist keine GAEB-Datei."
std::string idleStatusAfter(RunEnd end, const std::string& whyNoFile);

/// Why a path names nothing that can be converted; empty when it names a file.
std::string whyNoFile(const QString& path);

class WindowRun {
public:
    WindowRun(common::Ui& ui, RunScreen& screen);
    ~WindowRun();

    /// The host in the desktop's locale with one new single-sheet workbook; a failure is
    /// told through the Ui and leaves the program without a host.
    void setUpHost();
    /// The spreadsheet host; null before `setUpHost` and once released.
    host::Application* host() const { return host_.get(); }
    void releaseHost();

    /// Converts `sourcePath` with `options`. `fieldText` is the file field as typed: when
    /// the source cannot be read, the status line says whether that file has gone.
    /// Without a host there is nothing to convert into and the program ends.
    void start(const std::string& sourcePath, const ConversionOptions& options, const QString& fieldText);

private:
    /// Releases the host and ends the program.
    void end();

    common::Ui& ui_;
    RunScreen& screen_;
    std::unique_ptr<host::Application> host_;
    common::CodePages codePages_;
};

}  // namespace converter::windows
