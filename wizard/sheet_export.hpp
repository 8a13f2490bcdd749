// The start of every bid run: the active sheet of the priced workbook exported as the
// spreadsheet program's local CSV would write it, heading lines of a foreign layout cut,
// and the rest loaded into the table the writers read. The export stays in memory:
// bid prices are confidential and never pass through a shared temp folder.
//
//     wizard::PositionsTable t = wizard::exportPositionsTable(book.PositionsSheet(), locale);
//     t.table.cell(0, 7);     // column A of sheet row 8 when nothing was cut
#pragma once

#include "wizard/csv_table.hpp"

#include "common/host/workbook.hpp"
#include "common/locale_settings.hpp"

namespace wizard {

struct PositionsTable {
    CsvTable table;
    int RemovedLineCount = 0;
};

/// The list separator the export uses: the locale's, "," when it names none.
char exportSeparator(const common::LocaleSettings& locale);

/// Exports `sheet` with the locale's separators and number display, cuts the heading
/// lines and loads the table. Throws what the host throws.
PositionsTable exportPositionsTable(const host::Worksheet& sheet, const common::LocaleSettings& locale);

}  // namespace wizard
