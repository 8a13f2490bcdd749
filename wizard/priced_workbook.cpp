#include "wizard/priced_workbook.hpp"

#include "wizard/bid_check.hpp"
#include "wizard/priced_sheet.hpp"

#include "common/host/workbook_files.hpp"

#include <algorithm>

namespace wizard {

PricedWorkbook::PricedWorkbook(const std::string& path, const common::LocaleSettings& locale)
    : path_(path), ExcelApp(host::Axl_1(locale))
{
    ExcelApp->sheetsInNewWorkbook = 1;
    host::Workbook& book = host::openWorkbook(*ExcelApp, path);
    sheet_ = &book.sheet("Positionsteil");
    sheet_->select();
    host::Range used = sheet_->usedRange();
    sheetRowCount_ = used.lastRow() >= used.firstRow() ? used.rowCount() : 0;
    sheet_->setSelection(8, 1);
}

std::string PricedWorkbook::cellText(int row, int column) const
{
    if (row < 1 || column < 1) return {};
    return sheet_->displayText(row, column);
}

FirstRowCheck PricedWorkbook::checkFirstRow(int row) const
{
    const std::string text = cellText(row, 1);
    FirstRowCheck check = pos_check(text, row);
    if (!check.passed || check.LongOz) return check;
    if (needsLongFormat(text)) {
        check.LongOz = true;
        check.longOzRow = row;
        check.longOz = text;
        return check;
    }
    if (!longNumbersFound_) {
        // Looked for once: the row field changes often, the workbook never.
        for (int r = 1; r <= sheet_->lastRow(); ++r) {
            const std::string oz = sheet_->displayText(r, 1);
            if (looksLikeOz(oz) && needsLongFormat(oz)) longNumberRows_.push_back(r);
        }
        longNumbersFound_ = true;
    }
    auto found = std::lower_bound(longNumberRows_.begin(), longNumberRows_.end(), row);
    if (found != longNumberRows_.end()) {
        check.LongOz = true;
        check.longOzRow = *found;
        check.longOz = cellText(*found, 1);
    }
    return check;
}

int PricedWorkbook::firstPositionRow() const
{
    for (int r = 2; r <= sheet_->lastRow(); ++r) {
        const host::Cell* quantity = sheet_->cellAt(r, 3);
        if (quantity && quantity->kind != host::CellKind::Empty && pos_check(cellText(r, 1), r).passed) return r;
    }
    return 0;
}

void PricedWorkbook::selectRow(int row)
{
    if (row >= 1) sheet_->setSelection(row, 1);
}

}  // namespace wizard
