// Opening OpenDocument spreadsheets (.ods), as LibreOffice saves them in its own format.
//
// An .ods file is a ZIP archive whose first part, "mimetype", names the document type. The
// cells live in content.xml: sheets as <table:table>, rows and cells that a "repeated" count
// stands for several times, values in office:value attributes beside the displayed text, and
// formulas in OpenFormula syntax ("of:=ROUND([.C8]*[.E8];2)") with the result they last had.
//
//     host::Application app(common::LocaleSettings::german());
//     if (host::isOdsPackage("Angebot.ods")) {
//         auto book = host::readOds(app, "Angebot.ods");
//         book->sheet("Positionsteil").displayText(8, 6);     // "1.234,50", as LibreOffice showed it
//     }
//     host::englishFormula("of:=SUM([$'Teil summen'.B2:.B9])");  // "=SUM('Teil summen'!B2:B9)"
#pragma once

#include "common/host/ods/ods_formulas.hpp"  // englishFormula, which the reader applies to every formula
#include "common/host/model/workbook.hpp"
#include "common/host/package/read_limits.hpp"

#include <memory>
#include <string>

namespace host {

/// Whether the file is a ZIP archive whose "mimetype" part names an OpenDocument spreadsheet
/// (or its template). False for anything else, also for a file that is missing or unreadable.
bool isOdsPackage(const std::string& path);

/// Reads the sheets in tab order with their names, the cells' values, formulas with the
/// results the saving program stored, and each cell's number format, into a new workbook
/// of `app`. Dates and times come as the text the file shows for them. Empty cells are
/// never stored, however many a file repeats, and `limits` caps what the parts inflate to
/// and what the model may hold. Throws common::EFileError with a clear German message
/// ("Die Arbeitsmappe … kann nicht gelesen werden: …") for a missing, unreadable or
/// malformed file.
std::unique_ptr<Workbook> readOds(Application& app, const std::string& path, const PackageReadLimits& limits = {});

}  // namespace host
