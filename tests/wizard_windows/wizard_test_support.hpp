// What the wizard's window tests share: one offscreen application, a wizard whose
// message boxes and file dialogs are answered by the test, and priced workbooks made on
// the spot with the host.
#pragma once

#include "wizard/windows/wizard_controller.hpp"

#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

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

    RecordingWizard();

protected:
    QString chooseWorkbookPath(QWidget* parent, const QString& startFolder) override;
    QString chooseBidPath(QWidget* parent, const wizard::windows::BidFileDialogSetup& setup) override;
    QString chooseTenderPath(QWidget* parent, const QString& proposed) override;
    common::Answer showMessage(QWidget* parent, const std::string& text, common::Icon icon,
                               common::Buttons buttons) override;
};

/// A position row of the sheet "Positionsteil": ordinal number, text, quantity, unit,
/// unit price. The total is the formula =ROUND(C*E,2). A row without quantity holds
/// only its texts.
struct PositionRow {
    std::string oz;
    std::string text;
    double quantity = 0;
    std::string unit;
    double price = 0;
};

/// Saves a workbook as the converter lays it out: headings in row 7, the rows from row 8.
std::string savePricedWorkbook(const std::filesystem::path& path, const std::vector<PositionRow>& rows);

/// A named control of a window; fails the test when there is none.
template <class T> T* control(const QWidget& window, const char* name)
{
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

}  // namespace wizardwindows_test
