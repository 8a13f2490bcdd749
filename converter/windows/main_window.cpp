#include "converter/windows/main_window.hpp"

#include "common/errors.hpp"
#include "converter/conversion_run.hpp"
#include "converter/source_check.hpp"
#include "converter/windows/about_window.hpp"
#include "converter/windows/check_window.hpp"
#include "converter/windows/message_box.hpp"
#include "converter/windows/moving_bar.hpp"
#include "converter/windows/open_dialog_filter.hpp"
#include "converter/windows/window_placement.hpp"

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
#include <fstream>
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

// How often the run's progress lets the window repaint: the moving bars step every
// 200 ms, so a quarter of that keeps them smooth.
constexpr std::int64_t pumpIntervalMs = 50;

std::int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string cutPath(const QString& text)
{
    return std::string(common::utf8Prefix(text.toStdString(), maxPathLength));
}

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
QString hintText(const std::string& hint)
{
    return messageBoxText(hint);
}

void setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

}  // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                              Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Lumvaro"));
    QFont font(QStringLiteral("MS Sans Serif"), 8);
    font.setStyleHint(QFont::SansSerif);
    setFont(font);

    buildMenu();
    buildControls();
    setFixedSize(clientWidth, clientHeight + menuBar()->sizeHint().height());

    FormInfo = new AboutWindow(QStringLiteral(LUMVARO_WEB_ADDRESS), this);
    FormCheck = new CheckWindow(this);

    FormCreate();
}

MainWindow::~MainWindow()
{
    if (busy_) QApplication::restoreOverrideCursor();
}

