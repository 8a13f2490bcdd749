// A sheet saved as "CSV (local settings)", the way desktop spreadsheet programs write
// it: one line per sheet row from row 1 to the last used row, each ended by CR LF;
// on every line the fields of columns A to the last used column, so all lines have as
// many fields; each field the text the cell shows (number format and locale applied),
// joined by the locale's list separator.
//
//     sheet.cells(1, 2).setValue("Kurztext; lang");       // A1 empty
//     sheet.cells(2, 1).setValue(1234.5);                  // A:A formatted "#.##0,00"
//     host::exportCsv(sheet, ';');                         // ;"Kurztext; lang"⏎1.234,50;⏎
//
// where ⏎ stands for CR LF.
#pragma once

#include "common/host/model/workbook.hpp"

#include <iosfwd>
#include <string>
#include <string_view>

namespace host {

/// The sheet as CSV text, fields separated by `separator` (the locale's list
/// separator: ';' in German, ',' in English). A field is put in double quotes when it
/// holds the separator, a double quote, CR or LF, and its quotes are doubled. Empty
/// rows within the used area stay as lines of separators only. An empty sheet gives
/// an empty text.
std::string exportCsv(const Worksheet& sheet, char separator);

/// The same text written to `out` in blocks as it grows, so a large sheet never sits
/// in memory twice. Whether writing succeeded is the stream's state.
void exportCsv(const Worksheet& sheet, char separator, std::ostream& out);

/// Appends one CSV field to `line`, in quotes when it holds `separator`, '"', CR or LF.
///
///     appendCsvField(line, "Beton \"C25/30\"", ';');   // "\"Beton \"\"C25/30\"\"\""
void appendCsvField(std::string& line, std::string_view text, char separator);

}  // namespace host
