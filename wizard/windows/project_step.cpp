#include "wizard/windows/project_step.hpp"

#include "wizard/entry_checks.hpp"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>

namespace wizard::windows {

namespace {

QFrame* addPanel(QWidget* parent, const QRect& place)
{
    auto* panel = new QFrame(parent);
    panel->setGeometry(place);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    return panel;
}

void setBold(QWidget* widget)
{
    QFont font = widget->font();
    font.setBold(true);
    widget->setFont(font);
}

}  // namespace

ProjectStep::ProjectStep()
    : WizardWindow(QStringLiteral("Bietvaro - Schritt 2 von 4"), clientHeight), tenderNameEdit(new QLineEdit(client())),
      clientNameEdit(new QLineEdit(client())), bidderNameEdit(new QLineEdit(client())), streetEdit(new QLineEdit),
      postcodeEdit(new QLineEdit), cityEdit(new QLineEdit), firstRowSpin(new QSpinBox), firstColumnEdit(new QLineEdit),
      currencyEdit(new QLineEdit), vatEdit(new QLineEdit),
      transferTextsBox(new QCheckBox(QStringLiteral("alle Positionstexte übergeben"))),
      backButton(new QPushButton(QStringLiteral("&Zurück"), client())),
      nextButton(new QPushButton(QStringLiteral("&Weiter"), client())), rowCheckTimer(new QTimer(this)),
      statusLine(new QLabel)
{
    addMemo({8, 6, 376, 100},
            {"Zu diesem Zeitpunkt ist Ihre Arbeitsmappe in der Vorschau zu sehen.",
             "Füllen Sie bitte alle Eingabefelder aus und stellen Sie die Zeilennummer", "der ersten Ordnungszahl ein.",
             "", "Danach klicken Sie auf „Weiter“, um fortzufahren."});

    struct NameField {
        QLineEdit* edit;
        const char* objectName;
        const char* label;
        int top;
    };
    const NameField names[] = {
        {tenderNameEdit, "tenderNameEdit", "Bezeichnung der Ausschreibung", 112},
        {clientNameEdit, "clientNameEdit", "Name des Auftraggebers", 156},
        {bidderNameEdit, "bidderNameEdit", "Name des Auftragnehmers (Bieter)", 200},
    };
    for (const NameField& field : names) {
        addLabel(client(), field.label, 8, field.top);
        field.edit->setObjectName(QString::fromLatin1(field.objectName));
        field.edit->setGeometry(8, field.top + 16, 376, 22);
        // No cut at the field's limit: a longer name, typed or pasted, stays whole and is
        // refused in words (status line, "Weiter").
    }

    // The bidder's address, shown only for a bid that may go out as X84.
    addressBox_ = new QWidget(client());
    addressBox_->setObjectName(QStringLiteral("addressBox"));
    addressBox_->setGeometry(0, 244, clientWidth, addressHeight);
    struct AddressField {
        QLineEdit* edit;
        const char* objectName;
        const char* label;
        int left, width;
    };
    const AddressField address[] = {
        {streetEdit, "streetEdit", "Straße und Hausnummer", 8, 200},
        {postcodeEdit, "postcodeEdit", "PLZ", 214, 56},
        {cityEdit, "cityEdit", "Ort", 276, 108},
    };
    for (const AddressField& field : address) {
        addLabel(addressBox_, field.label, field.left, 0);
        field.edit->setParent(addressBox_);
        field.edit->setObjectName(QString::fromLatin1(field.objectName));
        field.edit->setGeometry(field.left, 16, field.width, 22);
        // Not cut at the X84's limit either: a longer entry is refused in words in step 3.
    }
    addressBox_->hide();

    QFrame* position = addPanel(client(), {8, 248, 376, 62});
    QLabel* positionTitle = addLabel(position, "Koordinaten der ersten Angebotsposition in der Tabelle:", 8, 6);
    setBold(positionTitle);
    positionTitle->adjustSize();
    addLabel(position, "Zeile:", 8, 34);
    firstRowSpin->setParent(position);
    firstRowSpin->setObjectName(QStringLiteral("firstRowSpin"));
    firstRowSpin->setGeometry(88, 30, 64, 22);
    firstRowSpin->setRange(firstRowMinimum, firstRowMaximum);
    firstRowSpin->setValue(8);
    addLabel(position, "Spalte:", 200, 34);
    firstColumnEdit->setParent(position);
    firstColumnEdit->setObjectName(QStringLiteral("firstColumnEdit"));
    firstColumnEdit->setGeometry(284, 30, 28, 22);
    firstColumnEdit->setReadOnly(true);
    // A fixed display, not an entry: Tab passes it by.
    firstColumnEdit->setFocusPolicy(Qt::NoFocus);
    firstColumnEdit->setMaxLength(1);
    firstColumnEdit->setText(QStringLiteral("A"));
    firstColumnEdit->setAlignment(Qt::AlignCenter);
    setBold(firstColumnEdit);

    QFrame* bid = addPanel(client(), {8, 316, 376, 92});
    addLabel(bid, "Kurzbezeichnung der Währung:", 8, 12);
    currencyEdit->setParent(bid);
    currencyEdit->setObjectName(QStringLiteral("currencyEdit"));
    currencyEdit->setGeometry(190, 8, 56, 22);
    currencyEdit->setText(QStringLiteral("Euro"));
    addLabel(bid, "maximal 4 Buchstaben", 254, 12);
    addLabel(bid, "Mehrwertsteuer in Prozent:", 8, 40);
    vatEdit->setParent(bid);
    vatEdit->setObjectName(QStringLiteral("vatEdit"));
    vatEdit->setGeometry(190, 36, 56, 22);
    vatEdit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    vatEdit->setText(QStringLiteral("19"));
    transferTextsBox->setParent(bid);
    transferTextsBox->setObjectName(QStringLiteral("transferTextsBox"));
    transferTextsBox->setGeometry(8, 64, 300, 20);
    transferTextsBox->setChecked(true);

    backButton->setObjectName(QStringLiteral("backButton"));
    backButton->setGeometry(8, 418, 116, 27);
    nextButton->setObjectName(QStringLiteral("nextButton"));
    nextButton->setGeometry(268, 418, 116, 27);
    nextButton->setEnabled(false);

    statusLine->setObjectName(QStringLiteral("statusLine"));
    statusBar()->addWidget(statusLine, 1);
    for (QLineEdit* edit : {tenderNameEdit, clientNameEdit, bidderNameEdit, currencyEdit, vatEdit})
        connect(edit, &QLineEdit::textChanged, this, [this] { updateStatus(); });

    rowCheckTimer->setObjectName(QStringLiteral("rowCheckTimer"));
    rowCheckTimer->setInterval(rowCheckDelayMs);
    rowCheckTimer->setSingleShot(true);
    // Every change of the row starts the quiet time anew.
    connect(firstRowSpin, &QSpinBox::valueChanged, rowCheckTimer, qOverload<>(&QTimer::start));

    setHint(tenderNameEdit, "Bitte geben Sie die Projektbezeichnung ein");
    setHint(clientNameEdit, "Bitte geben Sie den Namen des Auftraggebers ein");
    setHint(bidderNameEdit, "Bitte geben Sie den Namen des Bieters ein");
    setHint(firstRowSpin, "Bitte die Zeilennummer der ersten Angebotsposition einstellen.");
    for (QLineEdit* edit : {streetEdit, postcodeEdit, cityEdit})
        setHint(edit, "Die Anschrift des Bieters steht in einer Angebotsdatei im Format GAEB DA XML (X84).");
    belowName_ = {position, bid, backButton, nextButton};
    setHint(transferTextsBox,
            "Wenn aktiv, dann werden alle erfassten Positionstexte\rin der GAEB-Datei abgespeichert.");

    setTabOrder(tenderNameEdit, clientNameEdit);
    setTabOrder(clientNameEdit, bidderNameEdit);
    setTabOrder(bidderNameEdit, streetEdit);
    setTabOrder(streetEdit, postcodeEdit);
    setTabOrder(postcodeEdit, cityEdit);
    setTabOrder(cityEdit, firstRowSpin);
    setTabOrder(firstRowSpin, currencyEdit);
    setTabOrder(currencyEdit, vatEdit);
    setTabOrder(vatEdit, transferTextsBox);
    setTabOrder(transferTextsBox, backButton);
    setTabOrder(backButton, nextButton);
    setFirstFocus(tenderNameEdit);
}

BidData ProjectStep::data() const
{
    BidData data;
    data.tenderName = tenderNameEdit->text().toStdString();
    data.clientName = clientNameEdit->text().toStdString();
    data.bidderName = bidderNameEdit->text().toStdString();
    if (addressShown_) {
        data.bidderStreet = streetEdit->text().toStdString();
        data.bidderPostcode = postcodeEdit->text().toStdString();
        data.bidderCity = cityEdit->text().toStdString();
    }
    data.currencyCode = currencyEdit->text().toStdString();
    data.vatPercent = vatRate().value_or(VatRate());
    data.firstPositionRow = firstRowSpin->value();
    data.transferAllTexts = transferTextsBox->isChecked();
    return data;
}

void ProjectStep::showAddress(bool shown)
{
    if (shown == addressShown_) return;
    addressShown_ = shown;
    const int shift = shown ? addressHeight : -addressHeight;
    for (QWidget* widget : belowName_) widget->move(widget->x(), widget->y() + shift);
    addressBox_->setVisible(shown);
    setFixedSize(width(), height() + shift);
}

std::optional<VatRate> ProjectStep::vatRate() const { return readVatRate(vatEdit->text().toStdString()); }

void ProjectStep::setRowVerdict(const QString& reason)
{
    rowVerdict_ = reason;
    updateStatus();
}

QString ProjectStep::statusText() const
{
    const std::vector<EntryMisfit> misfits = entryMisfits(data());
    if (!misfits.empty()) return QString::fromStdString(misfits.front().label + ": " + misfits.front().problem);
    if (!vatRate()) return QStringLiteral("Mehrwertsteuer: 0 bis 30, höchstens eine Nachkommastelle (z. B. 7,5)");
    return rowVerdict_;
}

void ProjectStep::updateStatus()
{
    const QString text = statusText();
    // The whole text in the tooltip where the line is too short for it.
    statusLine->setText(statusLine->fontMetrics().elidedText(text, Qt::ElideRight, clientWidth - 16));
    statusLine->setToolTip(text);
}

}  // namespace wizard::windows
