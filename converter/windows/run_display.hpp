// How a run shows itself in the main window: the Ui through which it speaks (message
// boxes, status line, progress bar, check window, save dialog, the saved workbook) and
// the stages a WindowRun goes through (clock and moving bars while it works, idle or the
// end afterwards). The window builds the widgets; this drives them.
//
//     RunDisplay display(widgets, window);  // the widgets, and the window they are in
//     WindowRun run(display, display);      // the run speaks and shows itself through it
#pragma once

#include "common/ui.hpp"
#include "common/windows/busy_cursor.hpp"
#include "converter/windows/window_run.hpp"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QFrame;
class QLabel;
class QProgressBar;
class QTimer;
class QWidget;

namespace converter::windows {

class CheckWindow;
class MovingBar;

/// What the run display needs of the window it shows in. The boxes and dialogs are the
/// window's, modal over it, so that its own messages and the run's come the same way.
class DisplayWindow {
public:
    virtual ~DisplayWindow() = default;
    /// The message box, modal over the window.
    virtual common::Answer showMessage(const std::string& text, common::Icon icon, common::Buttons buttons) = 0;
    /// The save dialog: `suggested` is the path it starts with; returns the chosen path,
    /// empty when cancelled.
    virtual QString showSaveDialog(const QString& suggested) = 0;
    /// Asks the desktop to open a document in the program set up for its kind; false
    /// when there is none.
    virtual bool openDocument(const QString& path) = 0;
    /// Locks the menu, the buttons and the group boxes (false) or frees them again (true),
    /// OK as the file field says.
    virtual void setControlsUsable(bool usable) = 0;
    /// Of all controls only the quit button is usable, and it has the focus.
    virtual void leaveOnlyQuit() = 0;
    /// The program is to end.
    virtual void endProgram() = 0;
};

class RunDisplay : public common::Ui, public RunScreen {
public:
    /// Length of each moving bar, in gauge units.
    static constexpr int gaugeMaximum = 190;

    /// The widgets the display drives, built by the window.
    struct Widgets {
        QWidget* window = nullptr;
        QLabel* clock = nullptr;             // StaticText1
        QFrame* statusPanel = nullptr;       // Panel1
        QLabel* status = nullptr;            // Label4
        MovingBar* leftBar = nullptr;        // Gauge1
        MovingBar* rightBar = nullptr;       // Gauge2
        QProgressBar* progress = nullptr;    // ProgressBar1
        CheckWindow* checkWindow = nullptr;  // FormCheck
    };

    /// Sets the bars and the progress bar at rest and makes the two timers (Timer1, the
    /// clock; Timer2, the moving bars) as children of the window.
    RunDisplay(const Widgets& widgets, DisplayWindow& window);
    // The wait cursor of a run still under way goes with the display (busyCursor_).
    ~RunDisplay() override;

    /// Whether a run is under way.
    bool running() const { return running_; }
    /// Whether a long step's worker is at work: nothing may end the window meanwhile.
    bool inLongStep() const { return inLongStep_; }

    /// The elapsed time since the run began in the clock label.
    void showElapsedTime();
    /// The same for a given elapsed time: "m Min : ss Sek".
    ///
    ///     showElapsedTime(70'000);  // the clock label reads "1 Min : 10 Sek"
    void showElapsedTime(std::int64_t elapsedMs);
    /// One step of the two moving bars against each other.
    void moveBars();
    /// The status line, centred in its panel: shown with a text, hidden without.
    void showStatusLine(const std::string& text);

    // What a run asks of the person in front of the program.
    /// A question during a run stops the clock while it waits for the answer; the clock
    /// then starts again from zero, so that it measures the reading alone.
    common::Answer message(const std::string& text, common::Icon icon = common::Icon::None,
                           common::Buttons buttons = common::Buttons::Ok) final;
    void pumpMessages() override;
    void beep() override;
    void setBusy(bool busy) override;
    void setStatus(const std::string& status) override;
    void setProgressMaximum(std::int64_t maximum) override;
    void setProgress(std::int64_t position) override;
    void stepProgress() override;
    void showCheckWindow(bool shown) override;
    /// Runs the work on a worker thread while this thread goes on serving the window in
    /// a local event loop: it repaints, the clock counts and the bars move. The controls
    /// stay disabled and the window cannot be closed until the work is done; what the
    /// work throws is thrown again here.
    void runLongStep(const std::function<void()>& work) override;
    /// The save dialog, offering the failed target's name in the user's home folder;
    /// nothing when the user cancels.
    std::optional<std::string> chooseOtherWorkbookPath(const std::string& failedTarget) override;
    /// Opens the workbook in the desktop's spreadsheet program; false when no program
    /// opened it. The clocks stop here, as the run is over once its workbook is saved.
    bool showWorkbook(const std::string& path) override;

    // The stages of a run.
    void showRunStarted() override;
    void showMovingBars() override;
    void showRunFinished() override;
    void showIdle(const std::string& why) override;
    void showOnlyQuit() override;
    void leaveRun() override;
    void endProgram() override;

private:
    /// Label4 in the middle of its panel: left = (panel width - label width) div 2.
    void centreStatusLabel();
    /// What the run display showed before a message box paused it.
    struct PausedDisplay {
        QString status;
        bool statusShown = false;
        int minimum = 0, maximum = 0, value = 0;
        bool barsMoving = false;
    };
    /// While a box waits for the person, the status line and the bars say so instead of
    /// claiming that the conversion runs on.
    PausedDisplay pauseRunDisplay(common::Buttons buttons);
    void resumeRunDisplay(const PausedDisplay& paused);
    void showIdleProgress();
    /// Lets the window repaint and its timers fire when the last time is a while ago;
    /// called from the run's progress, so that every phase that reports progress stays
    /// live without paying for an event round per record.
    void pumpMessagesNowAndThen();

    Widgets widgets_;
    DisplayWindow& window_;
    QTimer* clockTimer_ = nullptr;       // Timer1
    QTimer* movingBarsTimer_ = nullptr;  // Timer2
    std::int64_t runStartMs_ = 0;
    bool running_ = false;
    bool inLongStep_ = false;
    /// The finishing announced the end of the run; the clocks stop once the workbook is
    /// saved, so that they keep counting while it is written.
    bool finishPending_ = false;
    std::int64_t lastPumpMs_ = 0;
    common::BusyCursor busyCursor_;
};

}  // namespace converter::windows
