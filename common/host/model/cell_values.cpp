// Reading cells back: formula results computed on demand and cached per change
// generation, display texts, and values as formula operands.
#include "common/host/formulas/formula.hpp"
#include "common/host/formulas/formula_parser.hpp"
#include "common/host/number_formats/number_format.hpp"
#include "common/host/model/workbook.hpp"

#include <optional>
#include <vector>

namespace host {

namespace {
// Cell::cacheState of a formula cell. An error value of the engine's table is cached as
// its place in the table, counted from CachedErrorFirst.
enum CacheState : std::uint8_t {
    Stale = 0,
    CachedNumber = 1,
    CachedNone = 2,
    Evaluating = 3,
    Stored = 4,
    CutShort = 5,
    CachedErrorFirst = 6
};

std::uint8_t cachedErrorState(formula::ErrorValue error)
{
    return static_cast<std::uint8_t>(CachedErrorFirst + static_cast<int>(error));
}

Cell& cellAt(const FormulaCellAt& at) { return const_cast<Cell&>(*at.sheet->cellAt(at.row, at.column)); }
FormulaEvaluation& evaluationOf(const FormulaCellAt& at) { return at.sheet->workbook().evaluation(); }

// Computes a formula cell and caches its value, or marks it cut short when the computing
// was. The cell is marked as evaluating meanwhile, so a circle ends in it.
FormulaValue computeAndCache(const FormulaCellAt& at)
{
    Cell& c = cellAt(at);
    FormulaEvaluation& evaluation = evaluationOf(at);
    c.cacheState = Evaluating;
    ++evaluation.cellsInProgress;
    std::uint64_t cutoffsBefore = evaluation.nestingCutoffs;
    FormulaValue v;
    try {
        v = evaluateFormula(c.text, *at.sheet);
    } catch (...) {
        v = {};
    }
    --evaluation.cellsInProgress;
    if (evaluation.nestingCutoffs != cutoffsBefore) {
        // Its None is not its value. Until the attempt ends, a cell that reads it again
        // learns so at once instead of computing it anew; else a column whose cells each
        // read the one above twice would compute its upper cells exponentially often.
        c.cacheState = Stale;
        try {
            evaluation.cutShort.push_back(at);
            c.cacheState = CutShort;
        } catch (...) {
            // Out of memory: left stale, it is merely computed again when read again.
        }
        return {};
    }
    c.cacheGeneration = at.sheet->workbook().generation();
    c.cacheState = CachedNone;
    if (v.kind == FormulaValue::Kind::Number) {
        c.cacheState = CachedNumber;
        c.number = v.number;
    } else if (v.kind == FormulaValue::Kind::Error) {
        if (auto error = formula::errorValueOf(v.error))
            c.cacheState = cachedErrorState(*error);
        else
            v = {};  // an error value the engine does not make is no computed value
    }
    return v;
}

// Ends an attempt: the cells it cut short are stale again, to be computed once more, and
// are handed over in the order their computing ended, the deepest first.
std::vector<FormulaCellAt> takeCutShort(FormulaEvaluation& evaluation)
{
    std::vector<FormulaCellAt> cut;
    cut.swap(evaluation.cutShort);
    for (const FormulaCellAt& at : cut)
        if (cellAt(at).cacheState == CutShort) cellAt(at).cacheState = Stale;
    return cut;
}

// Computes a formula cell from the outside. A chain of precedents too deep for one pass
// (a column of running totals read from its end) is computed from its deep end: the cell
// where the computing was cut short is computed first, then the ones waiting on it, each
// of which finds the part below computed. Every cell of a chain is so computed twice at
// most, however long the chain and however often each cell reads the one before.
// Waiting cells stay marked as evaluating: a precedent that leads back to one of them
// runs in a circle.
FormulaValue computeChain(FormulaCellAt target)
{
    std::vector<FormulaCellAt> waiting;
    try {
        for (;;) {
            FormulaValue v = computeAndCache(target);
            std::vector<FormulaCellAt> cut = takeCutShort(evaluationOf(target));
            if (!cut.empty() && cut.front() != target) {
                waiting.push_back(target);
                cellAt(target).cacheState = Evaluating;
                target = cut.front();  // the deepest
                continue;
            }
            if (!cut.empty()) {
                // The formula alone nests too deep to compute: it has no value.
                Cell& c = cellAt(target);
                c.cacheGeneration = target.sheet->workbook().generation();
                c.cacheState = CachedNone;
            }
            if (waiting.empty()) return v;
            target = waiting.back();
            waiting.pop_back();
        }
    } catch (...) {
        // Out of memory: no cell may stay marked, or it would never compute again.
        for (const FormulaCellAt& at : waiting) cellAt(at).cacheState = Stale;
        cellAt(target).cacheState = Stale;
        takeCutShort(evaluationOf(target));
        throw;
    }
}

std::uint64_t storedKey(int row, int column)
{
    return static_cast<std::uint64_t>(row) << 16 | static_cast<std::uint64_t>(column);
}
}  // namespace

void Worksheet::setStoredFormulaResult(int row, int column, const FormulaValue& value)
{
    Cell& c = cellRef(row, column);
    if (c.kind != CellKind::Formula) return;
    c.cacheGeneration = book_->generation();
    switch (value.kind) {
    case FormulaValue::Kind::Number:
        c.cacheState = CachedNumber;
        c.number = value.number;
        return;
    case FormulaValue::Kind::None: c.cacheState = Stale; return;  // nothing stored: compute it
    case FormulaValue::Kind::Error:
        // The cell's cache holds the errors the engine gives; any other goes aside.
        if (auto error = formula::errorValueOf(value.error)) {
            c.cacheState = cachedErrorState(*error);
            return;
        }
        storedResults_[storedKey(row, column)] = StoredResult{value.error, false};
        c.cacheState = Stored;
        return;
    }
}

void Worksheet::setStoredFormulaText(int row, int column, std::string text)
{
    Cell& c = cellRef(row, column);
    if (c.kind != CellKind::Formula) return;
    storedResults_[storedKey(row, column)] = StoredResult{std::move(text), true};
    c.cacheGeneration = book_->generation();
    c.cacheState = Stored;
}

const Worksheet::StoredResult* Worksheet::storedResult(int row, int column) const
{
    const Cell* c = cellAt(row, column);
    if (!c || c->kind != CellKind::Formula || c->cacheState != Stored || c->cacheGeneration != book_->generation())
        return nullptr;
    auto it = storedResults_.find(storedKey(row, column));
    return it == storedResults_.end() ? nullptr : &it->second;
}

FormulaValue Worksheet::formulaValue(int row, int column) const
{
    const Cell* cell = cellAt(row, column);
    if (!cell || cell->kind != CellKind::Formula) return {};
    // The cache lives in the cell; computing it does not change what the sheet holds.
    Cell& c = const_cast<Cell&>(*cell);
    if (c.cacheState == Evaluating) return {};  // a circular reference has no value
    if (c.cacheState == CutShort) {
        // Cut short earlier in this attempt: whatever reads it is cut short as well.
        ++book_->evaluation().nestingCutoffs;
        return {};
    }
    if (const StoredResult* stored = storedResult(row, column)) {
        FormulaValue v;  // a stored text is no number: the formula's value is none
        if (!stored->isText) {
            v.kind = FormulaValue::Kind::Error;
            v.error = stored->text;
        }
        return v;
    }
    if (c.cacheState != Stale && c.cacheGeneration == book_->generation()) {
        FormulaValue v;
        if (c.cacheState == CachedNumber) {
            v.kind = FormulaValue::Kind::Number;
            v.number = c.number;
        } else if (c.cacheState >= CachedErrorFirst) {
            v.kind = FormulaValue::Kind::Error;
            v.error = formula::kErrorTexts[c.cacheState - CachedErrorFirst];
        }
        return v;
    }
    if (book_->evaluation().cellsInProgress > 0) return computeAndCache({this, row, column});
    return computeChain({this, row, column});
}

FormulaValue Worksheet::operandValue(int row, int column) const
{
    FormulaValue v;
    v.kind = FormulaValue::Kind::Number;
    const Cell* cell = cellAt(row, column);
    if (!cell) return v;
    auto textOperand = [&](const std::string& text) {
        if (auto n = book_->locale().tryStrToFloat(text)) {
            v.number = *n;
            return v;
        }
        v.kind = FormulaValue::Kind::Error;
        v.error = "#VALUE!";
        return v;
    };
    switch (cell->kind) {
    case CellKind::Empty: return v;
    case CellKind::Number: v.number = cell->number; return v;
    case CellKind::Formula:
        if (const StoredResult* stored = storedResult(row, column); stored && stored->isText)
            return textOperand(stored->text);
        return formulaValue(row, column);
    case CellKind::Text: return textOperand(cell->text);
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
        if (const StoredResult* stored = storedResult(row, column); stored && stored->isText) return stored->text;
        FormulaValue v = formulaValue(row, column);
        if (v.kind == FormulaValue::Kind::Number) return format(v.number);
        if (v.kind == FormulaValue::Kind::Error) return v.error;
        return {};
    }
    }
    return {};
}

}  // namespace host
