#include "converter/windows/main_window.hpp"

#include "common/errors.hpp"
#include "common/windows/file_dialogs.hpp"
#include "common/windows/message_box.hpp"
#include "common/windows/window_placement.hpp"
#include "converter/conversion_run.hpp"
#include "converter/guide_location.hpp"
#include "converter/source_check.hpp"
#include "converter/windows/about_window.hpp"
#include "converter/windows/check_window.hpp"
#include "converter/windows/moving_bar.hpp"
#include "converter/windows/open_dialog_filter.hpp"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolTip>
#include <QUrl>

#include <chrono>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#ifndef LUMVARO_WEB_ADDRESS
#define LUMVARO_WEB_ADDRESS "https://www.lumvaro.de"
#endif

namespace converter::windows {

namespace {

// A path is used with at most 250 characters.
constexpr std::size_t maxPathLength = 250;

const QColor purple(128, 0, 128);

const char* const runningText = "Konvertierung läuft. Bitte warten..";
// The finishing announces with this status that the run is over: the clocks stop once
// the workbook is saved.
const char* const finishedText = "Konvertierung abgeschlossen..";

// The status line while a message box waits: the run does not go on meanwhile.
const char* const waitingForAnswerText = "Die Konvertierung wartet auf Ihre Antwort..";
const char* const waitingForConfirmationText = "Die Konvertierung wartet, bis Sie die Meldung bestätigen..";
// The progress bar's text meanwhile.
const char* const pausedBarText = "angehalten";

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

// Why a path names nothing that can be converted; empty when it names a file.
std::string whyNoFile(const QString& path)
{
    const QFileInfo file(path);
    if (!file.exists()) return "Die Datei gibt es nicht.";
    if (file.isDir()) return "Der Name bezeichnet einen Ordner, keine Datei.";
    return {};
}

// How often the run's progress lets the window repaint: the moving bars step every
// 200 ms, so a quarter of that keeps them smooth.
constexpr std::int64_t pumpIntervalMs = 50;

std::int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string cutPath(const QString& text) { return std::string(common::utf8Prefix(text.toStdString(), maxPathLength)); }

// The kind a file's first line names (GAEB 2000 or XML marker), for the message when no
// host is there and so no run, and no source check, takes place. A first line is read up
// to 64 KiB: the markers stand at its beginning.
SourceKind kindByFirstLine(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) return SourceKind::Unknown;
    std::string line(64 * 1024, '\0');
    file.getline(line.data(), static_cast<std::streamsize>(line.size()));
    line.resize(static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0)));
    return SourceCheck::kindOfFirstLine(line);
}

// What a hint says on screen: "\r" is a line break there as in a message box.
QString hintText(const std::string& hint) { return common::windows::onScreen(hint); }

void setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

}  // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                              Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Lumvaro"));
    QFont font(QStringLiteral("MS Sans Serif"), 8);
    font.setStyleHint(QFont::SansSerif);
    setFont(font);

    buildMenu();
    buildControls();
    setFixedSize(clientWidth, clientHeight + menuBar()->sizeHint().height());

    aboutWindow_ = new AboutWindow(QStringLiteral(LUMVARO_WEB_ADDRESS), this);
    checkWindow_ = new CheckWindow(this);

    setUpForm();
}

// The wait cursor of a run still under way goes with the window (busyCursor_).
MainWindow::~MainWindow() = default;

void MainWindow::buildMenu()
{
    helpAction_ = menuBar()->addAction(QStringLiteral("Hilfe"));
    helpAction_->setObjectName(QStringLiteral("Hilfe"));
    helpAction_->setToolTip(QStringLiteral("PDF-Hilfe"));
    helpAction_->setStatusTip(QStringLiteral("PDF-Hilfe"));
    connect(helpAction_, &QAction::triggered, this, [this] { openManual(); });

    infoAction_ = menuBar()->addAction(QStringLiteral("?"));
    infoAction_->setObjectName(QStringLiteral("Info"));
    infoAction_->setToolTip(QStringLiteral("Programminfo"));
    infoAction_->setStatusTip(QStringLiteral("Programminfo"));
    connect(infoAction_, &QAction::triggered, this, [this] { showAbout(); });

    // The menu bar shows no hints of its own; they come from here.
    menuBar()->installEventFilter(this);
}

