#include "wizard/windows/findings_window.hpp"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace wizard::windows {

namespace {

// The list's columns, left to right.
enum Column { RowColumn, OzColumn, KindColumn, TextColumn, ColumnCount };
constexpr const char* kColumnTitles[ColumnCount] = {"Zeile", "OZ", "Art", "Befund"};
constexpr int kColumnWidths[ColumnCount] = {56, 110, 64, 0};

// A tree view asks its items for their height without telling them how wide their column
// is, so a wrapped text would keep one line and end in "…". Told the width, a finding's
// row grows to the lines its text needs.
class WrappingDelegate : public QStyledItemDelegate {
public:
    explicit WrappingDelegate(QTreeView* view) : QStyledItemDelegate(view), view_(view) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem sized(option);
        sized.rect = QRect(0, 0, view_->columnWidth(index.column()), 1);
        return QStyledItemDelegate::sizeHint(sized, index);
    }

private:
    QTreeView* view_;
};

QString summaryText(const Bid& bid)
{
    const auto errors = std::count_if(bid.findings.begin(), bid.findings.end(),
                                      [](const BidFinding& finding) { return finding.isError(); });
    const auto notes = static_cast<long>(bid.findings.size()) - errors;
    QString text = QStringLiteral("Die Angebotsprüfung hat %1 Fehler und %2 gefunden.")
                       .arg(errors)
                       .arg(notes == 1 ? QStringLiteral("1 Hinweis") : QStringLiteral("%1 Hinweise").arg(notes));
    if (errors > 0)
        text += QStringLiteral("\nMit Fehlern kann keine Angebotsdatei erstellt werden. Bitte die Arbeitsmappe "
                               "korrigieren und neu öffnen.");
    else
        text += QStringLiteral("\nBitte die Hinweise prüfen. „Trotzdem erstellen“ schreibt das Angebot so, wie es "
                               "unten steht; „Zurück“ schreibt nichts.");
    return text;
}

}  // namespace

FindingsWindow::FindingsWindow(QWidget* parent, const Bid& bid, RowSelected rowSelected)
    : QDialog(parent), summary(new QLabel(summaryText(bid), this)), list(new QTreeWidget(this)),
      writeButton(new QPushButton(QStringLiteral("&Trotzdem erstellen"), this)),
      backButton(new QPushButton(QStringLiteral("&Zurück"), this)), rowSelected_(std::move(rowSelected))
{
    setObjectName(QStringLiteral("findingsWindow"));
    setWindowTitle(QStringLiteral("Bietvaro - Angebotsprüfung"));
    setModal(true);
    summary->setObjectName(QStringLiteral("summary"));
    summary->setWordWrap(true);

    list->setObjectName(QStringLiteral("findings"));
    list->setRootIsDecorated(false);
    list->setAlternatingRowColors(true);
    list->setColumnCount(ColumnCount);
    QStringList titles;
    for (const char* title : kColumnTitles) titles << QString::fromUtf8(title);
    list->setHeaderLabels(titles);
    for (int c = 0; c < ColumnCount; ++c)
        if (kColumnWidths[c] > 0) list->setColumnWidth(c, kColumnWidths[c]);
    list->header()->setStretchLastSection(true);
    list->setWordWrap(true);
    list->setItemDelegate(new WrappingDelegate(list));
    // A wider or narrower column wraps the texts anew.
    connect(list->header(), &QHeaderView::sectionResized, list, &QTreeWidget::doItemsLayout);
    for (const BidFinding& finding : bid.findings) {
        auto* item = new QTreeWidgetItem(list);
        if (finding.sheetRow > 0) item->setText(RowColumn, QString::number(finding.sheetRow));
        item->setText(OzColumn, QString::fromStdString(finding.oz));
        item->setText(KindColumn, finding.isError() ? QStringLiteral("Fehler") : QStringLiteral("Hinweis"));
        item->setText(TextColumn, QString::fromStdString(finding.text));
        item->setToolTip(TextColumn, QString::fromStdString(finding.text));
        item->setData(RowColumn, Qt::UserRole, finding.sheetRow);
        for (int c = 0; c < ColumnCount; ++c) item->setTextAlignment(c, Qt::AlignLeft | Qt::AlignTop);
        if (finding.isError()) item->setForeground(KindColumn, QColor(0xC0, 0, 0));
    }
    connect(list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        const int row = item->data(RowColumn, Qt::UserRole).toInt();
        if (row > 0 && rowSelected_) rowSelected_(row);
    });

    writeButton->setObjectName(QStringLiteral("writeButton"));
    backButton->setObjectName(QStringLiteral("backButton"));
    writeButton->setVisible(!bid.hasErrors());
    connect(writeButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(backButton, &QPushButton::clicked, this, &QDialog::reject);
    // Going back writes nothing, so it is the safe answer to Return and Escape alike.
    backButton->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(writeButton);
    buttons->addWidget(backButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summary);
    layout->addWidget(list, 1);
    layout->addLayout(buttons);
    resize(760, 420);
}

bool FindingsWindow::review(QWidget* parent, const Bid& bid, RowSelected rowSelected)
{
    FindingsWindow window(parent, bid, std::move(rowSelected));
    return window.exec() == QDialog::Accepted && !bid.hasErrors();
}

}  // namespace wizard::windows
