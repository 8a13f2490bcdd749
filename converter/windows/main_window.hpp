// The converter's main window: the file field, the options, OK / open / quit, the
// elapsed-time and progress display, the help and about menu. A run shows itself in it
// through its RunDisplay and is driven by its WindowRun; the window itself only holds the
// controls.
//
//     converter::windows::MainWindow window;
//     window.takeCommandLine(QCoreApplication::arguments());  // first argument fills the file field
//     window.show();
#pragma once

#include "converter/conversion.hpp"
#include "converter/windows/run_display.hpp"
#include "converter/windows/window_run.hpp"

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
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

namespace converter::windows {

class AboutWindow;
class CheckWindow;
class MovingBar;

class MainWindow : public QMainWindow, private DisplayWindow {
    Q_OBJECT

public:
    /// Size of the client area below the menu bar.
    static constexpr int clientWidth = 394;
    static constexpr int clientHeight = 436;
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

    /// The options as the check boxes and radio buttons stand now.
    ConversionOptions options() const;
    /// `sourcePath_`: the file field's text cut to 250 characters, as the last OK or open
    /// took it.
    const std::string& sourcePath() const { return sourcePath_; }
    /// The spreadsheet host; null once released.
    host::Application* spreadsheetHost() const { return run_->host(); }
    /// Whether the program has been told to end.
    bool programEnded() const { return programEnded_; }
    /// Whether a run is under way.
    bool running() const { return display_->running(); }
    /// The Ui through which a run speaks, and the clock, bars and status line it drives.
    RunDisplay& runDisplay() const { return *display_; }

    /// The path of the help file: "lumvadoc.pdf" where `converter::findGuide` finds it, else
    /// beside the program (the first place looked at).
    static QString helpFilePath();

signals:
    /// The program is to end: the quit button, or a finished conversion.
    void endRequested();

protected:
    /// Makes the run display from the widgets the window built and the window itself;
    /// a test makes one whose long steps it watches.
    using RunDisplayMaker = std::function<std::unique_ptr<RunDisplay>(const RunDisplay::Widgets&, DisplayWindow&)>;
    MainWindow(const RunDisplayMaker& makeRunDisplay, QWidget* parent);

    /// The message box itself, modal over this window.
    common::Answer showMessage(const std::string& text, common::Icon icon, common::Buttons buttons) override;
    /// The save dialog itself, in Qt's own German form: `suggested` is the path it starts
    /// with; returns the chosen path, empty when cancelled.
    QString showSaveDialog(const QString& suggested) override;
    /// Asks the desktop to open a document (the guide, a workbook) in the program set up
    /// for its kind; false when there is none.
    bool openDocument(const QString& path) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUpForm();
    void buildControls();
    void buildMenu();
    void setHint(QWidget* control, const std::string& hint);
    /// Menu items, the three buttons and the three group boxes.
    void setControlsEnabled(bool enabled);
    void setControlsUsable(bool usable) override;
    void leaveOnlyQuit() override;
    void endProgram() override;

    std::string sourcePath_;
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
    AboutWindow* aboutWindow_ = nullptr;                // FormInfo
    CheckWindow* checkWindow_ = nullptr;                // FormCheck

    // The run speaks through the display, so the display goes after it; both go before
    // the widgets they drive.
    std::unique_ptr<RunDisplay> display_;
    std::unique_ptr<WindowRun> run_;
};

}  // namespace converter::windows
