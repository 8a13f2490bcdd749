/*
 * Lays out step 3 of the wizard and switches it between its two states. The constructor builds the
 * three name fields, the column table, the bid file panel and the buttons. `showEntries` fills the
 * names and the table from step 2's entries. `showBidFile` and `clearBidFile` move between "file
 * chosen" and "no file", always keeping "Speichern unter" and "Weiter" in opposite enabled states.
 * `nameFormat` writes into the panel, so it may only run once `bidFilePanel_` is set.
 */
#include "wizard/windows/save_step.hpp"

#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace wizard::windows {

// `bidFileEdit`, `saveAsButton` and `tenderFileField` start without a parent and are reparented
// into the panel further down, since the panel does not exist yet when members are initialized.
SaveStep::SaveStep()
    : WizardWindow(QStringLiteral("Bietvaro - Schritt 3 von 4"), clientHeight), tenderNameField(new QLabel(client())),
      clientNameField(new QLabel(client())), bidderNameField(new QLabel(client())),
      columnList(new QTableWidget(0, 2, client())), bidFileEdit(new QLineEdit),
      saveAsButton(new QPushButton(QStringLiteral("&Speichern unter"))), tenderFileField(new QLabel),
      backButton(new QPushButton(QStringLiteral("&Zurück"), client())),
      nextButton(new QPushButton(QStringLiteral("&Weiter"), client()))
{
    addMemo({8, 8, 376, 80},
            {"", "1. Bitte überprüfen Sie alle Angaben auf ihre Richtigkeit.",
             "2. Klicken Sie auf „Speichern unter“, wählen Sie den Speicherort aus",
             "    und legen Sie den Dateinamen fest.", "3. Klicken Sie auf „Weiter“, um fortzufahren."});

    struct Field {
        QLabel* field;
        const char* objectName;
        const char* label;
        int top;
    };
    // Two lines each: a name of 60 characters is wider than one line of the field.
    const Field fields[] = {
        {tenderNameField, "tenderNameField", "Projekt:", 94},
        {clientNameField, "clientNameField", "Auftraggeber: ", 128},
        {bidderNameField, "bidderNameField", "Bieter: ", 162},
    };
    for (const Field& f : fields) {
        // The label sits 3 pixels below the field's top so that it lines up with the field's first
        // text line; fields are 34 pixels apart (94, 128, 162), which leaves a 4-pixel gap between
        // them.
        addLabel(client(), f.label, 8, f.top + 3);
        f.field->setObjectName(QString::fromLatin1(f.objectName));
        f.field->setGeometry(96, f.top, 288, 30);
        f.field->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        f.field->setWordWrap(true);
        f.field->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // The text keeps off the frame on both sides.
        f.field->setContentsMargins(3, 0, 3, 0);
    }

    columnList->setObjectName(QStringLiteral("columnList"));
    columnList->setGeometry(8, 198, 376, 124);
    columnList->setHorizontalHeaderLabels({QStringLiteral("Feldbezeichnung"), QStringLiteral("Spalte")});
    columnList->horizontalHeader()->resizeSection(0, 200);
    columnList->horizontalHeader()->resizeSection(1, 96);
    columnList->horizontalHeaderItem(1)->setTextAlignment(Qt::AlignCenter);
    columnList->verticalHeader()->hide();
    // Rows are the font's height plus 6 pixels; a font 16 pixels high gives rows of 22.
    columnList->verticalHeader()->setDefaultSectionSize(columnList->fontMetrics().height() + 6);
    columnList->setShowGrid(true);
    columnList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    columnList->setSelectionBehavior(QAbstractItemView::SelectRows);
    columnList->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* panel = new QFrame(client());
    panel->setObjectName(QStringLiteral("bidFilePanel"));
    panel->setGeometry(8, 328, 376, 84);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // `nameFormat` dereferences `bidFilePanel_`, so the panel must be stored before this call; the
    // step starts out naming D84.
    bidFilePanel_ = panel;
    nameFormat(QStringLiteral("D84"));
    addLabel(panel, "Name der Ausgabedatei:", 8, 6);
    bidFileEdit->setParent(panel);
    bidFileEdit->setObjectName(QStringLiteral("bidFileEdit"));
    bidFileEdit->setGeometry(8, 24, 360, 22);
    // Read-only rather than disabled: the path is read in full contrast and can be copied.
    bidFileEdit->setReadOnly(true);
    bidFileEdit->setFocusPolicy(Qt::ClickFocus);
    saveAsButton->setParent(panel);
    saveAsButton->setObjectName(QStringLiteral("saveAsButton"));
    saveAsButton->setGeometry(8, 52, 130, 26);
    tenderFileField->setParent(panel);
    tenderFileField->setObjectName(QStringLiteral("tenderFileField"));
    tenderFileField->setGeometry(146, 52, 222, 26);
    tenderFileField->setContentsMargins(3, 0, 3, 0);

    backButton->setObjectName(QStringLiteral("backButton"));
    backButton->setGeometry(8, 418, 116, 27);
    nextButton->setObjectName(QStringLiteral("nextButton"));
    nextButton->setGeometry(268, 418, 116, 27);
    // "Weiter" stays off until `showBidFile` reports a chosen file.
    nextButton->setEnabled(false);

    setTabOrder(saveAsButton, backButton);
    setTabOrder(backButton, nextButton);
    setFirstFocus(saveAsButton);
}

