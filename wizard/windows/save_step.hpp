// Step 3 of the wizard: the entries shown once more, the columns the bid is read from,
// and the name of the bid file.
#pragma once

#include "wizard/bid_data.hpp"
#include "wizard/windows/wizard_window.hpp"

#include <string>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace wizard::windows {

class SaveStep : public WizardWindow {
    Q_OBJECT

public:
    static constexpr int clientHeight = 473;

    SaveStep();

    /// Shows the names of step 2 and the list of fields and their columns.
    void showEntries(const BidData& data, const std::vector<std::pair<std::string, std::string>>& columns);
    /// The bid file exists under `path`: it is shown, and the wizard may go on. For an X84
    /// the tender it is written into is shown beside the button.
    void showBidFile(const QString& path, const QString& tenderPath = {});
    /// No bid file chosen: as the step first looks.
    void clearBidFile();
    /// Names the format being written in the panel's hint and the status line: "D84",
    /// "P84", "X84", or the choice "X84- oder D84" before the name is chosen.
    void nameFormat(const QString& format);

    QLabel* const tenderNameField;    // after "Projekt:"
    QLabel* const clientNameField;    // after "Auftraggeber: "
    QLabel* const bidderNameField;    // after "Bieter: "
    QTableWidget* const columnList;   // what each column of the sheet holds
    QLineEdit* const bidFileEdit;     // read-only: the bid file's path in normal contrast
    QPushButton* const saveAsButton;  // "&Speichern unter" (chooseBidFile)
    QLabel* const tenderFileField;    // the X84's tender, "Ausschreibung: NAME.x83"
    QPushButton* const backButton;    // "&Zurück" (backToStepTwo)
    QPushButton* const nextButton;    // "&Weiter" (goToStepFour)

private:
    QWidget* bidFilePanel_ = nullptr;
};

}  // namespace wizard::windows
