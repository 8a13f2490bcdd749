// The open dialog's file filter: written once in the "text|patterns|text|patterns" form,
// handed to the Qt dialog in its "text (patterns);;text (patterns)" form.
#pragma once

#include <string>
#include <string_view>

namespace converter::windows {

/// The filter of the main window's open dialog, in the "text|patterns|..." form.
inline constexpr std::string_view openDialogFilter =
    "GAEB-Dateien (d81-d84, p81, p83, x80-x84, off)|"
    "*.d81;*.d82;*.d83;*.d84;*.p81;*.p83;*.p84;*.x80;*.x81;*.x82;*.x83;*.x84;*.off|"
    "Alle Dateien (*.*)|*.*";

/// Turns a "text|patterns|text|patterns" filter into the Qt form. Each text is kept as it
/// is; its patterns follow in parentheses, separated by blanks instead of ";". "*.*"
/// means every file, also one without an extension, so it becomes "*". A text without
/// patterns gets "*".
///
///     qtFileFilter("Texte|*.txt;*.asc|Alle Dateien (*.*)|*.*")
///     // "Texte (*.txt *.asc);;Alle Dateien (*.*) (*)"
std::string qtFileFilter(std::string_view filter);

}  // namespace converter::windows
