// Placeholder until the engine lands: no formula has a computed value.
#include "common/host/formula.hpp"

namespace host {

FormulaValue evaluateFormula(std::string_view, const Worksheet&) { return {}; }
bool isComputedFormula(std::string_view) { return false; }

}  // namespace host