void MainWindow::buildMenu()
{
    helpAction_ = menuBar()->addAction(QStringLiteral("Hilfe"));
    helpAction_->setObjectName(QStringLiteral("Hilfe"));
    helpAction_->setToolTip(QStringLiteral("PDF-Hilfe"));
    helpAction_->setStatusTip(QStringLiteral("PDF-Hilfe"));
    connect(helpAction_, &QAction::triggered, this, [this] { PDFHilfe(); });

    infoAction_ = menuBar()->addAction(QStringLiteral("?"));
    infoAction_->setObjectName(QStringLiteral("Info"));
    infoAction_->setToolTip(QStringLiteral("Programminfo"));
    infoAction_->setStatusTip(QStringLiteral("Programminfo"));
    connect(infoAction_, &QAction::triggered, this, [this] { InfoFenster(); });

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
    DateiBox = new QGroupBox(client);
    named(DateiBox, "DateiBox")->setGeometry(8, 4, 378, 92);
    Label1 = new QLabel(QStringLiteral("GAEB-Datei:"), DateiBox);
    named(Label1, "Label1")->setGeometry(12, 10, 200, 18);
    Edit1 = new QLineEdit(DateiBox);
    named(Edit1, "Edit1")->setGeometry(12, 30, 354, 24);
    connect(Edit1, &QLineEdit::textChanged, this, [this] { FileCheck(); });
    StaticText1 = new QLabel(QStringLiteral("0 Min : 00 Sek"), DateiBox);
    named(StaticText1, "StaticText1")->setGeometry(119, 62, 140, 22);
    StaticText1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    StaticText1->setAlignment(Qt::AlignCenter);
    setTextColour(StaticText1, purple);

    // Text options.
    Textoptionen = new QGroupBox(QStringLiteral("Textoptionen"), client);
    named(Textoptionen, "Textoptionen")->setGeometry(8, 102, 378, 92);
    OnlyShortText = new QCheckBox(QStringLiteral("nur Kurztexte exportieren"), Textoptionen);
    named(OnlyShortText, "OnlyShortText")->setGeometry(14, 20, 356, 20);
    CheckBox1 = new QCheckBox(QStringLiteral("den Hinweistext exportieren"), Textoptionen);
    named(CheckBox1, "CheckBox1")->setGeometry(14, 42, 356, 20);
    setHint(CheckBox1, "erstellt eine zusätzliche Tabelle mit dem gesamten Hinweistext");
    CheckBox2 = new QCheckBox(QStringLiteral("fehlerhafte Zeilen protokollieren und filtern"),
                              Textoptionen);
    named(CheckBox2, "CheckBox2")->setGeometry(14, 64, 356, 20);
    CheckBox2->setChecked(true);

    // Spreadsheet options.
    ExcelFunktionen = new QGroupBox(QStringLiteral("Excel-Optionen"), client);
    named(ExcelFunktionen, "ExcelFunktionen")->setGeometry(8, 200, 378, 130);
    CheckBox3 = new QCheckBox(QStringLiteral("berechnete Preise auf 2 Nachkommastellen runden"),
                              ExcelFunktionen);
    named(CheckBox3, "CheckBox3")->setGeometry(14, 20, 356, 20);
    CheckBox3->setChecked(true);
    setHint(CheckBox3, "die Excel-Funktion \"RUNDEN\" für die berechneten Preise verwenden");
    CheckBox4 = new QCheckBox(QStringLiteral("Tabellenblatt mit Zwischensummen erstellen"),
                              ExcelFunktionen);
    named(CheckBox4, "CheckBox4")->setGeometry(14, 42, 356, 20);
    setHint(CheckBox4, "erstellt eine Tabelle mit den  Bereichsummen");
    TemplateFrame = new QGroupBox(ExcelFunktionen);
    named(TemplateFrame, "TemplateFrame")->setGeometry(10, 66, 358, 56);
    ExcelVorlage1 = new QRadioButton(QStringLiteral("Vorlage mit Kalkulationsspalten verwenden"),
                                     TemplateFrame);
    named(ExcelVorlage1, "ExcelVorlage1")->setGeometry(8, 6, 344, 20);
    ExcelVorlage1->setChecked(true);
    setHint(ExcelVorlage1, "die Spalten \"Basispreis\" und \"Faktor\" für die Berechnung des "
                           "Einzepreises benutzen");
    ExcelVorlage2 = new QRadioButton(QStringLiteral("Vorlage ohne Kalkulationsspalten erwünscht"),
                                     TemplateFrame);
    named(ExcelVorlage2, "ExcelVorlage2")->setGeometry(8, 30, 344, 20);
    setHint(ExcelVorlage2, "keine Kalkulationsspalten erstellen");

    // The buttons.
    Button1 = new QPushButton(QStringLiteral("&OK"), client);
    named(Button1, "Button1")->setGeometry(8, 338, 96, 27);
    Button1->setEnabled(false);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    Button2 = new QPushButton(QStringLiteral("Ö&ffnen.."), client);
    named(Button2, "Button2")->setGeometry(149, 338, 96, 27);
    setHint(Button2, "die zu konvertierende Datei wählen");
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    Button3 = new QPushButton(QStringLiteral("B&eenden"), client);
    named(Button3, "Button3")->setGeometry(290, 338, 96, 27);
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    setTabOrder(Button2, Button1);
    setTabOrder(Button1, Button3);

    // The bottom panel: status, moving bars, progress.
    Panel1 = new QFrame(client);
    named(Panel1, "Panel1")->setGeometry(0, 374, clientWidth, clientHeight - 374);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Label4 = new QLabel(QString::fromUtf8(runningText), Panel1);
    named(Label4, "Label4");
    setTextColour(Label4, purple);
    Label4->adjustSize();
    centreStatusLabel();
    Label4->hide();

    QColor windowColour = palette().color(QPalette::Window);
    const int barsLeft = (clientWidth - 2 * gaugeMaximum) / 2;
    Gauge1 = new MovingBar(gaugeMaximum, purple, windowColour, Panel1);
    named(Gauge1, "Gauge1")->setGeometry(barsLeft, 28, gaugeMaximum, 8);
    Gauge1->hide();
    Gauge2 = new MovingBar(gaugeMaximum, windowColour, purple, Panel1);
    named(Gauge2, "Gauge2")->setGeometry(barsLeft + gaugeMaximum, 28, gaugeMaximum, 8);
    Gauge2->setValue(gaugeMaximum);

    ProgressBar1 = new QProgressBar(Panel1);
    named(ProgressBar1, "ProgressBar1")->setGeometry(3, Panel1->height() - 19, clientWidth - 6, 16);
    ProgressBar1->setTextVisible(false);
    showIdleProgress();
    QPalette bar = ProgressBar1->palette();
    bar.setColor(QPalette::Highlight, purple);
    ProgressBar1->setPalette(bar);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { Dauer(); });
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(200);
    connect(Timer2, &QTimer::timeout, this, [this] { Kropki(); });
}

