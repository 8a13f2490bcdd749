// Opening .xlsx and .xlsm files written by spreadsheet programs or by this host.
#pragma once

#include "common/host/model/workbook.hpp"
#include "common/host/package/read_limits.hpp"

#include <memory>
#include <string>

namespace host {

/// Reads sheets, names, values, formulas with their stored values, number formats and the
/// styles the programs use into a new workbook of `app`. Throws common::EFileError with a
/// clear German message for a missing, unreadable or malformed file.
std::unique_ptr<Workbook> readXlsx(Application& app, const std::string& path, const PackageReadLimits& limits = {});

}  // namespace host
