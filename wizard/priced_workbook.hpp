// The priced workbook that step 1 opens: the host holding it and its sheet "Positionsteil".
// The wizard reads it with the project's own host, so it takes what Excel, LibreOffice or
// the converter saved (.xlsx, .xlsm, .ods) with the values those programs stored.
//
//     wizard::PricedWorkbook book("angebot.xlsx", locale);  // throws when it cannot
//     book.ozAt(8);                                         // "01.02.0010"
//     book.sheetRowCount();                                 // rows of the used range
#pragma once

#include "wizard/entry_checks.hpp"

#include "common/host/model/workbook.hpp"
#include "common/locale_settings.hpp"

#include <memory>
#include <string>
#include <vector>

namespace wizard {

class PricedWorkbook {
public:
    /// Opens the workbook and takes its sheet "Positionsteil", which becomes the active
    /// sheet. Throws common::EFileError for a file that is no workbook and
    /// common::EHostError for a workbook without that sheet.
    PricedWorkbook(const std::string& path, const common::LocaleSettings& locale);

    const std::string& workbookPath() const { return path_; }
    /// The opened workbook, for what it says about itself (its document properties).
    const host::Workbook& workbook() const { return sheet_->workbook(); }
    host::Worksheet& positionsSheet() { return *sheet_; }
    const host::Worksheet& positionsSheet() const { return *sheet_; }
    /// Rows of the used range of "Positionsteil" when it was opened.
    int sheetRowCount() const { return sheetRowCount_; }
    /// A cell's value as the cell shows it; empty outside the sheet's cells.
    std::string cellText(int row, int column) const;
    /// The OZ of a row of "Positionsteil" as its cell shows it.
    std::string ozAt(int row) const;
    /// `checkRowEntry` on this workbook: ozCheck of column A at `row`. hasLongOz is also set
    /// when a number in column A from that row on has 10 or more characters besides its
    /// dots or more than four area levels, since a D84 could carry that number only cut.
    FirstRowCheck checkFirstRow(int row) const;

    /// The first row whose column A passes the row check and whose column C holds a
    /// quantity: the first position of a converted bill. 0 when there is none.
    int firstPositionRow() const;

    /// Marks a row in the workbook, as the error routine does with an offending row.
    void selectRow(int row);

private:
    std::string path_;
    std::unique_ptr<host::Application> host_;
    host::Worksheet* sheet_ = nullptr;
    int sheetRowCount_ = 0;
    mutable std::vector<int> longNumberRows_;  // rows of numbers too long for a D84
    mutable bool longNumbersFound_ = false;
};

}  // namespace wizard
