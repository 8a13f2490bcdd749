// formatAfterError tidies the workbook after an error stop, so that what was read
// so far can be looked at: the sheets fitted to their texts, the subtotals' column
// formatted, the host shown.
#pragma once

#include "converter/workbook_layout.hpp"

namespace converter {

/// Fits "Hinweistext", "Fehlerhafte Zeilen", "Regelungen" (when they were created),
/// "Positionsteil" and "Teilsummen". A failure shows
/// "GAEB90-Modul, FormatnachFehler\n\n" + class + " : " + text and skips the rest.
void formatAfterError(WorkbookLayout& layout);

}  // namespace converter