void MainWindow::setHint(QWidget* control, const std::string& hint)
{
    control->setToolTip(hintText(hint));
    control->setToolTipDuration(hintDurationMs);
}

void MainWindow::FormCreate()
{
    setHint(CheckBox2, "wenn aktiv, dann wird eine zusätzliche Tabelle erstellt,\r"
                       "in der die defekten Zeilen aufgelistet werden");
    try {
        // The host holds the locale every run reads and writes in.
        ExcelApp = host::Axl_1(common::LocaleSettings::fromEnvironment());
        ExcelApp->windowState = host::xl::Minimized;
        ExcelApp->sheetsInNewWorkbook = 1;
        ExcelApp->addWorkbook();
        int n = ExcelApp->workbookCount();
        if (n > 1) ExcelApp->activateWorkbook(n);
        pumpMessages();
        ExcelApp->visible = true;
    } catch (const std::exception& e) {
        message(common::guardedMessage("GAEB90-Modul, Starten von Excel\n\n", e));
    }
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (placed_) return;
    placed_ = true;
    centreOnScreen(*this);
    Button2->setFocus();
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

void MainWindow::Kommando(const QStringList& arguments)
{
    if (arguments.size() > 1 && !arguments[1].isEmpty()) Edit1->setText(arguments[1]);
}

void MainWindow::FileCheck()
{
    QString text = Edit1->text();
    QFileInfo file(text);
    Button1->setEnabled(!text.isEmpty() && file.exists() && !file.isDir() && ExcelApp != nullptr);
}

void MainWindow::Button2Click()
{
    SourcePath.clear();
    // The dialog starts in the folder of the file already named, if any.
    QString startFolder;
    if (!Edit1->text().isEmpty()) startFolder = QFileInfo(Edit1->text()).absolutePath();
    // Qt's own dialog, so that it speaks German with Qt's translations wherever it runs.
    QString chosen = QFileDialog::getOpenFileName(
        this, QStringLiteral("Öffnen"), startFolder, QString::fromStdString(qtFileFilter(openDialogFilter)),
        nullptr, QFileDialog::HideNameFilterDetails | QFileDialog::DontUseNativeDialog);
    if (chosen.isEmpty()) return;
    Edit1->setText(QString::fromStdString(cutPath(QDir::toNativeSeparators(chosen))));
}

void MainWindow::Button1Click()
{
    SourcePath = cutPath(Edit1->text());
    if (SourcePath.empty() || running_) return;

    if (!ExcelApp) {
        static constexpr struct {
            SourceKind kind;
            const char* message;
        } noHost[] = {
            {SourceKind::Gaeb2000, "GAEB200, keine Verbindung mit Excel."},
            {SourceKind::GaebXml, "GAEB-XML, keine Verbindung mit Excel."},
        };
        const SourceKind named = kindByFirstLine(SourcePath);
        const char* text = "GAEB90, keine Verbindung mit Excel";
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
        ConversionRun run(*ExcelApp, *this, options(), codePages_);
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
        message("Die Konvertierung wurde abgebrochen.\r\r" + common::describeError(e),
                common::Icon::Error);
        finishRunDisplay();
        running_ = false;
        endProgram();
        return;
    }
    setBusy(false);

    switch (outcome.end) {
    case RunEnd::CopyFailed:
        // Without its private copy a GAEB 90 file cannot be read at all.
        endProgram();
        return;
    case RunEnd::SourceUnreadable:
    case RunEnd::PhaseRefused:
    case RunEnd::Unrecognised:
        // Stopped before any reader started: back to idle.
        stopRunDisplay();
        return;
    case RunEnd::Discarded:
        if (recognised != SourceKind::Gaeb2000) break;
        // A GAEB 2000 file whose exchange phase is not read: the host is released and
        // only the quit button stays usable.
        finishRunDisplay();
        ProgressBar1->hide();
        Label4->hide();
        ExcelApp.reset();
        running_ = false;
        Button3->setEnabled(true);
        Button3->setFocus();
        return;
    case RunEnd::NotSaved:
    case RunEnd::Complete:
    case RunEnd::CompletedWithErrors:
    case RunEnd::StoppedAndKept:
    case RunEnd::HoldsNoBill:
        break;
    }
    finishRunDisplay();
    if (outcome.end == RunEnd::NotSaved) {
        // The user cancelled the save dialog: the conversion is gone with the program.
        message("Die Arbeitsmappe wurde nicht gespeichert.", common::Icon::Warning);
    }
    running_ = false;
    endProgram();
}

void MainWindow::Button3Click()
{
    if (host::IsHostRunning() && Edit1->text().isEmpty()) {
        common::Answer answer =
            message("Excel schliessen?", common::Icon::Question, common::Buttons::YesNo);
        try {
            if (answer == common::Answer::Yes && ExcelApp) {
                ExcelApp->displayAlerts = false;
                ExcelApp->quit();
            }
        } catch (const std::exception& e) {
            message(common::guardedMessage("Fehler beim Schliessen von Excel\n\n", e));
        }
    }
    endProgram();
}

QString MainWindow::helpFilePath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("lumvadoc.pdf"));
}

