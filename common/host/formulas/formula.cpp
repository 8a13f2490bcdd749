// The formula engine's entry points; the reading and computing is formula_parser's.
#include "common/host/formulas/formula.hpp"

#include "common/host/formulas/formula_parser.hpp"

namespace host {

namespace {
std::string_view withoutEquals(std::string_view formula)
{
    std::size_t start = formula.find_first_not_of(' ');
    if (start != std::string_view::npos && formula[start] == '=') return formula.substr(start + 1);
    return formula;
}
}  // namespace

FormulaValue evaluateFormula(std::string_view formula, const Worksheet& sheet)
{
    return formula::computeFormula(withoutEquals(formula), &sheet);
}

// The shape alone decides here. A formula of a computed shape still has no value when a
// sheet it names is missing, a precedent has none or its references run in a circle.
bool isComputedFormula(std::string_view formula)
{
    return formula::computeFormula(withoutEquals(formula), nullptr).kind != FormulaValue::Kind::None;
}

}  // namespace host
