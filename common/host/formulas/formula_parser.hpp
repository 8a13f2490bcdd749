// Reading a formula and computing it in the same pass, and the error values it yields.
//
// The host computes formula values while it saves workbooks of a million cells, so a
// formula is read by one recursive-descent pass over its text that computes as it reads:
// no syntax tree, no token list, no allocation per token.
//
//     computeFormula("ROUND($C$8*$E$8,2)", &sheet);   // Number, from C8 and E8
//     computeFormula("$F$9/$E$9", &sheet);            // Error "#DIV/0!" when E9 is 0
//     computeFormula("VLOOKUP(A1,B:C,2)", &sheet);    // None: not a formula the host computes
//     computeFormula("ROUND(A1,2)", nullptr);         // Number 0: the shape is one it computes
#pragma once

#include "common/host/model/workbook.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace host::formula {

/// The error values the engine yields. Their order is the order of kErrorTexts.
enum class ErrorValue : std::uint8_t { DivisionByZero, WrongType };

/// How each error value shows in a cell, indexed by ErrorValue.
inline constexpr std::array<std::string_view, 2> kErrorTexts{"#DIV/0!", "#VALUE!"};

/// "#DIV/0!" for ErrorValue::DivisionByZero.
constexpr std::string_view errorText(ErrorValue error) { return kErrorTexts[static_cast<std::size_t>(error)]; }

/// The error value that shows as `text`; nullopt for a text that is not one the engine yields.
std::optional<ErrorValue> errorValueOf(std::string_view text);

/// common::roundHalfAwayFromZero, with the same result, at a fraction of its cost for
/// values that lie clearly away from a half.
double roundHalfAwayFromZero(double value, int decimals);

/// The value of `formula`, written without its leading "=", on `sheet`.
///
/// Numbers, + - * / with the usual precedence, unary minus, parentheses, references
/// (A1, $A$1, A$1, Sheet!A1, 'Sheet name'!A1) and the functions ROUND(x,digits) and
/// SUM(...) over numbers, cells and ranges. Anything else, a sheet that does not exist,
/// a precedent without a value and two different error values meeting in one operation
/// make the whole formula None.
///
/// With `sheet` null only the formula's shape is checked: every reference reads as 0,
/// and the result is None exactly when the engine does not compute formulas of that shape.
FormulaValue computeFormula(std::string_view formula, const Worksheet* sheet);

}  // namespace host::formula
