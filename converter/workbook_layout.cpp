/*
 * Lays out a converted bill in the active workbook: the first sheet becomes the positions sheet,
 * optional sheets for subtotals, notes, faulty lines and rules are added, then headings and each
 * position's cells and formulas are written. Every sheet has its own row counter, which the append
 * methods write at and then advance. LayoutVariant switches features per source kind. The
 * positions methods write through positionsSheet_ unchecked, so namePositionsSheet must come
 * first, and writeHeadings before the first position. The other sheets' append methods do nothing
 * while their sheet is absent.
 */
#include "converter/workbook_layout.hpp"

#include "common/text.hpp"

namespace converter {

namespace {
using namespace common::positions_sheet;
// Indexed by column minus one; the null slot is where the text column falls, and that column takes
// its heading from the variant instead.
const char* const kFixedHeadings[] = {"Ordnungszahl", nullptr, "Menge", "ME", "E-Preis", "G-Preis"};
}  // namespace

// Starts from the struct's defaults and sets flags to false per kind: 2000 also gets its own text
// heading, XML also leaves bid quantities unrounded, and every other kind keeps the defaults.
LayoutVariant LayoutVariant::forKind(SourceKind kind)
{
    LayoutVariant v;
    v.kind = kind;
    switch (kind) {
    case SourceKind::Gaeb2000:
        v.textHeading = "Positiontext";
        v.subtotalsPriceFormatAtCreation = false;
        v.widenTotalColumn = false;
        v.hasFaultySheet = false;
        break;
    case SourceKind::GaebXml:
        v.subtotalsPriceFormatAtCreation = false;
        v.widenTotalColumn = false;
        v.roundBidQuantity = false;
        v.hasFaultySheet = false;
        break;
    default: break;
    }
    return v;
}

WorkbookLayout::WorkbookLayout(ConversionContext& context, LayoutVariant variant) : ctx_(context), variant_(variant) {}

void WorkbookLayout::namePositionsSheet()
{
    // Every positions write goes through the pointer kept here.
    host::Worksheet& sheet = ctx_.app.activeWorkbook().sheet(1);
    sheet.setName(kPositionsSheet);
    positionsSheet_ = &sheet;
}

host::Worksheet& WorkbookLayout::addNamedSheet(const char* name)
{
    host::Workbook& book = ctx_.app.activeWorkbook();
    // The new sheet stands before the active one, which is the leftmost tab while the
    // sheets are created in their order. The added sheet itself is named, so that a call
    // made later with another sheet active can never rename a sheet already in use.
    host::Worksheet& sheet = book.addSheet();
    sheet.setName(name);
    // Selecting the new sheet makes it the active one, so the next sheet added goes in front of
    // it.
    sheet.select();
    return sheet;
}

void WorkbookLayout::createOptionalSheets()
{
    if (options().createSubtotals) {
        host::Worksheet& s = addNamedSheet(kSubtotalsSheet);
        subtotalsSheet_ = &s;
        // "@" is the text number format, so that labels such as ordinal numbers stay as typed.
        s.range("A:A").setNumberFormat("@");
        // Either the value column gets the price format now, or columns C to E are centred
        // instead.
        if (variant_.subtotalsPriceFormatAtCreation)
            s.range("B:B").setNumberFormat(ctx_.priceFormat);
        else
            s.range("C:E").setHorizontalAlignment(host::xl::HAlignCenter);
        s.range("A1:B1").setBold(true);
        s.cells(1, 1).setValue("Bezeichnung");
        s.cells(1, 2).setValue("Wert");
        s.cells(1, 1).select();
        // One event round per sheet keeps the window live while the host works.
        ctx_.ui.pumpMessages();
    }
    if (options().exportNotes) {
        host::Worksheet& s = addNamedSheet(kNotesSheet);
        notesSheet_ = &s;
        s.range("A:A").setNumberFormat("@");
        ctx_.ui.pumpMessages();
    }
    // Needs both the variant and the option; 2000 and XML never get this sheet.
    if (variant_.hasFaultySheet && options().logFaultyLines) {
        host::Worksheet& s = addNamedSheet(kFaultySheet);
        faultySheet_ = &s;
        s.range("A:A").setNumberFormat("@");
        ctx_.ui.pumpMessages();
    }
}

void WorkbookLayout::removeSheet(host::Worksheet* sheet)
{
    if (!sheet) return;
    // Clearing every pointer that holds the sheet makes the later appends skip it instead of
    // writing to a removed sheet.
    for (host::Worksheet** held : {&positionsSheet_, &subtotalsSheet_, &notesSheet_, &faultySheet_, &rulesSheet_})
        if (*held == sheet) *held = nullptr;
    sheet->remove();
}

// Unlike the optional sheets, this one depends on no option: it is made whenever it is called.
void WorkbookLayout::createRulesSheet()
{
    host::Worksheet& s = addNamedSheet(kRulesSheet);
    rulesSheet_ = &s;
    s.range("A:A").setNumberFormat("@");
    ctx_.ui.pumpMessages();
}

void WorkbookLayout::formatTextColumns()
{
    positionsSheet_->select();
    positionsSheet_->range("A:B").setNumberFormat("@");
    positionsSheet_->range("A:A").setBold(true);
}

void WorkbookLayout::writeHeaderRow(int row, const std::string& label, const std::string& value)
{
    positionsSheet_->cells(row, kOzColumn).setValue(label);
    positionsSheet_->cells(row, kTextColumn).setValue(value);
}

std::string WorkbookLayout::headerValue(int row) const { return positionsSheet_->displayText(row, kTextColumn); }

// The answer follows phase_ at each call, so headings and price cells only agree while phase_
// stays the same between them.
bool WorkbookLayout::hasCalcColumns() const
{
    if (!options().useCalcColumns) return false;
    // A GAEB 90 bid carries its prices; it gets no calculation columns.
    return !(variant_.kind == SourceKind::Gaeb90 && phase_ == 84);
}

void WorkbookLayout::writeHeadingTexts()
{
    // styleHeadings later moves the row to the one below the headings.
    positionRow_ = kHeadingRow;
    host::Worksheet& s = *positionsSheet_;
    for (int c = kOzColumn; c <= kTotalColumn; ++c)
        s.cells(kHeadingRow, c).setValue(c == kTextColumn ? variant_.textHeading : kFixedHeadings[c - 1]);
    if (hasCalcColumns()) {
        s.cells(kHeadingRow, kBasePriceColumn).setValue("Basispreis");
        s.cells(kHeadingRow, kFactorColumn).setValue("Faktor");
        // Grey marks the two calculation columns that the unit price formula multiplies.
        s.range("G:H").setInteriorColorIndex(host::xl::ColorIndexGrey);
    }
}

void WorkbookLayout::formatPriceColumns()
{
    host::Worksheet& s = *positionsSheet_;
    s.range("C:C").setHorizontalAlignment(host::xl::HAlignRight);
    s.range("C:C").setNumberFormat(ctx_.quantityFormat);
    s.range("E:H").setHorizontalAlignment(host::xl::HAlignRight);
    s.columns("E:H").setColumnWidth(10);
    s.range("E:H").setNumberFormat(ctx_.priceFormat);
    // Only column F, the one the totals and subtotal sums use, is widened.
    if (variant_.widenTotalColumn) s.columns("F:F").setColumnWidth(12);
}

void WorkbookLayout::styleHeadings()
{
    host::Worksheet& s = *positionsSheet_;
    // The styled headings reach the factor column only when the calculation columns exist.
    int last = hasCalcColumns() ? kFactorColumn : kTotalColumn;
    for (int c = kOzColumn; c <= last; ++c) {
        host::Range cell = s.cells(kHeadingRow, c);
        cell.setInteriorColorIndex(host::xl::ColorIndexLightYellow);
        cell.borderAround(1, 1, 1);
        cell.setBold(true);
        cell.setHorizontalAlignment(host::xl::HAlignCenter);
    }
    startPositionsBelowHeadings();
}

void WorkbookLayout::writeHeadings()
{
    // The texts come first, as the styling leaves the row counter below the heading row.
    writeHeadingTexts();
    formatPriceColumns();
    styleHeadings();
}

// Turquoise and a border mark a cell the user is meant to fill in.
void WorkbookLayout::writeInputCell(int row, int column, double value)
{
    host::Range cell = positionsSheet_->cells(row, column);
    cell.setValue(value);
    cell.setInteriorColorIndex(host::xl::ColorIndexLightTurquoise);
    cell.borderAround(1, 1, 1);
}

// Absolute references; for row 12 with rounding this gives "=ROUND($C$12*$E$12,2)", without it
// "=$C$12*$E$12".
std::string WorkbookLayout::totalFormula(int row) const
{
    std::string n = std::to_string(row);
    if (options().roundPrices) return "=ROUND($C$" + n + "*$E$" + n + ",2)";
    return "=$C$" + n + "*$E$" + n;
}

// The unit price as the product of the two calculation columns, e.g. row 8 rounded:
// "=ROUND($G$8*$H$8,2)".
std::string WorkbookLayout::unitPriceFormula(int row) const
{
    std::string n = std::to_string(row);
    if (options().roundPrices) return "=ROUND($G$" + n + "*$H$" + n + ",2)";
    return "=$G$" + n + "*$H$" + n;
}

// The quantity recovered from total and unit price, e.g. row 7: "=ROUND($F$7/$E$7,3)", unrounded
// for XML.
std::string WorkbookLayout::bidQuantityFormula(int row) const
{
    std::string n = std::to_string(row);
    if (variant_.roundBidQuantity) return "=ROUND($F$" + n + "/$E$" + n + ",3)";
    return "=$F$" + n + "/$E$" + n;
}

// Writes the ordinal number at the current row without advancing; completePosition fills the rest
// of the same row and then advances.
void WorkbookLayout::beginPosition(std::string_view oz)
{
    positionsSheet_->select();
    positionsSheet_->cells(positionRow_, kOzColumn).setValue(oz);
}

void WorkbookLayout::completePosition(const TenderPositionCells& cells)
{
    const int row = positionRow_;
    // Without a quantity the cell stays empty.
    if (cells.quantity) positionsSheet_->cells(row, kQuantityColumn).setValue(*cells.quantity);
    positionsSheet_->cells(row, kUnitColumn).setValue(cells.unit);
    writePriceInputs(row, cells.knownUnitPrice);
    if (cells.withTotal) positionsSheet_->cells(row, kTotalColumn).setFormula(totalFormula(row));
    if (cells.kindLabel) writeKindLabel(row, *cells.kindLabel);
    ++positionRow_;
}

void WorkbookLayout::completePosition(const BidPositionCells& cells)
{
    const int row = positionRow_;
    // The lambda captures the row, so both branches write the same formula.
    auto quantityFormula = [&] { positionsSheet_->cells(row, kQuantityColumn).setFormula(bidQuantityFormula(row)); };
    if (cells.unitPriceAsInput) {
        writePriceInputs(row, cells.unitPrice);
        if (cells.quantityFromPrices) quantityFormula();
    } else {
        if (cells.quantityFromPrices) quantityFormula();
        if (cells.unitPrice) positionsSheet_->cells(row, kUnitPriceColumn).setValue(*cells.unitPrice);
    }
    // In a bid the total is a written value, not a formula.
    if (cells.total) positionsSheet_->cells(row, kTotalColumn).setValue(*cells.total);
    if (cells.kindLabel) writeKindLabel(row, *cells.kindLabel);
    ++positionRow_;
}

// With calculation columns the known price is the base price; the unit price column then holds the
// formula.
void WorkbookLayout::writeKnownUnitPrice(int row, double unitPrice)
{
    positionsSheet_->cells(row, hasCalcColumns() ? kBasePriceColumn : kUnitPriceColumn).setValue(unitPrice);
}

void WorkbookLayout::writeText(int row, std::string_view text) { positionsSheet_->cells(row, kTextColumn).setValue(text); }

// Writes into the text column, over any text already in that cell.
void WorkbookLayout::writeKindLabel(int row, std::string_view label)
{
    host::Range cell = positionsSheet_->cells(row, kTextColumn);
    cell.setValue(label);
    cell.setFontColor(host::xl::ColorRed);
}

const host::Cell* WorkbookLayout::textAt(int row) const { return positionsSheet_->cellAt(row, kTextColumn); }

// A known price of 12.5 gives base 12.5, factor 1 and a unit price formula worth 12.5; an unknown
// price gives 0.
void WorkbookLayout::writePriceInputs(int row, std::optional<double> knownUnitPrice)
{
    if (hasCalcColumns()) {
        positionsSheet_->cells(row, kUnitPriceColumn).setFormula(unitPriceFormula(row));
        writeInputCell(row, kBasePriceColumn, knownUnitPrice.value_or(0));
        writeInputCell(row, kFactorColumn, 1);
    } else {
        writeInputCell(row, kUnitPriceColumn, knownUnitPrice.value_or(0));
    }
}

void WorkbookLayout::groupLongText(int firstRow, std::string_view areaTitle)
{
    const std::string title = common::asciiUpper(areaTitle);
    // Walks back from the last written row, leaving out trailing rows whose text holds the area
    // title case-insensitively; an empty or non-text cell stops the walk.
    int lastRow = positionRow_ - 1;
    while (lastRow >= firstRow) {
        // For first row 10 and next row 15, row 14 holding the title is left out, and if row 13
        // does not hold it the group is 10:13.
        const host::Cell* cell = textAt(lastRow);
        if (!cell || cell->kind != host::CellKind::Text || common::asciiUpper(cell->text).find(title) == std::string::npos)
            break;
        --lastRow;
    }
    // Nothing written (only empty lines): no group, rather than grouping rows above.
    if (lastRow >= firstRow) positionsSheet_->rows(std::to_string(firstRow) + ":" + std::to_string(lastRow)).group();
}

// For rows 5 to 9: "=SUM(Positionsteil!$F$5:$F$9)".
std::string WorkbookLayout::subtotalFormula(int firstRow, int lastRow)
{
    return "=SUM(Positionsteil!$F$" + std::to_string(firstRow) + ":$F$" + std::to_string(lastRow) + ")";
}

bool WorkbookLayout::rowsBeyondSheet() const
{
    // Checks the positions, notes, faulty and rules counters; the subtotals row is not checked.
    return positionRow_ > kSheetRows || notesRow_ > kSheetRows || faultyRow_ > kSheetRows || rulesRow_ > kSheetRows;
}

void WorkbookLayout::restartRows()
{
    positionRow_ = 1;
    notesRow_ = 1;
    // Subtotals restart at row 2, as row 1 holds their headings.
    subtotalRow_ = 2;
    faultyRow_ = 1;
}

void WorkbookLayout::startPositionsBelowHeadings() { positionRow_ = kHeadingRow + 1; }

void WorkbookLayout::advancePositionRow() { ++positionRow_; }

void WorkbookLayout::appendTextRow(std::string_view text)
{
    writeText(positionRow_, text);
    ++positionRow_;
}

void WorkbookLayout::appendTextRows(const std::vector<std::string>& texts)
{
    for (const std::string& text : texts) appendTextRow(text);
}

void WorkbookLayout::writePositionLabel(std::string_view text, int fontColor)
{
    host::Range cell = positionsSheet_->cells(positionRow_, kTextColumn);
    cell.setValue(text);
    cell.setFontColor(fontColor);
    ++positionRow_;
}

void WorkbookLayout::labelSubtotal(const std::string& label) { subtotalsSheet_->cells(subtotalRow_, 1).setValue(label); }

void WorkbookLayout::labelPreviousSubtotal(const std::string& label)
{
    // The row before the current one, i.e. the subtotal that the last closeSubtotalRow finished.
    subtotalsSheet_->cells(subtotalRow_ - 1, 1).setValue(label);
}

void WorkbookLayout::sumIntoSubtotal(int firstRow, int lastRow)
{
    subtotalsSheet_->cells(subtotalRow_, 2).setFormula(subtotalFormula(firstRow, lastRow));
}

void WorkbookLayout::closeSubtotalRow() { ++subtotalRow_; }

// Returns the current row and moves on, e.g. 4 is returned and 5 is next, so writeSubtotalFormula
// can fill row 4 later.
int WorkbookLayout::reserveSubtotalRow() { return subtotalRow_++; }

void WorkbookLayout::writeSubtotalFormula(int row, const std::string& formula)
{
    subtotalsSheet_->cells(row, 2).setFormula(formula);
}

void WorkbookLayout::writeSubtotal(const std::string& label, int firstRow, int lastRow)
{
    // The three steps below check for no sheet, so the check is made here once.
    if (!subtotalsSheet_) return;
    labelSubtotal(label);
    sumIntoSubtotal(firstRow, lastRow);
    closeSubtotalRow();
}

void WorkbookLayout::appendNote(std::string_view line)
{
    if (!notesSheet_) return;
    notesSheet_->cells(notesRow_, 1).setValue(line);
    ++notesRow_;
}

void WorkbookLayout::appendNoteHeading(const std::string& line)
{
    if (!notesSheet_) return;
    host::Range cell = notesSheet_->cells(notesRow_, 1);
    cell.setValue(line);
    cell.setBold(true);
    ++notesRow_;
}

// Leaves an empty row between note blocks.
void WorkbookLayout::skipNoteRow() { ++notesRow_; }

void WorkbookLayout::appendFaultyLine(const std::string& line)
{
    if (!faultySheet_) return;
    faultySheet_->cells(faultyRow_++, 1).setValue(line);
}

void WorkbookLayout::appendRule(const std::string& line)
{
    if (!rulesSheet_) return;
    rulesSheet_->cells(rulesRow_++, 1).setValue(line);
}

}  // namespace converter
