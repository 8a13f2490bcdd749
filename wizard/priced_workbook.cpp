/*
 * Opens the workbook in a host application of its own, keeps a pointer to its positions sheet, and
 * answers questions about column A for the wizard's row entry. checkFirstRow first runs ozCheck on
 * the row. It then looks for an overlong ordinal number at or below that row. The whole sheet is
 * scanned for these only once; the sorted rows are cached in mutable members, so later checks only
 * search that list.
 */
#include "wizard/priced_workbook.hpp"

#include "wizard/bid_check.hpp"
#include "wizard/priced_sheet.hpp"

#include "common/host/workbook_files.hpp"
#include "common/positions_sheet.hpp"

#include <algorithm>

namespace wizard {

namespace sheet_layout = common::positions_sheet;

PricedWorkbook::PricedWorkbook(const std::string& path, const common::LocaleSettings& locale)
    : path_(path), host_(std::make_unique<host::Application>(locale))
{
    host_->sheetsInNewWorkbook = 1;
    host::Workbook& book = host::openWorkbook(*host_, path);
    sheet_ = &book.sheet(sheet_layout::kSheetName);
    sheet_->select();
    host::Range used = sheet_->usedRange();
    // An empty used range can report a last row above its first; the count is then 0 instead of
    // what rowCount would give.
    sheetRowCount_ = used.lastRow() >= used.firstRow() ? used.rowCount() : 0;
    sheet_->setSelection(sheet_layout::kFirstPositionRow, sheet_layout::kOzColumn);
}

std::string PricedWorkbook::cellText(int row, int column) const
{
    if (row < 1 || column < 1) return {};
    return sheet_->displayText(row, column);
}

std::string PricedWorkbook::ozAt(int row) const { return cellText(row, sheet_layout::kOzColumn); }

FirstRowCheck PricedWorkbook::checkFirstRow(int row) const
{
    const std::string text = ozAt(row);
    FirstRowCheck check = ozCheck(text, row);
    // A failed check needs no further look, and one that already found a long number keeps it.
    if (!check.passed || check.hasLongOz) return check;
    if (needsLongFormat(text)) {
        check.hasLongOz = true;
        check.longOzRow = row;
        check.longOz = text;
        return check;
    }
    if (!longNumbersFound_) {
        // Looked for once: the row field changes often, the workbook never.
        for (int r = 1; r <= sheet_->lastRow(); ++r) {
            const std::string oz = ozAt(r);
            // Rows are pushed in increasing order, which keeps the list sorted for the lower_bound
            // below.
            if (looksLikeOz(oz) && needsLongFormat(oz)) longNumberRows_.push_back(r);
        }
        longNumbersFound_ = true;
    }
    // Finds the first long-number row at or after `row`: with cached rows {12, 40} and row 20 it
    // finds 40; with row 41 it finds none.
    auto found = std::lower_bound(longNumberRows_.begin(), longNumberRows_.end(), row);
    if (found != longNumberRows_.end()) {
        check.hasLongOz = true;
        check.longOzRow = *found;
        check.longOz = ozAt(*found);
    }
    return check;
}

int PricedWorkbook::firstPositionRow() const
{
    for (int r = 2; r <= sheet_->lastRow(); ++r) {
        const host::Cell* quantity = sheet_->cellAt(r, sheet_layout::kQuantityColumn);
        if (quantity && quantity->kind != host::CellKind::Empty && ozCheck(ozAt(r), r).passed) return r;
    }
    return 0;
}

void PricedWorkbook::selectRow(int row)
{
    if (row >= 1) sheet_->setSelection(row, 1);
}

}  // namespace wizard
