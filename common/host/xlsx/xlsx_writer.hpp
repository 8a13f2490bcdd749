// Saving a workbook as an Office Open XML file (.xlsx) with libxlsxwriter.
#pragma once

#include "common/host/model/workbook.hpp"

#include <string>

namespace host {

/// How the file is produced; the defaults are what the programs use.
struct XlsxWriteOptions {
    /// Stream each sheet's rows to a temporary file instead of holding them: less memory
    /// and faster on large bills. Text is then stored in the cells (inline strings).
    bool constantMemory = true;
    /// Flush the file to the disk before it takes the final name.
    bool syncToDisk = true;
};

/// Writes every sheet in tab order with names, the active sheet and selected cell,
/// values, formulas with their computed values, formats, column widths, outline groups,
/// frozen panes, zoom and page setup. Throws common::EFileError when the file cannot be written.
///
/// The file is written under a temporary name in the same folder and renamed when it is
/// complete, so a failed save never leaves a half-written file under `path`; an existing
/// file of that name is replaced only by a complete one.
///
///     host::writeXlsx(book, "/tmp/bill.xlsx");
void writeXlsx(const Workbook& book, const std::string& path);
void writeXlsx(const Workbook& book, const std::string& path, const XlsxWriteOptions& options);

}  // namespace host
