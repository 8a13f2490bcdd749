/*
 * Tidies the workbook after an error stop. It fits the notes, faulty-lines, rules and positions
 * sheets, then formats the subtotals' price column. One guard covers all the sheets, so the first
 * failure is reported once and the sheets after it stay as they were.
 */
#include "converter/format_after_error.hpp"

namespace converter {

namespace {
void fitAndSelect(host::Worksheet& sheet)
{
    sheet.select();
    sheet.usedRange().autoFit();
    sheet.cells(1, 1).select();
}
}  // namespace

void formatAfterError(WorkbookLayout& layout)
{
    ConversionContext& ctx = layout.context();
    // Progress and the busy cursor are reset before the guard, so they are reset even when fitting
    // fails.
    ctx.ui.setProgress(0);
    ctx.ui.setBusy(false);
    try {
        if (layout.options().exportNotes && layout.notesSheet()) fitAndSelect(*layout.notesSheet());
        if (layout.options().logFaultyLines && layout.faultySheet()) fitAndSelect(*layout.faultySheet());
        if (layout.rulesSheet()) fitAndSelect(*layout.rulesSheet());
        if (layout.positionsSheet()) fitAndSelect(*layout.positionsSheet());
        // Unlike the normal finishing, no "Gesamt" row is written and an empty sheet is kept.
        if (layout.options().createSubtotals && layout.subtotalsSheet()) {
            host::Worksheet& s = *layout.subtotalsSheet();
            s.select();
            s.usedRange().autoFit();
            s.range("B:B").setHorizontalAlignment(host::xl::HAlignRight);
            s.columns("B:B").setColumnWidth(10);
            s.range("B:B").setNumberFormat(ctx.priceFormat);
            s.cells(2, 1).select();
        }
    } catch (const std::exception& e) {
        ctx.reportFailure("GAEB90-Modul, FormatnachFehler\n\n", e);
    }
}

}  // namespace converter
