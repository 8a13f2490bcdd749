// The findings of the bid check (Angebotsprüfung), shown between "Datei erstellen" and
// the writing: one row per finding with its sheet row, ordinal number, kind and text.
// With notes alone the person may write the bid anyway ("Trotzdem erstellen") or go back
// ("Zurück"); with an error only "Zurück" is offered, since nothing may be written.
//
//     bool writeAnyway = FindingsWindow::review(parent, bid, [&](int row) { preview.markRow(row); });
//
// A double click on a finding selects its row, so the preview shows where it is.
#pragma once

#include "wizard/bid_check.hpp"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace wizard::windows {

class FindingsWindow : public QDialog {
    Q_OBJECT

public:
    /// Told the sheet row of a finding that was double-clicked.
    using RowSelected = std::function<void(int sheetRow)>;

    FindingsWindow(QWidget* parent, const Bid& bid, RowSelected rowSelected = {});

    /// Shows the window modally; true when the person chose "Trotzdem erstellen".
    static bool review(QWidget* parent, const Bid& bid, RowSelected rowSelected = {});

    QLabel* const summary;
    QTreeWidget* const list;
    QPushButton* const writeButton;  ///< "Trotzdem erstellen"; hidden when there are errors
    QPushButton* const backButton;   ///< "Zurück"

private:
    RowSelected rowSelected_;
};

}  // namespace wizard::windows
