// Shared formulas of an .xlsx sheet: the file stores the formula once, in its master cell,
// and the other cells of the range name only the master; each of them holds the master's
// formula moved by its distance from the master.
#pragma once

#include <string>
#include <string_view>

namespace host::xlsx {

/// A shared formula's text moved from its master cell by (rows, columns), as the
/// spreadsheet fills a formula down or across: relative references move, those with "$"
/// stay. A reference moved off the sheet becomes "#REF!".
///
///     shiftFormula("ROUND($C$8*E8,2)", 2, 0)  // "ROUND($C$8*E10,2)"
std::string shiftFormula(std::string_view f, int rows, int columns);

}  // namespace host::xlsx
