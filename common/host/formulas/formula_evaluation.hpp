// The state of computing a workbook's formulas: how deep the computing nests now, how
// often it had to stop because it nested too deep, and the cells cut short so. It belongs
// to the workbook whose cells are computed, so two workbooks, in one thread or in two,
// never count into each other.
#pragma once

#include <cstdint>
#include <vector>

namespace host {

class Worksheet;

/// A formula cell by its sheet and place.
struct FormulaCellAt {
    const Worksheet* sheet;
    int row, column;
    bool operator==(const FormulaCellAt&) const = default;
};

struct FormulaEvaluation {
    /// Nesting levels (parentheses, signs, function calls, formulas reached through their
    /// precedents) open now.
    int nestingDepth = 0;
    /// How often a computation had to stop because it nested too deep for the stack.
    /// When the count grows while a formula is computed, its None is not its value.
    std::uint64_t nestingCutoffs = 0;
    /// Formulas computed on a sheet (shape checks are not counted): the work a
    /// recalculation took.
    std::uint64_t computedFormulas = 0;
    /// Formula cells being computed now.
    int cellsInProgress = 0;
    /// Cells whose computing was cut short in the attempt under way, in the order their
    /// computing ended: the deepest first.
    std::vector<FormulaCellAt> cutShort;
};

}  // namespace host
