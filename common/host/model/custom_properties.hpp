// The custom document properties of a workbook file, read into Workbook::customProperties.
// An .xlsx keeps them in docProps/custom.xml, an .ods in meta.xml as <meta:user-defined>.
// They describe the file, they are no part of its data: a part that is missing or broken
// leaves the workbook without properties instead of refusing the file.
//
//     host::xlsx::readCustomProperties(package, *book);   // "GAEB-Phase" -> "83", ...
#pragma once

#include "common/host/ods/ods_package.hpp"
#include "common/host/model/workbook.hpp"
#include "common/host/xlsx/xlsx_package.hpp"

namespace host::xlsx {

/// Reads the custom properties part the package's relationships name (or docProps/custom.xml).
void readCustomProperties(Package& package, Workbook& book);

}  // namespace host::xlsx

namespace host::ods {

/// Reads the user-defined properties of meta.xml.
void readUserDefinedProperties(Package& package, Workbook& book);

}  // namespace host::ods
