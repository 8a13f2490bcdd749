/*
 * Builds the main window: a file field, two option boxes, the OK, open and quit buttons, a status
 * panel with two moving bars and a progress bar, and a menu bar with help and info entries. The
 * status widgets and the check window are handed to a run display made by the given maker, and the
 * run is built on that display; OK passes the cut path and the options read from the boxes to the
 * run. Each edit of the file field decides whether OK may be pressed, and closing is refused
 * during a run or a long step.
 */
#include "converter/windows/main_window.hpp"

#include "common/codepage.hpp"
#include "common/windows/file_dialogs.hpp"
#include "common/windows/message_box.hpp"
#include "common/windows/window_placement.hpp"
#include "converter/guide_location.hpp"
#include "converter/windows/about_window.hpp"
#include "converter/windows/check_window.hpp"
#include "converter/windows/moving_bar.hpp"
#include "converter/windows/open_dialog_filter.hpp"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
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
#include <QToolTip>
#include <QUrl>

#include <filesystem>
#include <optional>

#ifndef LUMVARO_WEB_ADDRESS
// Used when the build defines no address; the about window's link is made from it.
#define LUMVARO_WEB_ADDRESS "https://www.lumvaro.de"
#endif

namespace converter::windows {

namespace {

// A path is used with at most 250 characters.
constexpr std::size_t maxPathLength = 250;

// Text colour of the elapsed-time and status labels, and the colour of the bars and the progress
// bar.
const QColor purple(128, 0, 128);

// The text is taken as UTF-8 and then cut to maxPathLength by common::utf8Prefix; both the chosen
// file and the started run go through it.
std::string cutPath(const QString& text) { return std::string(common::utf8Prefix(text.toStdString(), maxPathLength)); }

// What a hint says on screen: "\r" is a line break there as in a message box.
QString hintText(const std::string& hint) { return common::windows::onScreen(hint); }

// The colour goes into a copy of the palette, which is then set back on the widget.
void setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

}  // namespace

// Delegates with a maker that builds the ordinary run display; the other constructor accepts any
// maker.
MainWindow::MainWindow(QWidget* parent)
    : MainWindow([](const RunDisplay::Widgets& widgets,
                    DisplayWindow& window) { return std::make_unique<RunDisplay>(widgets, window); },
                 parent)
{
}

MainWindow::MainWindow(const RunDisplayMaker& makeRunDisplay, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                              Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Lumvaro"));
    // Set on the window, so every control built below inherits this 8-point sans-serif font.
    QFont font(QStringLiteral("MS Sans Serif"), 8);
    font.setStyleHint(QFont::SansSerif);
    setFont(font);

    buildMenu();
    buildControls();
    // Fixed only after menu and controls exist: the menu bar's height is added so that the client
    // area keeps clientWidth by clientHeight.
    setFixedSize(clientWidth, clientHeight + menuBar()->sizeHint().height());

    aboutWindow_ = new AboutWindow(QStringLiteral(LUMVARO_WEB_ADDRESS), this);
    checkWindow_ = new CheckWindow(this);

    // Made only now, since it needs every widget it is handed; display_ then serves as both
    // arguments of the run.
    display_ = makeRunDisplay({this, elapsedTimeLabel_, statusPanel_, statusLabel_, leftMovingBar_, rightMovingBar_,
                               progressBar_, checkWindow_},
                              *this);
    run_ = std::make_unique<WindowRun>(*display_, *display_);
    // Last, since it calls into the run, which must exist by now.
    setUpForm();
}

MainWindow::~MainWindow() = default;

void MainWindow::buildMenu()
{
    // Both actions sit directly on the menu bar, with no drop-down menu below them.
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

    // Names a widget and hands it back, so its geometry can be set in the same statement.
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
    // Every edit, typed or set by code, runs the field check again.
    connect(sourcePathEdit_, &QLineEdit::textChanged, this, [this] { checkFileField(); });
    elapsedTimeLabel_ = new QLabel(QStringLiteral("0 Min : 00 Sek"), fileBox_);
    // x 119 plus half of 140 is 189, half the box's width of 378, so the label is centred in the
    // box.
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
    // On by default, as are price rounding and the template with calculation columns.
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
    // Stays off until checkFileField finds a usable file and a host.
    okButton_->setEnabled(false);
    connect(okButton_, &QPushButton::clicked, this, [this] { startConversion(); });
    openButton_ = new QPushButton(QStringLiteral("Ö&ffnen.."), client);
    named(openButton_, "Button2")->setGeometry(149, 338, 96, 27);
    setHint(openButton_, "die zu konvertierende Datei wählen");
    connect(openButton_, &QPushButton::clicked, this, [this] { chooseSource(); });
    quitButton_ = new QPushButton(QStringLiteral("B&eenden"), client);
    named(quitButton_, "Button3")->setGeometry(290, 338, 96, 27);
    connect(quitButton_, &QPushButton::clicked, this, [this] { quitProgram(); });
    // Tabbing goes open, OK, quit, although OK stands to the left of open.
    setTabOrder(openButton_, okButton_);
    setTabOrder(okButton_, quitButton_);

    // The bottom panel: status, moving bars, progress.
    statusPanel_ = new QFrame(client);
    // Reaches from y 374 to the bottom of the client area.
    named(statusPanel_, "Panel1")->setGeometry(0, 374, clientWidth, clientHeight - 374);
    statusPanel_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // The run display puts the status line, the bars and the progress bar at rest.
    statusLabel_ = new QLabel(statusPanel_);
    named(statusLabel_, "Label4");
    setTextColour(statusLabel_, purple);

    constexpr int gaugeMaximum = RunDisplay::gaugeMaximum;
    QColor windowColour = palette().color(QPalette::Window);
    // The two bars stand side by side, each gaugeMaximum wide, and are centred together: their
    // left edge is (clientWidth − 2 × gaugeMaximum) / 2.
    const int barsLeft = (clientWidth - 2 * gaugeMaximum) / 2;
    leftMovingBar_ = new MovingBar(gaugeMaximum, purple, windowColour, statusPanel_);
    named(leftMovingBar_, "Gauge1")->setGeometry(barsLeft, 28, gaugeMaximum, 8);
    // Its two colours are the left bar's, swapped.
    rightMovingBar_ = new MovingBar(gaugeMaximum, windowColour, purple, statusPanel_);
    named(rightMovingBar_, "Gauge2")->setGeometry(barsLeft + gaugeMaximum, 28, gaugeMaximum, 8);

    progressBar_ = new QProgressBar(statusPanel_);
    // Inset 3 pixels at each side and 3 above the panel's bottom edge: 19 up and 16 tall.
    named(progressBar_, "ProgressBar1")->setGeometry(3, statusPanel_->height() - 19, clientWidth - 6, 16);
    progressBar_->setTextVisible(false);
    QPalette bar = progressBar_->palette();
    bar.setColor(QPalette::Highlight, purple);
    progressBar_->setPalette(bar);
}

void MainWindow::setHint(QWidget* control, const std::string& hint)
{
    // A "\r" in the hint becomes a line break on screen, and every hint stays visible for
    // hintDurationMs.
    control->setToolTip(hintText(hint));
    control->setToolTipDuration(hintDurationMs);
}

void MainWindow::setUpForm()
{
    setHint(logFaultyLinesBox_, "wenn aktiv, dann wird eine zusätzliche Tabelle erstellt,\r"
                                "in der die defekten Zeilen aufgelistet werden");
    run_->setUpHost();
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Placement and the first focus happen on the first show only, so a later show, as after
    // minimising, leaves the window where it was.
    if (placed_) return;
    placed_ = true;
    common::windows::centreOnScreen(*this);
    openButton_->setFocus();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // During a run the controls that could end it are disabled; the frame's close box
    // must not end it either, least of all while a long step's worker still uses the run.
    if (display_->running() || display_->inLongStep()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // For a tooltip event on the menu bar, the action under the pointer shows its own tooltip for
    // hintDurationMs; over no action, or one without a tooltip, any tooltip shown is hidden.
    if (watched == menuBar() && event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        QAction* action = menuBar()->actionAt(help->pos());
        if (action && !action->toolTip().isEmpty())
            QToolTip::showText(help->globalPos(), action->toolTip(), menuBar(), {}, hintDurationMs);
        else
            QToolTip::hideText();
        // Handled here, so the menu bar does not act on the event as well.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::takeCommandLine(const QStringList& arguments)
{
    // Only the first argument after the program's own name is used; setting it runs the field
    // check through textChanged.
    if (arguments.size() > 1 && !arguments[1].isEmpty()) sourcePathEdit_->setText(arguments[1]);
}

void MainWindow::checkFileField()
{
    const QString text = sourcePathEdit_->text();
    // An empty field gives no reason; otherwise whyNoFile says what is wrong, and an empty answer
    // means the file is usable.
    const std::string why = text.isEmpty() ? std::string() : whyNoFile(text);
    // OK needs all three: some text, no reason against it, and a host. Example: a field naming a
    // file that does not exist gets a reason, so OK goes off and, outside a run, the status line
    // shows that reason.
    okButton_->setEnabled(!text.isEmpty() && why.empty() && run_->host() != nullptr);
    // A disabled OK says nothing by itself: the status line says why.
    if (!display_->running()) display_->showStatusLine(why);
}

void MainWindow::chooseSource()
{
    // Cleared first, so a cancelled choice leaves no earlier path behind here.
    sourcePath_.clear();
    // The dialog starts in the folder of the file already named, if any.
    QString startFolder;
    // An empty field gives an empty start folder, which the dialog settles by itself.
    if (!sourcePathEdit_->text().isEmpty()) startFolder = QFileInfo(sourcePathEdit_->text()).absolutePath();
    // Qt's own dialog, so that it speaks German with Qt's translations wherever it runs.
    QFileDialog dialog(this, QStringLiteral("Öffnen"), startFolder, QString::fromStdString(qtFileFilter(openDialogFilter)));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOptions(QFileDialog::HideNameFilterDetails | QFileDialog::DontUseNativeDialog);
    common::windows::fitDetailColumns(dialog);
    // On cancel, the field stays as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString chosen = dialog.selectedFiles().constFirst();
    // Shown with the platform's separators and cut like any path; setText then runs the field
    // check.
    sourcePathEdit_->setText(QString::fromStdString(cutPath(QDir::toNativeSeparators(chosen))));
}

void MainWindow::startConversion()
{
    sourcePath_ = cutPath(sourcePathEdit_->text());
    // A second press during a run, or a path cut to nothing, starts nothing.
    if (sourcePath_.empty() || display_->running()) return;
    // The run gets both the cut path and the field's full text.
    run_->start(sourcePath_, options(), sourcePathEdit_->text());
}

void MainWindow::quitProgram()
{
    // The host lives in this process and ends with it: there is no spreadsheet program
    // outside to ask about closing.
    run_->releaseHost();
    // Comes after the host is released, as endProgram expects.
    endProgram();
}

QString MainWindow::helpFilePath()
{
    // The guide where it stands; when it stands nowhere, the first place looked at.
    const std::filesystem::path programFolder = QCoreApplication::applicationDirPath().toStdString();
    const std::optional<std::filesystem::path> guide = findGuide(programFolder);
    // Without a guide, the first candidate is returned, so the existence check in openManual fails
    // and shows the missing-guide message.
    return QString::fromStdString(guide ? guide->string() : guideCandidates(programFolder).front().string());
}

void MainWindow::openManual()
{
    QString path = helpFilePath();
    // A missing guide and a missing viewer get different messages.
    if (!QFileInfo::exists(path)) {
        showMessage(guideMissingMessage(QCoreApplication::applicationDirPath().toStdString()),
                    common::Icon::Information, common::Buttons::Ok);
        return;
    }
    // The guide is there; what is missing is a program that shows it.
    if (!openDocument(path))
        showMessage("Es wurde kein Programm für PDF-Dateien gefunden, das die Hilfedatei öffnen kann:\r" +
                        QDir::toNativeSeparators(path).toStdString() +
                        "\r\rInstallieren Sie ein Programm zum Anzeigen von PDF-Dateien, oder öffnen Sie die "
                        "Datei mit einem vorhandenen.",
                    common::Icon::Information, common::Buttons::Ok);
}

// False when the desktop could not open the file.
bool MainWindow::openDocument(const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

void MainWindow::showAbout() { aboutWindow_->exec(); }

// Read from the boxes at the moment of the call. useCalcColumns follows the first radio button;
// the two share a frame, so off means the second one is chosen.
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

// Disabling a group box disables every control inside it, so the three boxes cover the file field
// and all options.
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

void MainWindow::setControlsUsable(bool usable)
{
    setControlsEnabled(usable);
    // Enabling turns OK on unconditionally; the field check then turns it off again when the file
    // or the host is not usable.
    if (usable) checkFileField();
}

void MainWindow::leaveOnlyQuit()
{
    // Only quit is turned on; the other controls keep whatever state they had.
    quitButton_->setEnabled(true);
    quitButton_->setFocus();
}

void MainWindow::endProgram()
{
    // The host is released already: by the quit button or by the run.
    programEnded_ = true;
    // The flag is set before the signal, so it already holds when the signal's receivers run.
    emit endRequested();
}

common::Answer MainWindow::showMessage(const std::string& text, common::Icon icon, common::Buttons buttons)
{
    // Shown with this window as parent; the answer is the button pressed.
    return common::windows::showMessageBox(this, text, icon, buttons);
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
    // A name typed without an ending gets .xlsx.
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    const QFileInfo start(suggested);
    // The suggestion is split into folder and file name, so the dialog opens in that folder with
    // that name filled in.
    dialog.setDirectory(start.absolutePath());
    dialog.selectFile(start.fileName());
    common::windows::fitDetailColumns(dialog);
    // An empty string means the dialog was cancelled or returned no file.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

}  // namespace converter::windows
