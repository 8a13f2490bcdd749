// What the wizard's window tests share: one offscreen application, a wizard whose
// message boxes, file dialogs and findings window are answered by the test, and priced
// workbooks made on the spot with the host.
#pragma once

#include "wizard/windows/wizard_controller.hpp"

#include "support/priced_workbook_builder.hpp"

#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class QAbstractItemView;
class QModelIndex;

namespace wizard::windows {
class CreateStep;
class FindingsWindow;
}  // namespace wizard::windows

namespace wizardwindows_test {

/// Creates the application on first use.
void ensureApplication();

/// Made before anything else of a wizard, whose windows need the application.
struct ApplicationFirst {
    ApplicationFirst() { ensureApplication(); }
};

/// The wizard with scripted boxes and dialogs.
class RecordingWizard : private ApplicationFirst, public wizard::windows::WizardController {
public:
    /// The test's hand on the findings window while it is open and modal: it looks, double
    /// clicks and presses a button. A window the hand leaves open is answered "Zurück".
    using FindingsHand = std::function<void(wizard::windows::FindingsWindow&)>;

    struct Shown {
        std::string text;
        common::Icon icon;
        common::Buttons buttons;
        QString window;  ///< caption of the window the box stood over
        int markedRow;   ///< the row the preview marked meanwhile, 0 for none
    };
    std::vector<Shown> shown;
    std::deque<common::Answer> answers;
    /// What the open dialog returns; empty as if cancelled.
    QString workbookToOpen;
    /// What the save dialog returns; empty as if cancelled.
    QString bidFileToChoose;
    std::vector<wizard::windows::BidFileDialogSetup> saveDialogs;
    /// What the tender dialog of an X84 returns; empty as if cancelled.
    QString tenderToChoose;
    /// The tender each of those dialogs proposed.
    std::vector<QString> tenderProposals;
    int endRequests = 0;
    /// One hand per run that has findings, in turn; with none left the window goes back.
    std::deque<FindingsHand> findingsHands;
    /// The findings of each run that showed the window.
    std::vector<std::vector<wizard::BidFinding>> reviews;

    RecordingWizard();

protected:
    QString chooseWorkbookPath(QWidget* parent, const QString& startFolder) override;
    QString chooseBidPath(QWidget* parent, const wizard::windows::BidFileDialogSetup& setup) override;
    QString chooseTenderPath(QWidget* parent, const QString& proposed) override;
    common::Answer showMessage(QWidget* parent, const std::string& text, common::Icon icon,
                               common::Buttons buttons) override;
    /// The real findings window, shown modally; the next hand acts on it.
    bool reviewFindings(QWidget* parent, const wizard::Bid& bid) override;
    /// The user's settings stay untouched: the bidder remembered is `remembered`.
    wizard::BidData rememberedBidder() const override { return remembered; }
    void rememberBidder(const wizard::BidData& data) override { remembered = data; }

public:
    /// The bidder the wizard keeps between runs, in place of the user's settings.
    wizard::BidData remembered;
};

/// A position row of the sheet "Positionsteil": ordinal number, text, quantity, unit,
/// unit price. The total is the formula =ROUND(C*E,2). A row without quantity holds
/// only its texts.
using PositionRow = testsupport::PricedRow;

/// Saves a workbook as the converter lays it out: headings in row 7, the rows from row 8.
std::string savePricedWorkbook(const std::filesystem::path& path, const std::vector<PositionRow>& rows);

/// Step 2 of `wizard` filled as a person would: row 8 checked, the project's three names given.
void fillStepTwo(RecordingWizard& wizard);

/// Step 4 of `wizard`, reached from step 1 with the workbook at `workbook` opened, the first
/// row at 8, the names entered and `bidFile` created in step 3.
wizard::windows::CreateStep& readyToCreate(RecordingWizard& wizard, const std::string& workbook,
                                           const QString& bidFile);

/// A double click on `index` with the left button, as the mouse gives it: press, release,
/// double click, release.
void doubleClick(QAbstractItemView& view, const QModelIndex& index);

/// A named control of a window; fails the test when there is none.
template <class T> T* control(const QWidget& window, const char* name)
{
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

}  // namespace wizardwindows_test
