// Step 2 of the wizard: the project data and the sheet row of the first position, which
// decides between a GAEB 90 and a GAEB 2000 bid.
#pragma once

#include "wizard/bid_data.hpp"
#include "wizard/windows/wizard_window.hpp"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimer;

namespace wizard::windows {

class ProjectStep : public WizardWindow {
    Q_OBJECT

public:
    static constexpr int clientHeight = 473;
    /// The names may be at most this long.
    static constexpr int nameLength = 60;
    static constexpr int currencyLength = 4;
    /// The rows the first position may stand in.
    static constexpr int firstRowMinimum = 2;
    static constexpr int firstRowMaximum = 400;
    /// Quiet time after the last change of the row before the row is checked, so that
    /// typing "120" does not check rows 1 and 12 on the way.
    static constexpr int rowCheckDelayMs = 250;

    ProjectStep();

    /// The entries as they stand.
    BidData data() const;

    QLineEdit* const tenderNameEdit;    // Edit1
    QLineEdit* const clientNameEdit;    // Edit2
    QLineEdit* const bidderNameEdit;    // Edit3
    QSpinBox* const firstRowSpin;       // SpinEdit2
    QLineEdit* const firstColumnEdit;   // Edit5
    QLineEdit* const currencyEdit;      // Edit6
    QSpinBox* const vatSpin;            // SpinEdit1
    QCheckBox* const transferTextsBox;  // CheckBox1
    QPushButton* const backButton;      // Button1 "&Zurück" (Zurueck1)
    QPushButton* const nextButton;      // Button2 "&Weiter" (Weiter3)
    QTimer* const rowCheckTimer;        // Timer1 (spin_check)
};

}  // namespace wizard::windows
