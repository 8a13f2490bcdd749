#include "wizard/windows/save_step.hpp"

#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace wizard::windows {

SaveStep::SaveStep()
    : WizardWindow(QStringLiteral("Bietvaro - Schritt 3 von 4"), clientHeight), tenderNameField(new QLabel(client())),
      clientNameField(new QLabel(client())), bidderNameField(new QLabel(client())),
      columnList(new QTableWidget(0, 2, client())), bidFileEdit(new QLineEdit),
      saveAsButton(new QPushButton(QStringLiteral("&Speichern unter"))), tenderFileField(new QLabel),
      backButton(new QPushButton(QStringLiteral("&Zurück"), client())),
      nextButton(new QPushButton(QStringLiteral("&Weiter"), client()))
{
    addMemo({8, 8, 376, 88},
            {"", "1. Bitte überprüfen Sie alle Angaben auf ihre Richtigkeit.",
             "2. Klicken Sie auf \"Speichern unter\", wählen Sie den Speicherort aus",
             "    und legen Sie den Dateinamen fest.", "3. Klicken Sie auf „Weiter“, um fortzufahren."});

    struct Field {
        QLabel* field;
        const char* objectName;
        const char* label;
        int top;
    };
    const Field fields[] = {
        {tenderNameField, "tenderNameField", "Projekt:", 104},
        {clientNameField, "clientNameField", "Auftraggeber: ", 130},
        {bidderNameField, "bidderNameField", "Bieter: ", 156},
    };
    for (const Field& f : fields) {
        addLabel(client(), f.label, 8, f.top + 3);
        f.field->setObjectName(QString::fromLatin1(f.objectName));
        f.field->setGeometry(96, f.top, 288, 22);
        f.field->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    }

    columnList->setObjectName(QStringLiteral("columnList"));
    columnList->setGeometry(8, 186, 376, 134);
    columnList->setHorizontalHeaderLabels({QStringLiteral("Feldbezeichnung"), QStringLiteral("Spalte")});
    columnList->horizontalHeader()->resizeSection(0, 200);
    columnList->horizontalHeader()->resizeSection(1, 96);
    columnList->horizontalHeaderItem(1)->setTextAlignment(Qt::AlignCenter);
    columnList->verticalHeader()->hide();
    columnList->verticalHeader()->setDefaultSectionSize(columnList->fontMetrics().height() + 6);
    columnList->setShowGrid(true);
    columnList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    columnList->setSelectionBehavior(QAbstractItemView::SelectRows);
    columnList->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* panel = new QFrame(client());
    panel->setObjectName(QStringLiteral("bidFilePanel"));
    panel->setGeometry(8, 328, 376, 84);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    setHint(panel, "Bitte auf den Button \"Speichern unter\" klicken,\rum den Speicherort der D84-Datei zu wählen.");
    addLabel(panel, "Name der Ausgabedatei:", 8, 6);
    bidFileEdit->setParent(panel);
    bidFileEdit->setObjectName(QStringLiteral("bidFileEdit"));
    bidFileEdit->setGeometry(8, 24, 360, 22);
    bidFileEdit->setEnabled(false);
    saveAsButton->setParent(panel);
    saveAsButton->setObjectName(QStringLiteral("saveAsButton"));
    saveAsButton->setGeometry(8, 52, 130, 26);
    tenderFileField->setParent(panel);
    tenderFileField->setObjectName(QStringLiteral("tenderFileField"));
    tenderFileField->setGeometry(146, 52, 222, 26);

    backButton->setObjectName(QStringLiteral("backButton"));
    backButton->setGeometry(8, 418, 116, 27);
    nextButton->setObjectName(QStringLiteral("nextButton"));
    nextButton->setGeometry(268, 418, 116, 27);
    nextButton->setEnabled(false);

    setTabOrder(saveAsButton, backButton);
    setTabOrder(backButton, nextButton);
    setFirstFocus(saveAsButton);
}

void SaveStep::showEntries(const BidData& data, const std::vector<std::pair<std::string, std::string>>& columns)
{
    tenderNameField->setText(QString::fromStdString(data.TenderName));
    clientNameField->setText(QString::fromStdString(data.ClientName));
    bidderNameField->setText(QString::fromStdString(data.BidderName));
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
    tenderFileField->setText(
        tenderPath.isEmpty() ? QString() : QStringLiteral("Ausschreibung: ") + QFileInfo(tenderPath).fileName());
    tenderFileField->setToolTip(tenderPath);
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
    nextButton->setEnabled(false);
}

}  // namespace wizard::windows