void SaveStep::nameFormat(const QString& format)
{
    // The `\r` breaks the hint into two lines; the text is built as a QString and handed to
    // `setHint` as std::string.
    setHint(bidFilePanel_, ("Bitte auf die Schaltfläche „Speichern unter“ klicken,\rum den Speicherort der " + format +
                            "-Datei zu wählen.")
                               .toStdString());
    // The status line has one short line: the hint's two lines would run past the window's edge.
    bidFilePanel_->setStatusTip(QStringLiteral("Speicherort der %1-Datei: „Speichern unter“").arg(format));
}

void SaveStep::showEntries(const BidData& data, const std::vector<std::pair<std::string, std::string>>& columns)
{
    // Each pair holds a field and a pointer into `data`, so the three names are set by one loop
    // body.
    for (auto [field, text] :
         {std::pair{tenderNameField, &data.tenderName}, std::pair{clientNameField, &data.clientName},
          std::pair{bidderNameField, &data.bidderName}}) {
        field->setText(QString::fromStdString(*text));
        // A name without blanks does not wrap; the tooltip shows it whole.
        field->setToolTip(field->text());
    }
    // Clearing first means a second call replaces the list instead of appending to it; rows follow
    // the order of `columns`.
    columnList->setRowCount(0);
    for (const auto& [field, letters] : columns) {
        const int row = columnList->rowCount();
        columnList->insertRow(row);
        columnList->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(field)));
        auto* column = new QTableWidgetItem(QString::fromStdString(letters));
        column->setTextAlignment(Qt::AlignCenter);
        columnList->setItem(row, 1, column);
    }
}

void SaveStep::showBidFile(const QString& path, const QString& tenderPath)
{
    bidFileEdit->setText(path);
    // Only the file name is shown, while the tooltip keeps the whole path: for `C:\Daten\LV.x83`
    // the field reads "Ausschreibung: LV.x83". An empty tender path leaves the field empty.
    tenderFileField->setText(
        tenderPath.isEmpty() ? QString() : QStringLiteral("Ausschreibung: ") + QFileInfo(tenderPath).fileName());
    tenderFileField->setToolTip(tenderPath);
    // Once a name is taken it cannot be chosen again here; `clearBidFile`, reached through
    // "Zurück", enables the button again.
    saveAsButton->setEnabled(false);
    nextButton->setEnabled(true);
    nextButton->setFocus();
}

void SaveStep::clearBidFile()
{
    bidFileEdit->clear();
    tenderFileField->clear();
    tenderFileField->setToolTip({});
    saveAsButton->setEnabled(true);
    // This restores the state set by the constructor, so a later `showBidFile` starts from a clean
    // panel.
    nextButton->setEnabled(false);
}

}  // namespace wizard::windows
