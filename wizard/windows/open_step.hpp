// Step 1 of the wizard: choosing and opening the priced workbook.
#pragma once

#include "wizard/windows/wizard_window.hpp"

class QLineEdit;
class QPushButton;

namespace wizard::windows {

class OpenStep : public WizardWindow {
    Q_OBJECT

public:
    static constexpr int clientHeight = 213;

    OpenStep();

    /// A workbook is open: "&Weiter" is enabled, has the focus whenever the step shows and
    /// takes Return.
    void workbookOpened();

    QLineEdit* const workbookPathEdit;  // the opened workbook's path
    QPushButton* const openButton;      // "&Datei öffnen" (chooseWorkbook)
    QPushButton* const quitButton;      // "B&eenden" (quitProgram)
    QPushButton* const nextButton;      // "&Weiter" (goToStepTwo)
};

}  // namespace wizard::windows
