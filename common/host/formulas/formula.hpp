// The formula engine: computes the formula shapes the programs write, in English syntax.
//
//     =ROUND(x,n)   =$C$12*$E$12   =$F$9/$E$9   =SUM(Positionsteil!$F$9:$F$20)
//     =ROUND(SUM($B$2:$B$4),2)
//
// Empty cells count as 0, text that reads as a number as that number, rounding is half
// away from zero, and a division by zero gives "#DIV/0!". Any other formula is kept as
// written and has no computed value: it is never computed wrong.
#pragma once

#include "common/host/model/workbook.hpp"

#include <string_view>

namespace host {

/// The value of `formula` (with or without its leading "=") on `sheet`. Precedent
/// values come from Worksheet::operandValue, so chains compute whatever the order of writing.
FormulaValue evaluateFormula(std::string_view formula, const Worksheet& sheet);

/// Whether the engine computes formulas of this shape, with or without the leading "=".
/// Such a formula can still have no value on a sheet: when a sheet it names is missing,
/// a precedent has no value, or its references run in a circle.
///
///     isComputedFormula("=ROUND($C$8*$E$8,2)");  // true
///     isComputedFormula("=VLOOKUP(A1,B:C,2)");   // false
bool isComputedFormula(std::string_view formula);

}  // namespace host
