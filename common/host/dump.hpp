// A readable text form of a workbook, for golden tests and for people comparing two
// conversions.
#pragma once

#include "common/host/workbook.hpp"

#include <string>

namespace host {

/// Every sheet in tab order; every non-empty cell with value or formula, computed value
/// and formatting; column settings, outline groups, frozen panes and page setup.
std::string dumpWorkbook(const Workbook& book);

}  // namespace host
