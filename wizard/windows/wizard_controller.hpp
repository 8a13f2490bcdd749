// The wizard as a whole: the state of one run from the opened workbook to the bid file,
// the five windows, and the moves between them. The windows only hold controls; what a
// button does is here, and what it decides is the core's (ozCheck, emptyEntriesCheck,
// columnOverview, writeBidFile).
//
//     WizardController wizard;
//     QObject::connect(&wizard, &WizardController::endRequested, &app, ...);
//     wizard.start();   // step 1, centred
//
// Tests derive from it to answer the message boxes and the file dialogs themselves.
#pragma once

#include "wizard/bid_data.hpp"
#include "wizard/bid_file.hpp"
#include "wizard/bid_writer.hpp"
#include "wizard/priced_workbook.hpp"

#include "common/locale_settings.hpp"
#include "common/ui.hpp"

#include <QObject>
#include <QSize>
#include <QString>

#include <array>
#include <memory>
#include <string>

class QWidget;

namespace wizard::windows {

class CreateStep;
class OpenStep;
class PositionsPreview;
class ProjectStep;
class SaveStep;
class WizardWindow;

/// How step 3's save dialog is set up for a format.
struct BidFileDialogSetup {
    QString title;          ///< "Datei speichern"
    QString filter;         ///< "Angebotsabgabedatei (*.d84)"
    QString defaultSuffix;  ///< "d84"
    QString fileName;       ///< the name proposed, empty after going back

    static BidFileDialogSetup forFormat(BidFormat format, const QString& fileName = {});
    /// For a workbook converted from a GAEB DA XML tender: "Angebotsabgabedatei (*.x84)"
    /// first, then the filter of `classic` (D84 or P84).
    static BidFileDialogSetup withX84(BidFormat classic, const QString& fileName = {});
};

/// The open dialog's filter for the tender an X84 is written into.
extern const char* const kTenderFilter;

/// The open dialog's filters: the workbooks the wizard reads, and Excel's own pattern.
extern const char* const kWorkbookFilter;

class WizardController : public QObject, public common::Ui {
    Q_OBJECT

public:
    WizardController();
    ~WizardController() override;

    /// Shows step 1.
    void start();

    OpenStep& openStep() const { return *step1_; }
    ProjectStep& projectStep() const { return *step2_; }
    SaveStep& saveStep() const { return *step3_; }
    CreateStep& createStep(BidFormat format) const;
    /// The window on screen now.
    WizardWindow* currentStep() const { return current_; }
    /// The preview of the opened workbook; null before one is open and after the end.
    PositionsPreview* preview() const { return preview_.get(); }

    PricedWorkbook* book() const { return book_.get(); }
    bool hasLongOz() const { return hasLongOz_; }
    int firstColumn() const { return firstColumn_; }
    /// The bid file created in step 3; empty before.
    const std::string& outputPath() const { return outputPath_; }
    /// The format of that file: D84 or P84 by the numbers, X84 when its name ends so.
    BidFormat chosenFormat() const { return chosenFormat_; }
    /// The tender an X84 is written into, chosen in step 3; empty for the other formats.
    const std::string& tenderPath() const { return tenderPath_; }
    /// Whether the workbook was converted from a GAEB DA XML tender, so that step 3 offers X84.
    bool offersX84() const;
    bool programEnded() const { return programEnded_; }

    // Step 1.
    /// The open dialog, then the workbook opened as one guarded step.
    void chooseWorkbook();
    /// The program ends.
    void quitProgram();
    /// To step 2.
    void goToStepTwo();
    // Step 2.
    /// Whether the first row holds an ordinal number, and how long it is.
    void checkRowEntry();
    /// The entries checked, step 3 filled, to step 3.
    void goToStepThree();
    /// Back to step 1.
    void backToStepOne();
    // Step 3.
    /// The save dialog; the bid file is created empty under the name.
    void chooseBidFile();
    /// Back to step 2; the empty file made in step 3 goes again.
    void backToStepTwo();
    /// To the step-4 window of the format.
    void goToStepFour();
    // Step 4.
    /// Writes the bid file; a stopped run ends the program.
    void writeBid(BidFormat format);