void MainWindow::PDFHilfe()
{
    QString path = helpFilePath();
    if (!QFileInfo::exists(path)) {
        message("Die Hilfedatei " + QDir::toNativeSeparators(path).toStdString() +
                    " wurde nicht gefunden.",
                common::Icon::Information);
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        message("Die Hilfedatei " + QDir::toNativeSeparators(path).toStdString() +
                    " kann nicht geöffnet werden.",
                common::Icon::Information);
}

void MainWindow::InfoFenster()
{
    FormInfo->exec();
}

void MainWindow::Dauer()
{
    Dauer(nowMs() - RunStart);
}

void MainWindow::Dauer(std::int64_t elapsedMs)
{
    std::int64_t seconds = elapsedMs / 1000;
    StaticText1->setText(QStringLiteral("%1 Min : %2 Sek")
                             .arg(seconds / 60)
                             .arg(seconds % 60, 2, 10, QLatin1Char('0')));
}

void MainWindow::Kropki()
{
    Gauge1->setValue(Gauge1->value() >= gaugeMaximum ? 0 : Gauge1->value() + 20);
    Gauge2->setValue(Gauge2->value() <= 0 ? gaugeMaximum : Gauge2->value() - 20);
}

ConversionOptions MainWindow::options() const
{
    ConversionOptions o;
    o.exportNotes = CheckBox1->isChecked();
    o.logFaultyLines = CheckBox2->isChecked();
    o.onlyShortText = OnlyShortText->isChecked();
    o.roundPrices = CheckBox3->isChecked();
    o.useCalcColumns = ExcelVorlage1->isChecked();
    o.createSubtotals = CheckBox4->isChecked();
    return o;
}

void MainWindow::centreStatusLabel()
{
    Label4->adjustSize();
    Label4->move((Panel1->width() - Label4->width()) / 2, 6);
}

void MainWindow::setControlsEnabled(bool enabled)
{
    helpAction_->setEnabled(enabled);
    infoAction_->setEnabled(enabled);
    Button1->setEnabled(enabled);
    Button2->setEnabled(enabled);
    Button3->setEnabled(enabled);
    DateiBox->setEnabled(enabled);
    Textoptionen->setEnabled(enabled);
    ExcelFunktionen->setEnabled(enabled);
}

void MainWindow::startRunDisplay()
{
    running_ = true;
    finishPending_ = false;
    setControlsEnabled(false);
    Label4->setText(QString::fromUtf8(runningText));
    centreStatusLabel();
    Label4->show();
    ProgressBar1->setRange(0, 0);
    ProgressBar1->show();
    Gauge1->setValue(0);
    Gauge2->setValue(gaugeMaximum);
    Gauge1->hide();
    RunStart = nowMs();
    Dauer(0);
    Timer1->start();
}

void MainWindow::showMovingBars()
{
    ProgressBar1->hide();
    Gauge1->show();
    Timer2->start();
}

void MainWindow::finishRunDisplay()
{
    finishPending_ = false;
    if (!Timer1->isActive() && !Timer2->isActive()) return;
    Timer1->stop();
    Dauer();
    if (Timer2->isActive()) {
        Timer2->stop();
        Gauge1->setValue(gaugeMaximum);
        Gauge2->setValue(0);
    }
    ProgressBar1->hide();
    // The converter comes in front of the spreadsheet for its closing message.
    bringToFront(*this);
}

void MainWindow::stopRunDisplay()
{
    Timer1->stop();
    Timer2->stop();
    running_ = false;
    setControlsEnabled(true);
    FileCheck();
    Label4->hide();
    Gauge1->hide();
    Gauge1->setValue(0);
    Gauge2->setValue(gaugeMaximum);
    showIdleProgress();
    ProgressBar1->show();
}

void MainWindow::showIdleProgress()
{
    // Empty while idle; a run shows a marquee until it knows its maximum.
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
}

void MainWindow::endProgram()
{
    programEnded_ = true;
    ExcelApp.reset();
    emit endRequested();
}

common::Answer MainWindow::message(const std::string& text, common::Icon icon,
                                   common::Buttons buttons)
{
    // The closing message, or a failure after the finishing, comes when the run is over.
    if (finishPending_) finishRunDisplay();
    const bool clockWaits = buttons == common::Buttons::YesNo && Timer1->isActive();
    if (clockWaits) Timer1->stop();
    common::Answer answer = showMessage(text, icon, buttons);
    if (clockWaits) {
        RunStart = nowMs();
        Dauer(0);
        Timer1->start();
    }
    return answer;
}

common::Answer MainWindow::showMessage(const std::string& text, common::Icon icon,
                                       common::Buttons buttons)
{
    return showMessageBox(this, text, icon, buttons);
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
        FileCheck();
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
    dialog.setNameFilter(QStringLiteral("Excel-Arbeitsmappe (*.xlsx)"));
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    const QFileInfo start(suggested);
    dialog.setDirectory(start.absolutePath());
    dialog.selectFile(start.fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

void MainWindow::showWorkbook(const std::string& path)
{
    if (finishPending_) finishRunDisplay();
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

void MainWindow::beep()
{
    QApplication::beep();
}

void MainWindow::setBusy(bool busy)
{
    if (busy == busy_) return;
    busy_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void MainWindow::setStatus(const std::string& status)
{
    if (status.empty()) {
        Label4->hide();
        return;
    }
    Label4->setText(QString::fromStdString(status));
    centreStatusLabel();
    Label4->show();
    if (status == finishedText) finishPending_ = true;
    // A new step shows at once, also when the step before it never pumped.
    pumpMessages();
}

void MainWindow::setProgressMaximum(std::int64_t maximum)
{
    ProgressBar1->setRange(0, static_cast<int>(std::clamp<std::int64_t>(maximum, 0, INT32_MAX)));
    ProgressBar1->setValue(0);
}

void MainWindow::setProgress(std::int64_t position)
{
    ProgressBar1->setValue(
        static_cast<int>(std::clamp<std::int64_t>(position, 0, ProgressBar1->maximum())));
    pumpMessagesNowAndThen();
}

void MainWindow::stepProgress()
{
    if (ProgressBar1->value() < ProgressBar1->maximum())
        ProgressBar1->setValue(ProgressBar1->value() + 1);
    pumpMessagesNowAndThen();
}

void MainWindow::showCheckWindow(bool shown)
{
    if (shown)
        FormCheck->showNow();
    else
        FormCheck->hide();
}

}  // namespace converter::windows
