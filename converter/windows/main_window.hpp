// The converter's main window: the file field, the options, OK / open / quit, the
// elapsed-time and progress display, the help and about menu. It is also the Ui through
// which a run shows its messages, status and progress.
//
//     converter::windows::MainWindow window;
//     window.takeCommandLine(QCoreApplication::arguments());  // first argument fills the file field
//     window.show();
#pragma once

#include "common/codepage.hpp"
#include "common/host/model/workbook.hpp"
#include "common/ui.hpp"
#include "common/windows/busy_cursor.hpp"
#include "converter/conversion.hpp"

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QAction;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;

namespace converter::windows {

class AboutWindow;
class CheckWindow;
class MovingBar;

class MainWindow : public QMainWindow, public common::Ui {
    Q_OBJECT

public:
    /// Size of the client area below the menu bar.
    static constexpr int clientWidth = 394;
    static constexpr int clientHeight = 436;
    /// Length of each moving bar, in gauge units.
    static constexpr int gaugeMaximum = 190;
    /// How long a hint stays on screen.
    static constexpr int hintDurationMs = 6000;

    /// Creates the window and runs `setUpForm`: locale, hints, the host with one new
    /// single-sheet workbook.
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    /// The first command-line argument (after the program's name), when there
    /// is one, fills the file field. Nothing starts until the user presses OK.
    void takeCommandLine(const QStringList& arguments);
    /// OK is enabled only while the field names an existing file and the
    /// host is there.
    void checkFileField();
    /// OK: the run.
    void startConversion();
    /// Open: the open dialog; the chosen path, cut to 250 characters,
    /// goes into the file field.
    void chooseSource();
    /// Quit: releases the host and ends the program.
    void quitProgram();
    /// Opens "lumvadoc.pdf" beside the program or in the installation's data
    /// folder; when it is in neither, says where it looked.
    void openManual();
    /// The about window, modal.
    void showAbout();
    /// The elapsed time since the run began in the clock label.
    void showElapsedTime();
    /// The same for a given elapsed time: "m Min : ss Sek".
    ///
    ///     showElapsedTime(70'000);  // the clock label reads "1 Min : 10 Sek"
    void showElapsedTime(std::int64_t elapsedMs);
    /// One step of the two moving bars against each other.
    void moveBars();

    /// The options as the check boxes and radio buttons stand now.
    ConversionOptions options() const;
    /// `SourcePath`: the file field's text cut to 250 characters, as the last OK or open
    /// took it.
    const std::string& sourcePath() const { return SourcePath; }
    /// The spreadsheet host; null once released.
    host::Application* spreadsheetHost() const { return host_.get(); }
    /// Whether the program has been told to end.
    bool programEnded() const { return programEnded_; }
    /// Whether a run is under way.
    bool running() const { return running_; }