void MainWindow::buildControls()
{
    auto* client = new QWidget(this);
    client->setFixedSize(clientWidth, clientHeight);
    setCentralWidget(client);

    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };

    // The file.
    fileBox_ = new QGroupBox(client);
    named(fileBox_, "DateiBox")->setGeometry(8, 4, 378, 92);
    fileLabel_ = new QLabel(QStringLiteral("GAEB-Datei:"), fileBox_);
    named(fileLabel_, "Label1")->setGeometry(12, 10, 200, 18);
    sourcePathEdit_ = new QLineEdit(fileBox_);
    named(sourcePathEdit_, "Edit1")->setGeometry(12, 30, 354, 24);
    connect(sourcePathEdit_, &QLineEdit::textChanged, this, [this] { checkFileField(); });
    elapsedTimeLabel_ = new QLabel(QStringLiteral("0 Min : 00 Sek"), fileBox_);
    named(elapsedTimeLabel_, "StaticText1")->setGeometry(119, 62, 140, 22);
    elapsedTimeLabel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    elapsedTimeLabel_->setAlignment(Qt::AlignCenter);
    setTextColour(elapsedTimeLabel_, purple);

    // Text options.
    textOptionsBox_ = new QGroupBox(QStringLiteral("Textoptionen"), client);
    named(textOptionsBox_, "Textoptionen")->setGeometry(8, 102, 378, 92);
    onlyShortTextBox_ = new QCheckBox(QStringLiteral("nur Kurztexte exportieren"), textOptionsBox_);
    named(onlyShortTextBox_, "OnlyShortText")->setGeometry(14, 20, 356, 20);
    exportNotesBox_ = new QCheckBox(QStringLiteral("den Hinweistext exportieren"), textOptionsBox_);
    named(exportNotesBox_, "CheckBox1")->setGeometry(14, 42, 356, 20);
    setHint(exportNotesBox_, "erstellt eine zusätzliche Tabelle mit dem gesamten Hinweistext");
    logFaultyLinesBox_ =
        new QCheckBox(QStringLiteral("fehlerhafte Zeilen protokollieren und filtern"), textOptionsBox_);
    named(logFaultyLinesBox_, "CheckBox2")->setGeometry(14, 64, 356, 20);
    logFaultyLinesBox_->setChecked(true);

    // Spreadsheet options.
    spreadsheetOptionsBox_ = new QGroupBox(QStringLiteral("Optionen der Arbeitsmappe"), client);
    named(spreadsheetOptionsBox_, "Tabellenoptionen")->setGeometry(8, 200, 378, 130);
    roundPricesBox_ =
        new QCheckBox(QStringLiteral("berechnete Preise auf 2 Nachkommastellen runden"), spreadsheetOptionsBox_);
    named(roundPricesBox_, "CheckBox3")->setGeometry(14, 20, 356, 20);
    roundPricesBox_->setChecked(true);
    setHint(roundPricesBox_, "die Funktion „RUNDEN“ der Tabellenkalkulation für die berechneten Preise verwenden");
    subtotalsBox_ = new QCheckBox(QStringLiteral("Tabellenblatt mit Zwischensummen erstellen"), spreadsheetOptionsBox_);
    named(subtotalsBox_, "CheckBox4")->setGeometry(14, 42, 356, 20);
    setHint(subtotalsBox_, "erstellt eine Tabelle mit den  Bereichsummen");
    templateFrame_ = new QGroupBox(spreadsheetOptionsBox_);
    named(templateFrame_, "TemplateFrame")->setGeometry(10, 66, 358, 56);
    withCalcColumnsButton_ =
        new QRadioButton(QStringLiteral("Vorlage mit Kalkulationsspalten verwenden"), templateFrame_);
    named(withCalcColumnsButton_, "Vorlage1")->setGeometry(8, 6, 344, 20);
    withCalcColumnsButton_->setChecked(true);
    setHint(withCalcColumnsButton_, "die Spalten „Basispreis“ und „Faktor“ für die Berechnung des "
                                    "Einzepreises benutzen");
    withoutCalcColumnsButton_ =
        new QRadioButton(QStringLiteral("Vorlage ohne Kalkulationsspalten erwünscht"), templateFrame_);
    named(withoutCalcColumnsButton_, "Vorlage2")->setGeometry(8, 30, 344, 20);
    setHint(withoutCalcColumnsButton_, "keine Kalkulationsspalten erstellen");

    // The buttons.
    okButton_ = new QPushButton(QStringLiteral("&OK"), client);
    named(okButton_, "Button1")->setGeometry(8, 338, 96, 27);
    okButton_->setEnabled(false);
    connect(okButton_, &QPushButton::clicked, this, [this] { startConversion(); });
    openButton_ = new QPushButton(QStringLiteral("Ö&ffnen.."), client);
    named(openButton_, "Button2")->setGeometry(149, 338, 96, 27);
    setHint(openButton_, "die zu konvertierende Datei wählen");
    connect(openButton_, &QPushButton::clicked, this, [this] { chooseSource(); });
    quitButton_ = new QPushButton(QStringLiteral("B&eenden"), client);
    named(quitButton_, "Button3")->setGeometry(290, 338, 96, 27);
    connect(quitButton_, &QPushButton::clicked, this, [this] { quitProgram(); });
    setTabOrder(openButton_, okButton_);
    setTabOrder(okButton_, quitButton_);

    // The bottom panel: status, moving bars, progress.
    statusPanel_ = new QFrame(client);
    named(statusPanel_, "Panel1")->setGeometry(0, 374, clientWidth, clientHeight - 374);
    statusPanel_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    statusLabel_ = new QLabel(QString::fromUtf8(runningText), statusPanel_);
    named(statusLabel_, "Label4");
    setTextColour(statusLabel_, purple);
    statusLabel_->adjustSize();
    centreStatusLabel();
    statusLabel_->hide();

    QColor windowColour = palette().color(QPalette::Window);
    const int barsLeft = (clientWidth - 2 * gaugeMaximum) / 2;
    leftMovingBar_ = new MovingBar(gaugeMaximum, purple, windowColour, statusPanel_);
    named(leftMovingBar_, "Gauge1")->setGeometry(barsLeft, 28, gaugeMaximum, 8);
    leftMovingBar_->hide();
    rightMovingBar_ = new MovingBar(gaugeMaximum, windowColour, purple, statusPanel_);
    named(rightMovingBar_, "Gauge2")->setGeometry(barsLeft + gaugeMaximum, 28, gaugeMaximum, 8);
    rightMovingBar_->setValue(gaugeMaximum);

    progressBar_ = new QProgressBar(statusPanel_);
    named(progressBar_, "ProgressBar1")->setGeometry(3, statusPanel_->height() - 19, clientWidth - 6, 16);
    progressBar_->setTextVisible(false);
    showIdleProgress();
    QPalette bar = progressBar_->palette();
    bar.setColor(QPalette::Highlight, purple);
    progressBar_->setPalette(bar);

    clockTimer_ = new QTimer(this);
    clockTimer_->setObjectName(QStringLiteral("Timer1"));
    clockTimer_->setInterval(1000);
    connect(clockTimer_, &QTimer::timeout, this, [this] { showElapsedTime(); });
    movingBarsTimer_ = new QTimer(this);
    movingBarsTimer_->setObjectName(QStringLiteral("Timer2"));
    movingBarsTimer_->setInterval(200);
    connect(movingBarsTimer_, &QTimer::timeout, this, [this] { moveBars(); });
}

