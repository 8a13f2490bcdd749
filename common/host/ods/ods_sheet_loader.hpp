// One table of an .ods file into a sheet of the model: its columns' formats, its rows and
// cells, each of which may stand for many, with their values, formulas and stored results.
#pragma once

#include "common/host/ods/ods_nodes.hpp"
#include "common/host/ods/ods_styles.hpp"
#include "common/host/package/package_reading.hpp"
#include "common/host/model/workbook.hpp"

#include <pugixml.hpp>

namespace host::ods {

/// Loads a <table:table> into `sheet`. Only cells that hold something become cells of the
/// model, however many a row or cell is repeated; everything the model allocates is charged
/// to `budget`.
void loadTable(Worksheet& sheet, pugi::xml_node table, StyleBook& styles, const Names& ns, MemoryBudget& budget);

}  // namespace host::ods
