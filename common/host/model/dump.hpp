// A readable text form of a workbook, for golden tests and for people comparing two
// conversions (`diff a.txt b.txt`). The same workbook always gives the same text.
//
// Layout, one item per line, sheets in tab order:
//
//     sheet 1 "Teilsummen"
//     sheet 2 "Positionsteil" active
//       view zoom 80, frozen at A8 (rows 1-7), selected A1
//       page landscape, zoom 70, title rows $7:$7, area $A:$F, centered horizontally,
//            margins left 28.35 right 28.35 top 28.35 bottom 28.35 header 0 footer 0
//       columns A:A width 20 {fmt "@", bold}
//       columns E:H width 10 {fmt "#,###,##0.00", align right}
//       outline level 1: rows 11-12, 15-16
//       A1  "Projektname:" {fmt "@", bold}
//       C9  420.5 {fmt "#######0.000", align right}
//       F9  =ROUND($C$9*$E$9,2) -> 1618.93 {fmt "#,###,##0.00", align right}
//       G7  (empty) {fill 36 #FFFF99, border LRTB}
//
// (the page line is one line in the output; it is wrapped here only for reading)
//
// - "view": window zoom; "frozen at <cell> (rows a-b, columns X-Y)" for frozen panes,
//   "split rows N columns M" for a split that is not frozen; the selected cell.
// - "page": orientation, then only what is set: print zoom, title rows, print area,
//   "centered horizontally", margins in points (rounded to 1/100 pt; missing ones left out).
// - "columns": runs of neighbouring columns with the same width and style; the width as the
//   spreadsheet keeps it (whole pixels of the default font, to 1/100 character: 49.4 shows
//   as 49.43), "-" when only the style is set.
// - "outline level L": the rows whose outline level is at least L, as ranges.
// - Cells in row order, then column order: every cell that holds a value or formula or has
//   formatting of its own. Text is quoted ("\"" and "\\" escaped, control characters as
//   \n, \r, \t or \xNN); numbers are locale-free in the shortest form that reads back as the
//   same double; a formula is followed by "->" and its computed value: a number, an error
//   ("#DIV/0!") or "?" when the host does not compute it.
// - {…}: the cell's effective formatting (its column's overlaid by its own) in the order
//   fmt, bold, color (font, as #RRGGBB), fill (palette index and #RRGGBB), border (edges
//   L, R, T, B), align (right, center, left, or the constant's number). Nothing when unformatted.
#pragma once

#include "common/host/model/workbook.hpp"

#include <string>

namespace host {

/// Every sheet in tab order; every non-empty cell with value or formula, computed value
/// and formatting; column settings, outline groups, frozen panes and page setup.
///
///     std::cout << host::dumpWorkbook(book);
std::string dumpWorkbook(const Workbook& book);

/// One sheet as dumpWorkbook shows it, from its "sheet" line on.
std::string dumpSheet(const Worksheet& sheet);

/// A number as the dump writes it: locale-free, shortest exact form ("12.5", "-0.1", "1e+20").
std::string dumpNumber(double value);

}  // namespace host