void MainWindow::setHint(QWidget* control, const std::string& hint)
{
    control->setToolTip(hintText(hint));
    control->setToolTipDuration(hintDurationMs);
}

void MainWindow::setUpForm()
{
    setHint(logFaultyLinesBox_, "wenn aktiv, dann wird eine zusätzliche Tabelle erstellt,\r"
                                "in der die defekten Zeilen aufgelistet werden");
    try {
        // The host holds the locale every run reads and writes in.
        host_ = std::make_unique<host::Application>(common::LocaleSettings::fromEnvironment());
        host_->windowState = host::xl::Minimized;
        host_->sheetsInNewWorkbook = 1;
        host_->addWorkbook();
        int n = host_->workbookCount();
        if (n > 1) host_->activateWorkbook(n);
        pumpMessages();
    } catch (const std::exception& e) {
        message(common::guardedMessage("GAEB90-Modul, Anlegen der Arbeitsmappe\n\n", e));
    }
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (placed_) return;
    placed_ = true;
    common::windows::centreOnScreen(*this);
    openButton_->setFocus();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // During a run the controls that could end it are disabled; the frame's close box
    // must not end it either, least of all while a long step's worker still uses the run.
    if (running_ || inLongStep_) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == menuBar() && event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        QAction* action = menuBar()->actionAt(help->pos());
        if (action && !action->toolTip().isEmpty())
            QToolTip::showText(help->globalPos(), action->toolTip(), menuBar(), {}, hintDurationMs);
        else
            QToolTip::hideText();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::takeCommandLine(const QStringList& arguments)
{
    if (arguments.size() > 1 && !arguments[1].isEmpty()) sourcePathEdit_->setText(arguments[1]);
}

void MainWindow::checkFileField()
{
    const QString text = sourcePathEdit_->text();
    const std::string why = text.isEmpty() ? std::string() : whyNoFile(text);
    okButton_->setEnabled(!text.isEmpty() && why.empty() && host_ != nullptr);
    // A disabled OK says nothing by itself: the status line says why.
    if (!running_) showIdleStatus(why);
}

void MainWindow::chooseSource()
{
    SourcePath.clear();
    // The dialog starts in the folder of the file already named, if any.
    QString startFolder;
    if (!sourcePathEdit_->text().isEmpty()) startFolder = QFileInfo(sourcePathEdit_->text()).absolutePath();
    // Qt's own dialog, so that it speaks German with Qt's translations wherever it runs.
    QFileDialog dialog(this, QStringLiteral("Öffnen"), startFolder, QString::fromStdString(qtFileFilter(openDialogFilter)));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOptions(QFileDialog::HideNameFilterDetails | QFileDialog::DontUseNativeDialog);
    common::windows::fitDetailColumns(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString chosen = dialog.selectedFiles().constFirst();
    sourcePathEdit_->setText(QString::fromStdString(cutPath(QDir::toNativeSeparators(chosen))));
}

void MainWindow::startConversion()
{
    SourcePath = cutPath(sourcePathEdit_->text());
    if (SourcePath.empty() || running_) return;

    if (!host_) {
        // The workbook that a run fills is made at start; without it there is nothing to
        // convert into.
        static constexpr struct {
            SourceKind kind;
            const char* message;
        } noHost[] = {
            {SourceKind::Gaeb2000, "GAEB 2000: Beim Start konnte keine Arbeitsmappe angelegt werden.\r"
                                   "Das Programm wird beendet."},
            {SourceKind::GaebXml, "GAEB-XML: Beim Start konnte keine Arbeitsmappe angelegt werden.\r"
                                  "Das Programm wird beendet."},
        };
        const SourceKind named = kindByFirstLine(SourcePath);
        const char* text = "GAEB 90: Beim Start konnte keine Arbeitsmappe angelegt werden.\r"
                           "Das Programm wird beendet.";
        for (const auto& entry : noHost)
            if (entry.kind == named) text = entry.message;
        message(text);
        endProgram();
        return;
    }

    startRunDisplay();
    SourceKind recognised = SourceKind::Unknown;
    RunOutcome outcome;
    try {
        ConversionRun run(*host_, *this, options(), codePages_);
        run.setKindListener([&](SourceKind kind) {
            recognised = kind;
            // An XML run has no record count: the moving bars show that it works.
            if (kind == SourceKind::GaebXml) showMovingBars();
        });
        outcome = run.run(SourcePath);
    } catch (const std::exception& e) {
        // Nothing may leave a window's handler; a failure that no step caught ends the
        // program as the readers' fatal errors do.
        setBusy(false);
        message("Die Konvertierung wurde abgebrochen.\r\r" + common::describeError(e), common::Icon::Error);
        finishRunDisplay();
        running_ = false;
        endProgram();
        return;
    }
    setBusy(false);

    switch (outcome.end) {
    case RunEnd::SourceUnreadable:
    case RunEnd::PhaseRefused:
    case RunEnd::Unrecognised:
    case RunEnd::HoldsNoBill: {
        // Nothing was saved: back to idle, so that another file can be chosen. A file
        // that has gone since it was chosen is told as such.
        std::string why = outcome.end == RunEnd::SourceUnreadable ? whyNoFile(sourcePathEdit_->text()) : "";
        for (const IdleStatus& status : idleStatuses)
            if (why.empty() && status.end == outcome.end) why = status.text;
        stopRunDisplay(why);
        return;
    }
    case RunEnd::Discarded:
        if (recognised != SourceKind::Gaeb2000) break;
        // A GAEB 2000 file whose exchange phase is not read: the host is released and
        // only the quit button stays usable.
        finishRunDisplay();
        progressBar_->hide();
        statusLabel_->hide();
        host_.reset();
        running_ = false;
        quitButton_->setEnabled(true);
        quitButton_->setFocus();
        return;
    case RunEnd::NotSaved:
    case RunEnd::Complete:
    case RunEnd::CompletedWithErrors:
    case RunEnd::StoppedAndKept: break;
    }
    finishRunDisplay();
    if (outcome.end == RunEnd::NotSaved) {
        // The user cancelled the save dialog: the conversion is gone with the program.
        message("Die Arbeitsmappe wurde nicht gespeichert.", common::Icon::Warning);
    }
    running_ = false;
    endProgram();
}

void MainWindow::quitProgram()
{
    // The host lives in this process and ends with it: there is no spreadsheet program
    // outside to ask about closing.
    endProgram();
}

QString MainWindow::helpFilePath()
{
    // The guide where it stands; when it stands nowhere, the first place looked at.
    const std::filesystem::path programFolder = QCoreApplication::applicationDirPath().toStdString();
    const std::optional<std::filesystem::path> guide = findGuide(programFolder);
    return QString::fromStdString(guide ? guide->string() : guideCandidates(programFolder).front().string());
}

void MainWindow::openManual()
{
    QString path = helpFilePath();
    if (!QFileInfo::exists(path)) {
        message(guideMissingMessage(QCoreApplication::applicationDirPath().toStdString()), common::Icon::Information);
        return;
    }
    // The guide is there; what is missing is a program that shows it.
    if (!openDocument(path))
        message("Es wurde kein Programm für PDF-Dateien gefunden, das die Hilfedatei öffnen kann:\r" +
                    QDir::toNativeSeparators(path).toStdString() +
                    "\r\rInstallieren Sie ein Programm zum Anzeigen von PDF-Dateien, oder öffnen Sie die "
                    "Datei mit einem vorhandenen.",
                common::Icon::Information);
}

bool MainWindow::openDocument(const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

void MainWindow::showAbout() { aboutWindow_->exec(); }

void MainWindow::showElapsedTime() { showElapsedTime(nowMs() - runStartMs_); }

void MainWindow::showElapsedTime(std::int64_t elapsedMs)
{
    std::int64_t seconds = elapsedMs / 1000;
    elapsedTimeLabel_->setText(
        QStringLiteral("%1 Min : %2 Sek").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0')));
}

void MainWindow::moveBars()
{
    leftMovingBar_->setValue(leftMovingBar_->value() >= gaugeMaximum ? 0 : leftMovingBar_->value() + 20);
    rightMovingBar_->setValue(rightMovingBar_->value() <= 0 ? gaugeMaximum : rightMovingBar_->value() - 20);
}

ConversionOptions MainWindow::options() const
{
    ConversionOptions o;
    o.exportNotes = exportNotesBox_->isChecked();
    o.logFaultyLines = logFaultyLinesBox_->isChecked();
    o.onlyShortText = onlyShortTextBox_->isChecked();
    o.roundPrices = roundPricesBox_->isChecked();
    o.useCalcColumns = withCalcColumnsButton_->isChecked();
    o.createSubtotals = subtotalsBox_->isChecked();
    return o;
}

void MainWindow::centreStatusLabel()
{
    statusLabel_->adjustSize();
    statusLabel_->move((statusPanel_->width() - statusLabel_->width()) / 2, 6);
}

void MainWindow::setControlsEnabled(bool enabled)
{
    helpAction_->setEnabled(enabled);
    infoAction_->setEnabled(enabled);
    okButton_->setEnabled(enabled);
    openButton_->setEnabled(enabled);
    quitButton_->setEnabled(enabled);
    fileBox_->setEnabled(enabled);
    textOptionsBox_->setEnabled(enabled);
    spreadsheetOptionsBox_->setEnabled(enabled);
}

void MainWindow::startRunDisplay()
{
    running_ = true;
    finishPending_ = false;
    setControlsEnabled(false);
    statusLabel_->setText(QString::fromUtf8(runningText));
    centreStatusLabel();
    statusLabel_->show();
    progressBar_->setRange(0, 0);
    progressBar_->show();
    leftMovingBar_->setValue(0);
    rightMovingBar_->setValue(gaugeMaximum);
    leftMovingBar_->hide();
    runStartMs_ = nowMs();
    showElapsedTime(0);
    clockTimer_->start();
}

void MainWindow::showMovingBars()
{
    progressBar_->hide();
    leftMovingBar_->show();
    movingBarsTimer_->start();
}

void MainWindow::finishRunDisplay()
{
    finishPending_ = false;
    if (!clockTimer_->isActive() && !movingBarsTimer_->isActive()) return;
    clockTimer_->stop();
    showElapsedTime();
    if (movingBarsTimer_->isActive()) {
        movingBarsTimer_->stop();
        leftMovingBar_->setValue(gaugeMaximum);
        rightMovingBar_->setValue(0);
    }
    progressBar_->hide();
    // The converter comes in front of the spreadsheet for its closing message.
    common::windows::bringToFront(*this);
}

void MainWindow::stopRunDisplay(const std::string& why)
{
    clockTimer_->stop();
    movingBarsTimer_->stop();
    running_ = false;
    setControlsEnabled(true);
    checkFileField();
    if (!why.empty()) showIdleStatus(why);
    leftMovingBar_->hide();
    leftMovingBar_->setValue(0);
    rightMovingBar_->setValue(gaugeMaximum);
    showIdleProgress();
    progressBar_->show();
}

void MainWindow::showIdleStatus(const std::string& text)
{
    if (text.empty()) {
        statusLabel_->hide();
        return;
    }
    statusLabel_->setText(QString::fromStdString(text));
    centreStatusLabel();
    statusLabel_->show();
}

MainWindow::PausedDisplay MainWindow::pauseRunDisplay(common::Buttons buttons)
{
    PausedDisplay paused{statusLabel_->text(), !statusLabel_->isHidden(), progressBar_->minimum(),
                         progressBar_->maximum(), progressBar_->value(), movingBarsTimer_->isActive()};
    statusLabel_->setText(
        QString::fromUtf8(buttons == common::Buttons::YesNo ? waitingForAnswerText : waitingForConfirmationText));
    centreStatusLabel();
    statusLabel_->show();
    // A bar standing full or running as a marquee would say that the work goes on.
    if (paused.maximum == 0) progressBar_->setRange(0, 1);
    if (progressBar_->value() < progressBar_->minimum()) progressBar_->setValue(progressBar_->minimum());
    progressBar_->setFormat(QString::fromUtf8(pausedBarText));
    progressBar_->setTextVisible(true);
    movingBarsTimer_->stop();
    return paused;
}

void MainWindow::resumeRunDisplay(const PausedDisplay& paused)
{
    statusLabel_->setText(paused.status);
    centreStatusLabel();
    statusLabel_->setVisible(paused.statusShown);
    progressBar_->setTextVisible(false);
    progressBar_->resetFormat();
    progressBar_->setRange(paused.minimum, paused.maximum);
    progressBar_->setValue(paused.value);
    if (paused.barsMoving) movingBarsTimer_->start();
}

void MainWindow::showIdleProgress()
{
    // Empty while idle; a run shows a marquee until it knows its maximum.
    progressBar_->setRange(0, 1);
    progressBar_->setValue(0);
}

void MainWindow::endProgram()
{
    programEnded_ = true;
    host_.reset();
    emit endRequested();
}

common::Answer MainWindow::message(const std::string& text, common::Icon icon, common::Buttons buttons)
{
    // The closing message, or a failure after the finishing, comes when the run is over.
    if (finishPending_) finishRunDisplay();
    const bool runPauses = running_ && clockTimer_->isActive();
    std::optional<PausedDisplay> paused;
    if (runPauses) paused = pauseRunDisplay(buttons);
    const bool clockWaits = buttons == common::Buttons::YesNo && clockTimer_->isActive();
    if (clockWaits) clockTimer_->stop();
    common::Answer answer = showMessage(text, icon, buttons);
    if (clockWaits) {
        runStartMs_ = nowMs();
        showElapsedTime(0);
        clockTimer_->start();
    }
    if (paused) resumeRunDisplay(*paused);
    return answer;
}

common::Answer MainWindow::showMessage(const std::string& text, common::Icon icon, common::Buttons buttons)
{
    return common::windows::showMessageBox(this, text, icon, buttons);
}

void MainWindow::pumpMessages()
{
    lastPumpMs_ = nowMs();
    QCoreApplication::processEvents();
}

void MainWindow::pumpMessagesNowAndThen()
{
    if (nowMs() - lastPumpMs_ >= pumpIntervalMs) pumpMessages();
}

void MainWindow::runLongStep(const std::function<void()>& work)
{
    // Within a run the controls are locked already; outside one, for the step's length.
    const bool lockControls = !running_;
    if (lockControls) setControlsEnabled(false);
    inLongStep_ = true;

    std::exception_ptr failure;
    QEventLoop loop;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // Queued: the loop belongs to this thread; a quit posted before exec() starts is
        // still seen by it.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    // The loop may also have ended because the application quits; the worker still uses
    // the run's state, so it is always waited for.
    worker.join();

    inLongStep_ = false;
    if (lockControls) {
        setControlsEnabled(true);
        checkFileField();
    }
    lastPumpMs_ = nowMs();
    if (failure) std::rethrow_exception(failure);
}

std::optional<std::string> MainWindow::chooseOtherWorkbookPath(const std::string& failedTarget)
{
    // The failed folder is of no use; the user's home folder is one they can write to.
    const QString name = QFileInfo(QString::fromStdString(failedTarget)).fileName();
    const QString chosen = showSaveDialog(QDir::home().filePath(name));
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.toStdString();
}

QString MainWindow::showSaveDialog(const QString& suggested)
{
    QFileDialog dialog(this, QStringLiteral("Arbeitsmappe speichern unter"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Qt's own dialog, in German. No overwrite question: an existing file is never
    // overwritten, the next free name "NAME (2).xlsx" is taken instead.
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilter(QStringLiteral("Arbeitsmappe (*.xlsx)"));
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    const QFileInfo start(suggested);
    dialog.setDirectory(start.absolutePath());
    dialog.selectFile(start.fileName());
    common::windows::fitDetailColumns(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

bool MainWindow::showWorkbook(const std::string& path)
{
    if (finishPending_) finishRunDisplay();
    return openDocument(QString::fromStdString(path));
}

void MainWindow::beep() { QApplication::beep(); }

void MainWindow::setBusy(bool busy) { busyCursor_.set(busy); }

void MainWindow::setStatus(const std::string& status)
{
    if (status.empty()) {
        statusLabel_->hide();
        return;
    }
    statusLabel_->setText(QString::fromStdString(status));
    centreStatusLabel();
    statusLabel_->show();
    if (status == finishedText) finishPending_ = true;
    // A new step shows at once, also when the step before it never pumped.
    pumpMessages();
}

void MainWindow::setProgressMaximum(std::int64_t maximum)
{
    progressBar_->setRange(0, static_cast<int>(std::clamp<std::int64_t>(maximum, 0, INT32_MAX)));
    progressBar_->setValue(0);
}

void MainWindow::setProgress(std::int64_t position)
{
    progressBar_->setValue(static_cast<int>(std::clamp<std::int64_t>(position, 0, progressBar_->maximum())));
    pumpMessagesNowAndThen();
}

void MainWindow::stepProgress()
{
    if (progressBar_->value() < progressBar_->maximum()) progressBar_->setValue(progressBar_->value() + 1);
    pumpMessagesNowAndThen();
}

void MainWindow::showCheckWindow(bool shown)
{
    if (shown)
        checkWindow_->showNow();
    else
        checkWindow_->hide();
}

}  // namespace converter::windows
