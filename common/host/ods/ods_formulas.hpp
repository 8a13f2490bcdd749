// Formulas of an .ods file, which OpenDocument writes in OpenFormula syntax, in the host's
// English syntax.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace host {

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
