#include "wizard/priced_workbook.hpp"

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
    FirstRowCheck check = pos_check(cellText(row, 1), row);
    if (!check.passed || check.LongOz) return check;
    if (!longNumbersFound_) {
        // Looked for once: the row field changes often, the workbook never.
        for (int r = 1; r <= sheet_->lastRow(); ++r) {
            const host::Cell* quantity = sheet_->cellAt(r, 3);
            if (!quantity || quantity->kind == host::CellKind::Empty) continue;
            if (pos_toolong(sheet_->displayText(r, 1)) >= 10) longNumberRows_.push_back(r);
        }
        longNumbersFound_ = true;
    }
    check.LongOz = std::any_of(longNumberRows_.begin(), longNumberRows_.end(), [&](int r) { return r >= row; });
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
