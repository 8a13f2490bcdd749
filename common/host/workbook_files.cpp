#include "common/host/workbook_files.hpp"

#include "common/host/ods/ods_reader.hpp"
#include "common/host/xlsx/xlsx_reader.hpp"
#include "common/host/xlsx/xlsx_writer.hpp"

namespace host {

Workbook& openWorkbook(Application& app, const std::string& path)
{
    // The content decides, not the name: a workbook renamed to .xlsx still opens.
    auto book = isOdsPackage(path) ? readOds(app, path) : readXlsx(app, path);
    book->setPath(path);
    return app.adoptWorkbook(std::move(book));
}

void saveWorkbookAs(Workbook& book, const std::string& path)
{
    writeXlsx(book, path);
    book.setPath(path);
}

}  // namespace host
