// Step 2 of the wizard: the project data and the sheet row of the first position, which
// decides between a GAEB 90 and a GAEB 2000 bid.
#pragma once

#include "wizard/bid_data.hpp"
#include "wizard/windows/wizard_window.hpp"

#include <vector>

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

    /// Shows the bidder's address below the name, for a workbook whose bid may go out as
    /// GAEB DA XML (X84), which names the bidder with the address; the window grows by
    /// `addressHeight`. Hidden, the address is no part of the entries.
    void showAddress(bool shown);
    bool addressShown() const { return addressShown_; }
    static constexpr int addressHeight = 46;
    /// The address fields' limits, those of the X84's fields.
    static constexpr int streetLength = 40;
    static constexpr int postcodeLength = 20;
    static constexpr int cityLength = 40;

    QLineEdit* const tenderNameEdit;    // Edit1
    QLineEdit* const clientNameEdit;    // Edit2
    QLineEdit* const bidderNameEdit;    // Edit3
    QLineEdit* const streetEdit;        // the bidder's street and number (X84)
    QLineEdit* const postcodeEdit;      // the bidder's postcode (X84)
    QLineEdit* const cityEdit;          // the bidder's city (X84)
    QSpinBox* const firstRowSpin;       // SpinEdit2
    QLineEdit* const firstColumnEdit;   // Edit5
    QLineEdit* const currencyEdit;      // Edit6
    QSpinBox* const vatSpin;            // SpinEdit1
    QCheckBox* const transferTextsBox;  // CheckBox1
    QPushButton* const backButton;      // Button1 "&Zurück" (Zurueck1)
    QPushButton* const nextButton;      // Button2 "&Weiter" (Weiter3)
    QTimer* const rowCheckTimer;        // Timer1 (spin_check)

private:
    /// What stands below the name and moves down when the address shows.
    std::vector<QWidget*> belowName_;
    QWidget* addressBox_ = nullptr;
    bool addressShown_ = false;
};

}  // namespace wizard::windows