    /// A step's window was closed or Escape pressed: as "B&eenden" or "Programm &beenden"
    /// after one question, never while a bid is being written.
    void askToEnd(WizardWindow& step);
    /// "&Vorschau": the preview shown again in its place and brought to the front.
    void showPreview();

    /// While the program is not the active one, its window stays above
    /// the others (above the preview above all) without moving or taking the focus.
    void applicationStateChanged(Qt::ApplicationState state);

    // Ui: the boxes of steps 1 to 3, over the window on screen.
    common::Answer message(const std::string& text, common::Icon icon = common::Icon::None,
                           common::Buttons buttons = common::Buttons::Ok) override;
    void beep() override;

signals:
    /// The program is to end.
    void endRequested();

protected:
    /// The open dialog; the chosen file, empty when cancelled.
    virtual QString chooseWorkbookPath(QWidget* parent, const QString& startFolder);
    /// The save dialog; the chosen file, empty when cancelled.
    virtual QString chooseBidPath(QWidget* parent, const BidFileDialogSetup& setup);
    /// The open dialog for the tender of an X84, `proposed` selected; empty when cancelled.
    virtual QString chooseTenderPath(QWidget* parent, const QString& proposed);
    /// The message box itself, modal over `parent`.
    virtual common::Answer showMessage(QWidget* parent, const std::string& text, common::Icon icon,
                                       common::Buttons buttons);
    /// The bidder's name and address the user's settings keep from the last bid written.
    virtual BidData rememberedBidder() const;
    /// Keeps the bidder's name and address for the next run (the empty ones are not kept).
    virtual void rememberBidder(const BidData& data);
    /// The findings window of the bid check, modal over `parent`: true for "Trotzdem
    /// erstellen", false for "Zurück". With errors it offers only "Zurück".
    virtual bool reviewFindings(QWidget* parent, const Bid& bid);

private:
    /// The next window takes the place of the current one.
    void moveTo(WizardWindow& next);
    /// After an error: the message is shown; the steps close, step 1 shows, the program ends.
    void stopAfterError();
    void endProgram();
    /// The wizard over the preview whenever the preview comes to the front.
    void keepAbovePreview();
    void openPreview();
    /// The wizard and the preview placed together on the screen's free area: side by
    /// side where both fit, else the preview below the wizard. The wizard's place fits its
    /// tallest step, as every step shows where the one before stood.
    void arrangeWindows();
    /// The frame every step fits in, at the place of the window on screen.
    QSize wizardFrame() const;
    /// The six windows of the steps, step 1 first.
    std::array<WizardWindow*, 6> steps() const;
    /// The tender for an X84 chosen by the person, starting from the recorded one; empty
    /// when cancelled.
    std::string askForTender();
    /// The workbook's recorded tender where it is found, to check the bid against; empty
    /// when there is none.
    std::string tenderToCheck() const;

    common::LocaleSettings locale_;
    /// The writers' locale and code pages; the time is taken when a run starts.
    WriterSettings settings_;
    std::unique_ptr<PricedWorkbook> book_;
    bool hasLongOz_ = false;
    int firstColumn_ = 1;
    std::string outputPath_;
    /// The name taken in step 3; an empty file it made goes when the run does not complete.
    ClaimedBidName bidName_;
    BidFormat chosenFormat_ = BidFormat::D84;
    std::string tenderPath_;
    QString lastBidFileName_;
    bool programEnded_ = false;
    bool running_ = false;  ///< a bid is being written

    std::unique_ptr<OpenStep> step1_;
    std::unique_ptr<ProjectStep> step2_;
    std::unique_ptr<SaveStep> step3_;
    std::unique_ptr<CreateStep> step4Gaeb90_;
    std::unique_ptr<CreateStep> step4Gaeb2000_;
    std::unique_ptr<CreateStep> step4Xml_;
    std::unique_ptr<PositionsPreview> preview_;
    WizardWindow* current_ = nullptr;
};

}  // namespace wizard::windows
