#include "wizard/windows/positions_preview.hpp"

#include "common/host/model/workbook.hpp"

#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>

#include <algorithm>

namespace wizard::windows {

namespace {

// Widths fitting what the columns hold: ordinal number, text, quantity, unit, two prices.
constexpr int kColumnWidths[PositionsModel::columnsShown] = {96, 260, 80, 48, 90, 100};

constexpr struct {
    int host;
    Qt::Alignment shown;
} kAlignments[] = {
    {host::xl::HAlignLeft, Qt::AlignLeft},
    {host::xl::HAlignCenter, Qt::AlignHCenter},
    {host::xl::HAlignRight, Qt::AlignRight},
};

}  // namespace

PositionsModel::PositionsModel(const PricedWorkbook& book, int minimumRows, QObject* parent)
    : QAbstractTableModel(parent), book_(book), rows_(std::max(book.positionsSheet().lastRow(), minimumRows))
{
}

int PositionsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int PositionsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columnsShown; }

QVariant PositionsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    const int row = index.row() + 1;
    const int column = index.column() + 1;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        std::string text = book_.cellText(row, column);
        if (text.empty()) return {};
        return QString::fromStdString(text);
    }
    case Qt::TextAlignmentRole: {
        const host::Worksheet& sheet = book_.positionsSheet();
        const host::CellStyle style = sheet.effectiveStyle(row, column);
        Qt::Alignment horizontal = Qt::AlignLeft;
        const host::Cell* cell = sheet.cellAt(row, column);
        if (cell && (cell->kind == host::CellKind::Number || cell->kind == host::CellKind::Formula))
            horizontal = Qt::AlignRight;
        if (style.horizontalAlignment)
            for (const auto& entry : kAlignments)
                if (entry.host == *style.horizontalAlignment) horizontal = entry.shown;
        return QVariant::fromValue(horizontal | Qt::AlignVCenter);
    }
    case Qt::FontRole: {
        const host::CellStyle style = book_.positionsSheet().effectiveStyle(row, column);
        if (!style.bold.value_or(false)) return {};
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    default: return {};
    }
}

QVariant PositionsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) return QString::fromStdString(host::columnName(section + 1));
    return section + 1;
}

PositionsPreview::PositionsPreview(const PricedWorkbook& book, int minimumRows, QWidget* parent)
    : QMainWindow(parent), model_(new PositionsModel(book, minimumRows, this)), view_(new QTableView(this))
{
    setObjectName(QStringLiteral("positionsPreview"));
    setWindowTitle(QStringLiteral("Positionsteil – Vorschau (%1)")
                       .arg(QFileInfo(QString::fromStdString(book.workbookPath())).fileName()));
    // The wizard keeps the keyboard; the preview is there to be looked at.
    setAttribute(Qt::WA_ShowWithoutActivating);

    view_->setObjectName(QStringLiteral("positionsView"));
    view_->setModel(model_);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setWordWrap(false);
    // Fixed row heights: a view that measured its rows would read every cell of the sheet.
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 6);
    for (int column = 0; column < PositionsModel::columnsShown; ++column)
        view_->setColumnWidth(column, kColumnWidths[column]);
    view_->horizontalHeader()->setStretchLastSection(true);
    setCentralWidget(view_);
    resize(760, 560);
}

void PositionsPreview::markRow(int row)
{
    if (row < 1 || row > model_->rowCount()) {
        view_->clearSelection();
        return;
    }
    const QModelIndex first = model_->index(row - 1, 0);
    view_->setCurrentIndex(first);
    view_->selectRow(row - 1);
    view_->scrollTo(first, QAbstractItemView::PositionAtCenter);
}

int PositionsPreview::markedRow() const
{
    const QModelIndexList rows = view_->selectionModel()->selectedRows();
    return rows.isEmpty() ? 0 : rows.first().row() + 1;
}

int PositionsPreview::widthForColumns() const
{
    int columns = 0;
    for (int width : kColumnWidths) columns += width;
    // The row numbers' header is as wide as the highest number needs; the vertical scroll
    // bar is always there, as the sheet is longer than any window.
    const int rowNumbers = view_->verticalHeader()->sizeHint().width();
    const int scrollBar = view_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view_->verticalScrollBar());
    return rowNumbers + columns + scrollBar + 2 * view_->frameWidth();
}

void PositionsPreview::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) emit activated();
}

}  // namespace wizard::windows
