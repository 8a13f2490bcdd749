#include "common/host/xlsx_reader.hpp"

#include "common/errors.hpp"

namespace host {
std::unique_ptr<Workbook> readXlsx(Application&, const std::string& path, const XlsxReadLimits&)
{
    throw common::EFileError(path + " kann nicht geöffnet werden (noch nicht verfügbar)");
}
}  // namespace host
