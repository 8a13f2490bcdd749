// Step 2 of the wizard: the project data and the sheet row of the first position, which
// decides between a GAEB 90 and a GAEB 2000 bid.
#pragma once

#include "wizard/bid_data.hpp"
#include "wizard/windows/wizard_window.hpp"

#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimer;

namespace wizard::windows {

class ProjectStep : public WizardWindow {
    Q_OBJECT

public:
    static constexpr int clientHeight = 473;
    /// The rows the first position may stand in.
    static constexpr int firstRowMinimum = 2;
    static constexpr int firstRowMaximum = 400;
    /// Quiet time after the last change of the row before the row is checked, so that
    /// typing "120" does not check rows 1 and 12 on the way.
    static constexpr int rowCheckDelayMs = 250;

    ProjectStep();

    /// The entries as they stand; the VAT rate 19 while its field does not read as one
    /// (`vatRate` says so, and "Weiter" refuses it).
    BidData data() const;
    /// The rate in the VAT field; nothing when it does not read as 0 to 30 with at most
    /// one decimal place.
    std::optional<VatRate> vatRate() const;

    /// Why the first row does not pass, for the status line; empty when it passes.
    void setRowVerdict(const QString& reason);
    /// What the status line says now: an entry that does not fit, else the VAT field,
    /// else the row's verdict; empty when all is well.
    QString statusText() const;

    /// Shows the bidder's address below the name, for a workbook whose bid may go out as
    /// GAEB DA XML (X84), which names the bidder with the address; the window grows by
    /// `addressHeight`. Hidden, the address is no part of the entries.
    void showAddress(bool shown);
    bool addressShown() const { return addressShown_; }
    static constexpr int addressHeight = 46;

    QLineEdit* const tenderNameEdit;    // the tender's name
    QLineEdit* const clientNameEdit;    // the client's name
    QLineEdit* const bidderNameEdit;    // the bidder's name
    QLineEdit* const streetEdit;        // the bidder's street and number (X84)
    QLineEdit* const postcodeEdit;      // the bidder's postcode (X84)
    QLineEdit* const cityEdit;          // the bidder's city (X84)
    QSpinBox* const firstRowSpin;       // the sheet row of the first position
    QLineEdit* const firstColumnEdit;   // the first column's letter, read-only
    QLineEdit* const currencyEdit;      // the currency's short name
    /// The VAT rate: a text field, so that a rate with a decimal place (7,5) is taken
    /// as typed and one beyond the range is refused in words instead of dropped digit by digit.
    QLineEdit* const vatEdit;
    QCheckBox* const transferTextsBox;  // whether all position texts go into the bid
    QPushButton* const backButton;      // "&Zurück" (backToStepOne)
    QPushButton* const nextButton;      // "&Weiter" (goToStepThree)
    QTimer* const rowCheckTimer;        // runs checkRowEntry after the first row was changed
    /// The status line's text: why "Weiter" is disabled, or which entry does not fit.
    QLabel* const statusLine;

private:
    void updateStatus();

    QString rowVerdict_;
    /// What stands below the name and moves down when the address shows.
    std::vector<QWidget*> belowName_;
    QWidget* addressBox_ = nullptr;
    bool addressShown_ = false;
};

}  // namespace wizard::windows
