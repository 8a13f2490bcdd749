// How a number looks under a cell's number format, as a desktop spreadsheet program
// shows it and writes it to a CSV file in the user's locale. Codes are the locale-free
// ones that files store; the locale gives the separators when the number is shown.
//
//     displayNumber(1234.5, "#,##0.00 [$€-407]", german)       // "1.234,50 €"
//     displayNumber(-1234.5, "#,##0.00_);(#,##0.00)", english)  // "(1,234.50)"
//     displayNumber(0.125, "0.0%", german)                      // "12,5%"
#pragma once

#include "common/locale_settings.hpp"

#include <string>
#include <string_view>

namespace host {

/// The text a cell shows for `value` under the locale-free format `code`, with the
/// locale's decimal and thousands separators.
///
/// - "General", "@" or no format: the shortest form with at most 15 significant digits
///   ("0,1", "1E+20"); so does a section written "General".
/// - Digit placeholders "0" (a digit, or 0), "#" (a digit or nothing), "?" (a digit or a
///   blank), "." for the decimal separator, "," between them for grouping and after them
///   for thousands ("0,"), "%" taking the value times 100, "E+00" for an exponent.
///   Digits are rounded half away from zero.
/// - Literals as spreadsheets write them: "text", \x, a blank for _x, nothing for the
///   fill *x, currency and locale tags ("[$€-407]" shows "€"); colours are ignored.
/// - Up to three sections, "positive;negative;zero": a negative number in a section of
///   its own shows no sign of its own; with one section it gets a leading "-", unless
///   its digits round to zero ("0,00" for -0.001). An empty section shows nothing.
///   Conditions ("[<0]") choose a section too.
/// - Dates and times by serial day number ("dd.mm.yyyy", "h:mm:ss", "[h]:mm", "AM/PM",
///   month and day names in German or English); a date out of range shows as General.
///   The built-in short date "mm-dd-yy" shows in the locale's short date order.
/// - Fractions ("# ?/?") show as General.
///
///     displayNumber(1234.5, "#,###,##0.00", german)  // "1.234,50"
std::string displayNumber(double value, std::string_view code, const common::LocaleSettings& locale);

}  // namespace host
