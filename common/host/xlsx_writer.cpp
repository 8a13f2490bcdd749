#include "common/host/xlsx_writer.hpp"

#include "common/errors.hpp"

namespace host {
void writeXlsx(const Workbook&, const std::string& path)
{
    throw common::EFileError(path + " kann nicht gespeichert werden (noch nicht verfügbar)");
}
}  // namespace host
