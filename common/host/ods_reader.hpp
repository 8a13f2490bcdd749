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

#include "common/host/workbook.hpp"
#include "common/host/xlsx_reader.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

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
std::unique_ptr<Workbook> readOds(Application& app, const std::string& path, const XlsxReadLimits& limits = {});

/// An OpenFormula formula as stored in a table:formula attribute, in the host's English
/// syntax: references lose their brackets and dots, ";" separates arguments, a sheet is
/// named before "!". Nothing when it cannot be written so: another program's syntax
/// ("ooow:"), or a reference into another file.
///
///     englishFormula("of:=ROUND([.C8]*[.E8];2)")      // "=ROUND(C8*E8,2)"
///     englishFormula("of:=[$Sheet.A1:.B2]")           // "=Sheet!A1:B2"
///     englishFormula("of:=['file:///x.ods'#$S.A1]")   // nothing
std::optional<std::string> englishFormula(std::string_view odfFormula);

}  // namespace host
