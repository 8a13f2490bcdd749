// The workbook's defined names that carry a sheet's print settings: the title rows
// repeated on every page (_xlnm.Print_Titles) and the print area (_xlnm.Print_Area).
#pragma once

#include "common/host/model/workbook.hpp"

#include <pugixml.hpp>

namespace host::xlsx {

/// Sets the print title rows and the print area of the sheets that <definedNames> names
/// them for; other names are passed over.
void readPrintNames(pugi::xml_node definedNames, Workbook& book);

}  // namespace host::xlsx
