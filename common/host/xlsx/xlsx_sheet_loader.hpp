// One sheet of an .xlsx file into the model: its columns' widths and formats, its rows'
// outline levels, its cells with their values, formulas and stored results, the view and
// the page setup.
#pragma once

#include "common/host/package/package_reading.hpp"
#include "common/host/model/workbook.hpp"
#include "common/host/xlsx/xlsx_xml_stream.hpp"

#include <string>
#include <vector>

namespace host::xlsx {

/// Loads the sheet whose part `worksheet` is on (at its <worksheet> element) into `sheet`,
/// whose workbook takes the styles, and reads the part to its end. `sharedStrings` and
/// `xfStyles` are the workbook's shared strings and cell formats by index;
/// `recalculatedOnLoad` says the file asks to be recalculated on opening, so the results
/// it stores for formulas the host computes are not kept. Every cell and column the model
/// allocates is charged to `budget`; the XML passes through and is not.
///
/// The sheet's elements count in the order the format gives them: the columns come
/// before the rows, whose cells take their columns' formats into account.
void loadSheet(Worksheet& sheet, XmlStream& worksheet, const std::vector<std::string>& sharedStrings,
               const std::vector<CellStyle>& xfStyles, bool recalculatedOnLoad, MemoryBudget& budget);

}  // namespace host::xlsx
