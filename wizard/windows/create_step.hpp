// Step 4 of the wizard: writing the bid file, with the row under work, two gauges and
// the elapsed time. The GAEB 90 and GAEB 2000 windows differ only in a row of
// `CreateStepVariant`; the window is the Ui through which the writer reports.
//
//     CreateStep step(CreateStepVariant::forFormat(BidFormat::P84), messages);
//     step.startRun();
//     BidOutcome outcome = writeBidFile(book, data, BidFormat::P84, path, settings, step, review);
//     step.finishRun(outcome, locale);
#pragma once

#include "wizard/bid_data.hpp"
#include "wizard/bid_file.hpp"
#include "wizard/windows/wizard_window.hpp"

#include "common/ui.hpp"
#include "common/windows/busy_cursor.hpp"

#include <QElapsedTimer>

#include <cstdint>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace wizard::windows {

/// What makes the two step-4 windows different.
struct CreateStepVariant {
    BidFormat format;
    const char* caption;
    const char* fileKind;     ///< as the instructions name the file: "D84-Datei"
    const char* titlePrefix;  ///< the caption while the file is written, before the percentage

    static const CreateStepVariant& forFormat(BidFormat format);
};

class CreateStep : public WizardWindow, public common::Ui {
    Q_OBJECT

public:
    static constexpr int clientHeight = 203;
    /// The room the window grows by at least to show what the finished bid carries.
    static constexpr int resultHeight = 104;
    /// At most this often the writer's loop lets the windows repaint, so that a sheet of
    /// half a million rows is not slowed down by its own display.
    static constexpr int pumpIntervalMs = 50;

    /// `messages` shows the boxes that the run asks for.
    CreateStep(const CreateStepVariant& variant, common::Ui& messages);
    ~CreateStep() override;

    const CreateStepVariant& variant() const { return variant_; }

    /// The run begins: both buttons disabled, the clock from zero.
    void startRun();
    /// The run has ended. Written: what the bid carries (path, positions, sums) in place
    /// of the row, the gauges full, only "Programm &beenden" left. Declined at the
    /// findings: the window as before the run. Stopped: the message was shown; only
    /// "Programm &beenden" is left too.
    void finishRun(const BidOutcome& outcome, const common::LocaleSettings& locale);

    /// The elapsed time since the run began, "M Min : S Sek" without leading zeros.
    ///
    ///     showElapsed(70'000);  // "1 Min : 10 Sek"
    void showElapsed(std::int64_t elapsedMs);

    // What the writer asks of the window while it runs.
    common::Answer message(const std::string& text, common::Icon icon = common::Icon::None,
                           common::Buttons buttons = common::Buttons::Ok) override;
    void beep() override;
    void pumpMessages() override;
    void setBusy(bool busy) override;
    /// The table row under work, shown beside "Bearbeite Zeile".
    void setStatus(const std::string& row) override;
    void setProgressMaximum(std::int64_t tableRows) override;
    /// The share of the table done, in the gauges and the caption.
    void setProgress(std::int64_t tableRow) override;

    QLabel* const elapsedText;        // the time since the run started
    QLabel* const rowCaption;         // "Bearbeite Zeile"
    QLabel* const rowText;            // the sheet row under work
    QLabel* const resultText;         // what the finished bid carries
    QProgressBar* const doneGauge;    // the share of the table done
    QProgressBar* const leftGauge;    // the share still to do
    QPushButton* const createButton;  // "&Datei erstellen" (writeBid)
    QPushButton* const closeButton;   // "Programm &beenden" (quitProgram)
    QTimer* const elapsedTimer;       // updates the elapsed time

private:
    void showPercent(int percent);
    void showPendingRow();

    const CreateStepVariant& variant_;
    common::Ui& messages_;
    QElapsedTimer runClock_;
    QElapsedTimer pumpClock_;
    std::int64_t tableRows_ = 0;
    int percent_ = -1;
    std::string pendingRow_;
    bool rowChanged_ = false;
    common::BusyCursor busyCursor_;
};

}  // namespace wizard::windows
