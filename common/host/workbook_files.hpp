// Opening and saving workbooks: the one place that knows which file format goes with which
// step, so the workbook model itself knows none.
//
//     host::Application app(common::LocaleSettings::german());
//     host::Workbook& book = host::openWorkbook(app, "Angebot.ods");  // active in `app`
//     book.sheet(1).cells(8, 6).setValue(12.5);
//     host::saveWorkbookAs(book, "Angebot.xlsx");                      // book.path() is it now
#pragma once

#include "common/host/model/workbook.hpp"

#include <string>

namespace host {

/// Workbooks.Open: reads an .xlsx, .xlsm or .ods file (told apart by content, not by name)
/// into `app`, where it becomes the active workbook. Throws EFileError.
Workbook& openWorkbook(Application& app, const std::string& path);

/// SaveAs: writes the workbook as an Office Open XML file (.xlsx), which it then has as its
/// path. Throws EFileError and keeps the old path when the file cannot be written.
void saveWorkbookAs(Workbook& book, const std::string& path);

}  // namespace host