    /// The path of the help file: "lumvadoc.pdf" where `converter::findGuide` finds it, else
    /// beside the program (the first place looked at).
    static QString helpFilePath();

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
    /// The save dialog, in Qt's own German form, offering the failed target's name in
    /// the user's home folder; nothing when the user cancels.
    std::optional<std::string> chooseOtherWorkbookPath(const std::string& failedTarget) override;
    /// Opens the workbook in the desktop's spreadsheet program; false when no program
    /// opened it. The clocks stop here, as the run is over once its workbook is saved.
    bool showWorkbook(const std::string& path) override;

signals:
    /// The program is to end: the quit button, or a finished conversion.
    void endRequested();

protected:
    /// The message box itself, modal over this window.
    virtual common::Answer showMessage(const std::string& text, common::Icon icon, common::Buttons buttons);
    /// The save dialog itself: `suggested` is the path it starts with; returns the
    /// chosen path, empty when cancelled.
    virtual QString showSaveDialog(const QString& suggested);
    /// Asks the desktop to open a document (the guide, a workbook) in the program set up
    /// for its kind; false when there is none.
    virtual bool openDocument(const QString& path);
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUpForm();
    void buildControls();
    void buildMenu();
    void setHint(QWidget* control, const std::string& hint);
    /// Label4 in the middle of its panel: left = (panel width - label width) div 2.
    void centreStatusLabel();
    /// Menu items, the three buttons and the three group boxes.
    void setControlsEnabled(bool enabled);
    /// The run display: controls disabled, Label4, the clock and the progress bar.
    void startRunDisplay();
    /// An XML run, once the source check has recognised it: the moving bars instead of
    /// the progress bar.
    void showMovingBars();
    /// The run is over: the clocks stop, the bars stand at their ends.
    void finishRunDisplay();
    /// Back to idle after a run that saved nothing; `why` stays in the status line.
    void stopRunDisplay(const std::string& why = {});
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
    /// The status line while idle: shown with a text, hidden without.
    void showIdleStatus(const std::string& text);
    void showIdleProgress();
    void endProgram();
    /// Lets the window repaint and its timers fire when the last time is a while ago;
    /// called from the run's progress, so that every phase that reports progress stays
    /// live without paying for an event round per record.
    void pumpMessagesNowAndThen();

    // The program-wide state of a run.
    std::unique_ptr<host::Application> host_;
    std::string SourcePath;
    std::int64_t runStartMs_ = 0;
    common::CodePages codePages_;
    bool running_ = false;
    /// A long step's worker is at work: nothing may end the window meanwhile.
    bool inLongStep_ = false;
    /// The finishing announced the end of the run; the clocks stop once the workbook is
    /// saved, so that they keep counting while it is written.
    bool finishPending_ = false;
    std::int64_t lastPumpMs_ = 0;
    common::BusyCursor busyCursor_;
    bool programEnded_ = false;
    bool placed_ = false;

    QAction* helpAction_ = nullptr;
    QAction* infoAction_ = nullptr;
    QGroupBox* fileBox_ = nullptr;                      // DateiBox
    QLabel* fileLabel_ = nullptr;                       // Label1
    QLineEdit* sourcePathEdit_ = nullptr;               // Edit1
    QLabel* elapsedTimeLabel_ = nullptr;
    QGroupBox* textOptionsBox_ = nullptr;               // Textoptionen
    QCheckBox* onlyShortTextBox_ = nullptr;             // OnlyShortText
    QCheckBox* exportNotesBox_ = nullptr;               // CheckBox1
    QCheckBox* logFaultyLinesBox_ = nullptr;            // CheckBox2
    QGroupBox* spreadsheetOptionsBox_ = nullptr;        // Tabellenoptionen
    QCheckBox* roundPricesBox_ = nullptr;               // CheckBox3
    QCheckBox* subtotalsBox_ = nullptr;                 // CheckBox4
    QGroupBox* templateFrame_ = nullptr;                // TemplateFrame
    QRadioButton* withCalcColumnsButton_ = nullptr;     // Vorlage1
    QRadioButton* withoutCalcColumnsButton_ = nullptr;  // Vorlage2
    QPushButton* okButton_ = nullptr;                   // Button1
    QPushButton* openButton_ = nullptr;                 // Button2
    QPushButton* quitButton_ = nullptr;                 // Button3
    QFrame* statusPanel_ = nullptr;                     // Panel1
    QLabel* statusLabel_ = nullptr;                     // Label4
    MovingBar* leftMovingBar_ = nullptr;                // Gauge1
    MovingBar* rightMovingBar_ = nullptr;               // Gauge2
    QProgressBar* progressBar_ = nullptr;               // ProgressBar1
    QTimer* clockTimer_ = nullptr;                      // Timer1
    QTimer* movingBarsTimer_ = nullptr;                 // Timer2
    AboutWindow* aboutWindow_ = nullptr;                // FormInfo
    CheckWindow* checkWindow_ = nullptr;                // FormCheck
};

}  // namespace converter::windows
