// Opening .xlsx and .xlsm files written by spreadsheet programs or by this host.
#pragma once

#include "common/host/workbook.hpp"

#include <memory>
#include <string>

namespace host {

/// Limits that keep a hostile file from exhausting memory.
struct XlsxReadLimits {
    std::size_t maxPartSize = 256u << 20;    ///< uncompressed bytes of one part
    std::size_t maxTotalSize = 1024u << 20;  ///< uncompressed bytes of all parts read
};

/// Reads sheets, names, values, formulas with their stored values, number formats and the
/// styles the programs use into a new workbook of `app`. Throws common::EFileError with a
/// clear German message for a missing, unreadable or malformed file.
std::unique_ptr<Workbook> readXlsx(Application& app, const std::string& path, const XlsxReadLimits& limits = {});

}  // namespace host
