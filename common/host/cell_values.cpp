// Reading cells back: formula results computed on demand and cached per change
// generation, display texts, and values as formula operands.
#include "common/host/formula.hpp"
#include "common/host/number_format.hpp"
#include "common/host/workbook.hpp"

namespace host {

namespace {
enum CacheState : std::uint8_t { Stale = 0, CachedNumber = 1, CachedError = 2, CachedNone = 3, Evaluating = 4 };
}

FormulaValue Worksheet::formulaValue(int row, int column) const
{
    const Cell* cell = cellAt(row, column);
    if (!cell || cell->kind != CellKind::Formula) return {};
    // The cache lives in the cell; computing it does not change what the sheet holds.
    Cell& c = const_cast<Cell&>(*cell);
    if (c.cacheState == Evaluating) return {};  // a circular reference has no value
    if (c.cacheState != Stale && c.cacheGeneration == book_->generation()) {
        FormulaValue v;
        if (c.cacheState == CachedNumber) { v.kind = FormulaValue::Kind::Number; v.number = c.number; }
        else if (c.cacheState == CachedError) { v.kind = FormulaValue::Kind::Error; v.error = "#DIV/0!"; }
        if (c.cacheState == CachedError && c.number != 0) v.error = "#VALUE!";
        return v;
    }
    c.cacheState = Evaluating;
    FormulaValue v;
    try {
        v = evaluateFormula(c.text, *this);
    } catch (...) {
        v = {};
    }
    c.cacheGeneration = book_->generation();
    switch (v.kind) {
    case FormulaValue::Kind::Number: c.cacheState = CachedNumber; c.number = v.number; break;
    case FormulaValue::Kind::Error: c.cacheState = CachedError; c.number = v.error == "#DIV/0!" ? 0 : 1; break;
    case FormulaValue::Kind::None: c.cacheState = CachedNone; c.number = 0; break;
    }
    return v;
}

FormulaValue Worksheet::operandValue(int row, int column) const
{
    FormulaValue v;
    v.kind = FormulaValue::Kind::Number;
    const Cell* cell = cellAt(row, column);
    if (!cell) return v;
    switch (cell->kind) {
    case CellKind::Empty: return v;
    case CellKind::Number: v.number = cell->number; return v;
    case CellKind::Formula: return formulaValue(row, column);
    case CellKind::Text:
        if (auto n = book_->locale().tryStrToFloat(cell->text)) {
            v.number = *n;
            return v;
        }
        v.kind = FormulaValue::Kind::Error;
        v.error = "#VALUE!";
        return v;
    }
    return v;
}

std::string Worksheet::displayText(int row, int column) const
{
    const Cell* cell = cellAt(row, column);
    if (!cell) return {};
    auto format = [&](double value) {
        CellStyle s = effectiveStyle(row, column);
        return displayNumber(value, s.numberFormat ? *s.numberFormat : std::string_view{}, book_->locale());
    };
    switch (cell->kind) {
    case CellKind::Empty: return {};
    case CellKind::Text: return cell->text;
    case CellKind::Number: return format(cell->number);
    case CellKind::Formula: {
        FormulaValue v = formulaValue(row, column);
        if (v.kind == FormulaValue::Kind::Number) return format(v.number);
        if (v.kind == FormulaValue::Kind::Error) return v.error;
        return {};
    }
    }
    return {};
}

}  // namespace host
