#include "wizard/windows/wizard_controller.hpp"

#include "common/windows/file_dialogs.hpp"
#include "common/windows/message_box.hpp"
#include "common/windows/window_placement.hpp"
#include "wizard/bid_file.hpp"
#include "wizard/entry_checks.hpp"
#include "wizard/gaebxml/schema_check.hpp"
#include "wizard/tender_source.hpp"
#include "wizard/windows/create_step.hpp"
#include "wizard/windows/findings_window.hpp"
#include "wizard/windows/open_step.hpp"
#include "wizard/windows/positions_preview.hpp"
#include "wizard/windows/project_step.hpp"
#include "wizard/windows/save_step.hpp"
#include "wizard/windows/wizard_window.hpp"

#include "common/errors.hpp"

#include <QApplication>
#include <QCoreApplication>
#include <QSettings>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <array>
#include <filesystem>

namespace wizard::windows {

const char* const kWorkbookFilter = "Arbeitsmappen (*.xlsx *.xlsm *.ods);;Excel-Dateien (*.xl*)";
const char* const kTenderFilter = "GAEB-DA-XML-Ausschreibung (*.x83 *.X83);;Alle Dateien (*)";

namespace {

// The one question before the wizard ends by a window's close box or Escape.
const char* const kEndQuestion = "Möchten Sie Bietvaro beenden?\n\n"
                                 "Eine Angebotsdatei, die noch nicht erstellt ist, wird nicht geschrieben.";

// Why a close request waits while the bid is written.
const char* const kEndWhileWriting = "Die Angebotsdatei wird gerade geschrieben; Bietvaro lässt sich beenden, "
                                     "sobald sie fertig ist.";

// The bidder's entries kept between runs, by their keys in the user's settings.
std::array<std::pair<const char*, std::string*>, 4> bidderSettings(BidData& data)
{
    return {{{"bieter/name", &data.bidderName},
             {"bieter/strasse", &data.bidderStreet},
             {"bieter/plz", &data.bidderPostcode},
             {"bieter/ort", &data.bidderCity}}};
}

// The hourglass while a workbook is read, whichever way the reading ends.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace

BidFileDialogSetup BidFileDialogSetup::forFormat(BidFormat format, const QString& fileName)
{
    const QString ending = QString::fromLatin1(fileEnding(format));
    return {QStringLiteral("Datei speichern"), QStringLiteral("Angebotsabgabedatei (*.%1)").arg(ending), ending,
            fileName};
}

BidFileDialogSetup BidFileDialogSetup::withX84(BidFormat classic, const QString& fileName)
{
    BidFileDialogSetup setup = forFormat(BidFormat::X84, fileName);
    setup.filter += QStringLiteral(";;") + forFormat(classic).filter;
    return setup;
}

WizardController::WizardController()
    : locale_(common::LocaleSettings::fromEnvironment()), step1_(std::make_unique<OpenStep>()),
      step2_(std::make_unique<ProjectStep>()), step3_(std::make_unique<SaveStep>()),
      step4Gaeb90_(std::make_unique<CreateStep>(CreateStepVariant::forFormat(BidFormat::D84), *this)),
      step4Gaeb2000_(std::make_unique<CreateStep>(CreateStepVariant::forFormat(BidFormat::P84), *this)),
      step4Xml_(std::make_unique<CreateStep>(CreateStepVariant::forFormat(BidFormat::X84), *this))
{
    settings_.locale = locale_;
    settings_.schemaFolders = gaebxml::schemaFolders(QCoreApplication::applicationDirPath().toStdString());

    connect(step1_->openButton, &QPushButton::clicked, this, [this] { chooseWorkbook(); });
    connect(step1_->quitButton, &QPushButton::clicked, this, [this] { quitProgram(); });
    connect(step1_->nextButton, &QPushButton::clicked, this, [this] { goToStepTwo(); });

    connect(step2_->rowCheckTimer, &QTimer::timeout, this, [this] { checkRowEntry(); });
    connect(step2_->firstRowSpin, &QSpinBox::valueChanged, this, [this](int row) {
        if (preview_) preview_->markRow(row);
    });
    connect(step2_->backButton, &QPushButton::clicked, this, [this] { backToStepOne(); });
    connect(step2_->nextButton, &QPushButton::clicked, this, [this] { goToStepThree(); });

    connect(step3_->saveAsButton, &QPushButton::clicked, this, [this] { chooseBidFile(); });
    connect(step3_->backButton, &QPushButton::clicked, this, [this] { backToStepTwo(); });
    connect(step3_->nextButton, &QPushButton::clicked, this, [this] { goToStepFour(); });

    for (BidFormat format : {BidFormat::D84, BidFormat::P84, BidFormat::X84}) {
        CreateStep& step = createStep(format);
        connect(step.createButton, &QPushButton::clicked, this, [this, format] { writeBid(format); });
        connect(step.closeButton, &QPushButton::clicked, this, [this] { quitProgram(); });
        step.addPreviewButton(step.createButton, step.closeButton);
    }
    step2_->addPreviewButton(step2_->backButton, step2_->nextButton);
    step3_->addPreviewButton(step3_->backButton, step3_->nextButton);
    for (WizardWindow* step : steps()) {
        connect(step, &WizardWindow::closeRequested, this, [this, step] { askToEnd(*step); });
        if (QPushButton* button = step->previewButton())
            connect(button, &QPushButton::clicked, this, [this] { showPreview(); });
    }

    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { applicationStateChanged(state); });
}

WizardController::~WizardController() = default;

CreateStep& WizardController::createStep(BidFormat format) const
{
    switch (format) {
    case BidFormat::P84: return *step4Gaeb2000_;
    case BidFormat::X84: return *step4Xml_;
    case BidFormat::D84: break;
    }
    return *step4Gaeb90_;
}

std::array<WizardWindow*, 6> WizardController::steps() const
{
    return {step1_.get(), step2_.get(), step3_.get(), step4Gaeb90_.get(), step4Gaeb2000_.get(), step4Xml_.get()};
}

bool WizardController::offersX84() const { return book_ && recordedSource(book_->workbook()).isXmlTender(); }

void WizardController::start()
{
    // A firm bids with the same name and address every time.
    const BidData remembered = rememberedBidder();
    step2_->bidderNameEdit->setText(QString::fromStdString(remembered.bidderName));
    step2_->streetEdit->setText(QString::fromStdString(remembered.bidderStreet));
    step2_->postcodeEdit->setText(QString::fromStdString(remembered.bidderPostcode));
    step2_->cityEdit->setText(QString::fromStdString(remembered.bidderCity));
    moveTo(*step1_);
}

void WizardController::moveTo(WizardWindow& next)
{
    WizardWindow* from = current_;
    if (from && from != &next) next.move(from->pos());
    next.show();
    common::windows::raiseWithoutActivating(next);
    if (from && from != &next) from->hide();
    current_ = &next;
    // A taller step than the one before must not reach past the screen's edge.
    const QRect area = common::windows::availableArea(next);
    if (!area.isEmpty()) next.move(common::windows::keptInside(QRect(next.pos(), wizardFrame()), area).topLeft());
}

QSize WizardController::wizardFrame() const
{
    int tallest = 0;
    for (const WizardWindow* step : steps()) tallest = std::max(tallest, step->height());
    // The steps share their flags, so the frame of the one on screen is every step's.
    const QMargins frame = current_ ? common::windows::frameMargins(*current_) : QMargins();
    return QSize(WizardWindow::clientWidth, tallest).grownBy(frame);
}

void WizardController::arrangeWindows()
{
    if (!current_ || !preview_) return;
    const QRect area = common::windows::availableArea(*current_);
    if (area.isEmpty()) return;
    // Before the preview is on screen its frame is not known; the wizard's is near enough.
    QMargins previewFrame = common::windows::frameMargins(*preview_);
    if (previewFrame.isNull()) previewFrame = common::windows::frameMargins(*current_);
    const common::windows::WindowPair places = common::windows::placePair(
        area, wizardFrame(), preview_->widthForColumns() + previewFrame.left() + previewFrame.right());
    current_->move(places.main.topLeft());
    common::windows::setFrame(*preview_, places.companion, previewFrame);
}

void WizardController::showPreview()
{
    if (!preview_) return;
    if (!preview_->isVisible()) {
        arrangeWindows();
        preview_->show();
    }
    common::windows::bringToFront(*preview_);
}

void WizardController::askToEnd(WizardWindow& step)
{
    // The writer holds the table and the bid file half done; the run ends on its own, and
    // only then may the program.
    if (running_) {
        step.statusBar()->showMessage(QString::fromUtf8(kEndWhileWriting));
        beep();
        return;
    }
    if (message(kEndQuestion, common::Icon::Question, common::Buttons::YesNo) != common::Answer::Yes) return;
    quitProgram();
}

void WizardController::chooseWorkbook()
{
    QString chosen;
    try {
        QString startFolder;
        if (book_) startFolder = QFileInfo(QString::fromStdString(book_->workbookPath())).absolutePath();
        chosen = chooseWorkbookPath(step1_.get(), startFolder);
    } catch (const std::exception& e) {
        message(common::guardedMessage("Problem beim OpenFile-Dialog.\n\n", e));
        return;
    }
    // A cancelled dialog leaves the workbook opened before, if any, as it was.
    if (chosen.isEmpty()) return;
    step1_->workbookPathEdit->setText(QDir::toNativeSeparators(chosen));
    if (!QFileInfo(chosen).isFile()) return;

    try {
        std::unique_ptr<PricedWorkbook> opened;
        {
            BusyCursor busy;
            QCoreApplication::processEvents();
            opened = std::make_unique<PricedWorkbook>(chosen.toStdString(), locale_);
        }
        preview_.reset();
        book_ = std::move(opened);
    } catch (const std::exception& e) {
        message(common::guardedMessage("Die Arbeitsmappe kann nicht geöffnet werden.\n\n", e));
        return;
    }
    step1_->workbookOpened();
    // Step 2's verdict was about the workbook before; this one has not been checked yet.
    step2_->nextButton->setEnabled(false);
    hasLongOz_ = false;
    // A bid into an XML tender names the bidder with the address: step 2 asks for it.
    step2_->showAddress(offersX84());
    openPreview();
}

void WizardController::openPreview()
{
    preview_ = std::make_unique<PositionsPreview>(*book_, ProjectStep::firstRowMaximum);
    connect(preview_.get(), &PositionsPreview::activated, this, [this] { keepAbovePreview(); });
    arrangeWindows();
    preview_->markRow(step2_->firstRowSpin->value());
    preview_->show();
    // Shown, the preview has its real frame where the platform reports one.
    arrangeWindows();
    keepAbovePreview();
}

void WizardController::keepAbovePreview()
{
    if (current_) common::windows::raiseWithoutActivating(*current_);
}

void WizardController::quitProgram()
{
    // The host lives in this process, so no spreadsheet program of the user's is running
    // that could be asked whether to close.
    endProgram();
}

void WizardController::goToStepTwo()
{
    moveTo(*step2_);
    if (preview_) preview_->markRow(step2_->firstRowSpin->value());
    // The row the field stands at is checked on arrival, so that "Weiter" is there when it
    // is right without touching the field.
    step2_->rowCheckTimer->stop();
    checkRowEntry();
}

void WizardController::checkRowEntry()
{
    const int row = step2_->firstRowSpin->value();
    // The cell is read on its own first, so that one that cannot be read is reported as
    // such; it then counts as empty and the row does not pass.
    try {
        if (!book_) throw common::EHostError("Keine Arbeitsmappe geöffnet");
        book_->ozAt(row);
    } catch (const std::exception& e) {
        message(common::guardedMessage("Assist2, GetCell\n\n", e));
        step2_->nextButton->setEnabled(false);
        step2_->setRowVerdict(QStringLiteral("Die Zeile %1 der Mappe kann nicht gelesen werden.").arg(row));
        return;
    }
    bool passed = false;
    try {
        // The workbook's own check, the same as batch mode's: it also takes a longer
        // number further down as reason for a P84.
        const FirstRowCheck check = book_->checkFirstRow(row);
        passed = check.passed;
        if (passed) {
            firstColumn_ = 1;
            hasLongOz_ = check.hasLongOz;
        }
    } catch (const std::exception& e) {
        message(common::guardedMessage("Problem bei Position-Check.\n\n", e));
        passed = false;
    }
    step2_->nextButton->setEnabled(passed);
    step2_->setRowVerdict(passed ? QString()
                                 : QStringLiteral("In Spalte A der Zeile %1 steht keine Ordnungszahl.").arg(row));
}

void WizardController::goToStepThree()
{
    const BidData data = step2_->data();
    const std::string missing = emptyEntriesCheck(data);
    if (!missing.empty()) {
        message(missing);
        return;
    }
    if (const std::string controls = entryCharactersCheck(data); !controls.empty()) {
        message(controls, common::Icon::Error);
        return;
    }
    // Refused, not cut: the bid carries the entries as typed or not at all.
    if (const std::string misfits = entryLimitsCheck(data); !misfits.empty()) {
        message(misfits, common::Icon::Error);
        return;
    }
    if (!step2_->vatRate()) {
        message(vatRateRefusal(step2_->vatEdit->text().toStdString()), common::Icon::Error);
        step2_->vatEdit->setFocus();
        return;
    }
    if (hasLongOz_) message(kP84Notice);
    step3_->showEntries(data, columnOverview(firstColumn_, *this));
    step3_->nameFormat(QString::fromLatin1(offersX84() ? (hasLongOz_ ? "X84- oder P84" : "X84- oder D84")
                                                       : (hasLongOz_ ? "P84" : "D84")));
    moveTo(*step3_);
}

void WizardController::backToStepOne() { moveTo(*step1_); }

void WizardController::chooseBidFile()
{
    const BidFormat classic = classicBidFormat(hasLongOz_);
    const BidFileDialogSetup setup = offersX84() ? BidFileDialogSetup::withX84(classic, lastBidFileName_)
                                                 : BidFileDialogSetup::forFormat(classic, lastBidFileName_);
    const QString chosen = chooseBidPath(step3_.get(), setup);
    if (chosen.isEmpty()) return;
    const BidFormat format = bidFormatFor(chosen.toStdString(), hasLongOz_);
    std::string tender;
    if (format == BidFormat::X84) {
        if (const std::string problems = bidderAddressCheck(step2_->data()); !problems.empty()) {
            message(problems + "\nBitte in Schritt 2 („Zurück“) ergänzen.", common::Icon::Error);
            return;
        }
        tender = askForTender();
        if (tender.empty()) return;
    }
    const std::string path = QDir::toNativeSeparators(chosen).toStdString();
    // The workbook and the tender are only read: neither may become the bid, and neither
    // may be emptied by taking its name here.
    std::string refusal = workbookAsOutputRefusal(book_->workbookPath(), path);
    if (refusal.empty() && !tender.empty()) refusal = tenderAsOutputRefusal(tender, path);
    if (!refusal.empty()) {
        message(refusal, common::Icon::Error);
        return;
    }
    lastBidFileName_ = chosen;
    // The name is taken now; the bid is written beside it and moved onto it only when
    // complete. A file already there keeps its content until then.
    if (const int error = bidName_.take(path)) {
        // The system's reason in words, its number after them.
        message(path + " kann nicht erstellt werden!" + "\r" + common::systemErrorText(error), common::Icon::Error);
        return;
    }
    outputPath_ = path;
    chosenFormat_ = format;
    tenderPath_ = tender;
    step3_->nameFormat(QString::fromLatin1(fileEnding(format)).toUpper());
    step3_->showBidFile(QString::fromStdString(path), QString::fromStdString(tender));
}

std::string WizardController::askForTender()
{
    const RecordedSource recorded = recordedSource(book_->workbook());
    std::string proposed = locateTender(recorded, book_->workbookPath());
    if (proposed.empty() && !recorded.fileName.empty())
        proposed = (QFileInfo(QString::fromStdString(book_->workbookPath()))
                        .absoluteDir()
                        .filePath(QString::fromStdString(recorded.fileName)))
                       .toStdString();
    const QString chosen = chooseTenderPath(step3_.get(), QString::fromStdString(proposed));
    if (chosen.isEmpty()) return {};
    return QDir::toNativeSeparators(chosen).toStdString();
}

void WizardController::backToStepTwo()
{
    // An empty file under a bid's name could be sent; what stood there before stays.
    bidName_.discard();
    outputPath_.clear();
    tenderPath_.clear();
    chosenFormat_ = BidFormat::D84;
    lastBidFileName_.clear();
    step3_->clearBidFile();
    moveTo(*step2_);
}

void WizardController::goToStepFour() { moveTo(createStep(chosenFormat_)); }

void WizardController::writeBid(BidFormat format)
{
    CreateStep& step = createStep(format);
    if (!book_ || outputPath_.empty()) return;
    settings_.now = WriterSettings::currentTime();
    // A stop selects the row it is about; from the first row on, any other selection is one.
    book_->selectRow(step2_->firstRowSpin->value());
    running_ = true;
    step.startRun();
    BidOutcome outcome;
    // The findings are shown between "Datei erstellen" and the writing.
    struct WindowReview : BidReview {
        WizardController& wizard;
        QWidget* parent;
        WindowReview(WizardController& w, QWidget* p) : wizard(w), parent(p) {}
        bool proceed(const Bid& bid) override { return wizard.reviewFindings(parent, bid); }
    } review(*this, &step);
    try {
        BidData data = step2_->data();
        data.tenderPath = tenderPath_.empty() ? tenderToCheck() : tenderPath_;
        outcome = writeBidFile(*book_, data, format, outputPath_, settings_, step, review);
    } catch (const std::exception& e) {
        // writeBidFile reports its own failures; anything else still ends the run as a stop.
        step.message(common::describeError(e) + "\n\nProgrammabbruch!", common::Icon::Error);
        outcome = {};
    }
    running_ = false;
    if (outcome.written()) {
        bidName_.keep();
        rememberBidder(step2_->data());
    }
    step.finishRun(outcome, locale_);
    if (outcome.end == BidEnd::Stopped) stopAfterError();
}

void WizardController::stopAfterError()
{
    moveTo(*step1_);
    for (WizardWindow* step :
         {static_cast<WizardWindow*>(step4Gaeb90_.get()), static_cast<WizardWindow*>(step4Gaeb2000_.get()),
          static_cast<WizardWindow*>(step4Xml_.get()), static_cast<WizardWindow*>(step3_.get()),
          static_cast<WizardWindow*>(step2_.get())})
        step->hide();
    endProgram();
}

void WizardController::endProgram()
{
    // A run that ends without its bid leaves no empty bid file behind.
    bidName_.discard();
    programEnded_ = true;
    if (preview_) preview_->hide();
    emit endRequested();
}

void WizardController::applicationStateChanged(Qt::ApplicationState state)
{
    if (!current_ || !current_->isVisible()) return;
    const bool inactive = state != Qt::ApplicationActive;
    // Set on the window itself, not the widget: a widget's new flags would recreate and
    // re-show the window, moving and activating it.
    if (QWindow* window = current_->windowHandle()) window->setFlag(Qt::WindowStaysOnTopHint, inactive);
    if (inactive) common::windows::raiseWithoutActivating(*current_);
}

common::Answer WizardController::message(const std::string& text, common::Icon icon, common::Buttons buttons)
{
    // While a bid is written the workbook's selection is the row a message is about; the
    // preview shows it before the box asks for attention.
    if (running_ && book_ && preview_) preview_->markRow(book_->positionsSheet().selectedRow());
    return showMessage(current_, text, icon, buttons);
}

void WizardController::beep() { QApplication::beep(); }

QString WizardController::chooseWorkbookPath(QWidget* parent, const QString& startFolder)
{
    QFileDialog dialog(parent, QStringLiteral("Öffnen"), startFolder, QString::fromUtf8(kWorkbookFilter));
    // Qt's own dialog: it speaks German with the translations loaded at start, whatever
    // the desktop's dialog would.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    common::windows::fitDetailColumns(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

QString WizardController::chooseBidPath(QWidget* parent, const BidFileDialogSetup& setup)
{
    QString folder;
    if (book_) folder = QFileInfo(QString::fromStdString(book_->workbookPath())).absolutePath();
    QFileDialog dialog(parent, setup.title, folder, setup.filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(setup.defaultSuffix);
    if (!setup.fileName.isEmpty()) dialog.selectFile(setup.fileName);
    common::windows::fitDetailColumns(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

QString WizardController::chooseTenderPath(QWidget* parent, const QString& proposed)
{
    QFileDialog dialog(parent, QStringLiteral("Ausschreibung (X83) wählen"), QFileInfo(proposed).absolutePath(),
                       QString::fromUtf8(kTenderFilter));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (!proposed.isEmpty()) dialog.selectFile(proposed);
    common::windows::fitDetailColumns(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

BidData WizardController::rememberedBidder() const
{
    QSettings stored(QStringLiteral("Lumvaro"), QStringLiteral("Bietvaro"));
    BidData data;
    for (const auto& [key, value] : bidderSettings(data))
        *value = stored.value(QString::fromLatin1(key)).toString().toStdString();
    return data;
}

void WizardController::rememberBidder(const BidData& data)
{
    QSettings stored(QStringLiteral("Lumvaro"), QStringLiteral("Bietvaro"));
    BidData copy = data;
    for (const auto& [key, value] : bidderSettings(copy))
        if (!value->empty()) stored.setValue(QString::fromLatin1(key), QString::fromStdString(*value));
}

std::string WizardController::tenderToCheck() const
{
    if (!book_) return {};
    const RecordedSource recorded = recordedSource(book_->workbook());
    if (recorded.fileName.empty()) return {};
    return locateTender(recorded, book_->workbookPath());
}

bool WizardController::reviewFindings(QWidget* parent, const Bid& bid)
{
    return FindingsWindow::review(parent, bid, [this](int row) {
        if (book_) book_->selectRow(row);
        if (preview_) preview_->markRow(row);
    });
}

common::Answer WizardController::showMessage(QWidget* parent, const std::string& text, common::Icon icon,
                                             common::Buttons buttons)
{
    return common::windows::showMessageBox(parent, text, icon, buttons);
}

}  // namespace wizard::windows
