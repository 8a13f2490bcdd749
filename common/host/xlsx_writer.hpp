// Saving a workbook as an Office Open XML file (.xlsx) with libxlsxwriter.
#pragma once

#include "common/host/workbook.hpp"

#include <string>

namespace host {

/// Writes every sheet in tab order with names, the active sheet and selected cell,
/// values, formulas with their computed values, formats, column widths, outline groups,
/// frozen panes, zoom and page setup. Throws common::EFileError when the file cannot be written.
///
///     host::writeXlsx(book, "/tmp/bill.xlsx");
void writeXlsx(const Workbook& book, const std::string& path);

}  // namespace host
