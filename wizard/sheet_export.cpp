/*
 * Exports the sheet to CSV in memory with the locale's list separator. It cuts the heading lines,
 * records how many DelHeadlines removed, and loads the rest into the table.
 */
#include "wizard/sheet_export.hpp"

#include "common/host/csv_export.hpp"

namespace wizard {

// A zero separator means the locale names none.
char exportSeparator(const common::LocaleSettings& locale) { return locale.listSeparator ? locale.listSeparator : ','; }

PositionsTable exportPositionsTable(const host::Worksheet& sheet, const common::LocaleSettings& locale)
{
    char separator = exportSeparator(locale);
    std::string csv = host::exportCsv(sheet, separator);
    PositionsTable result;
    result.RemovedLineCount = DelHeadlines(csv);
    result.table.LoadFromCSV(csv, separator);
    return result;
}

}  // namespace wizard
