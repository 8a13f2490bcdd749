// Arbitrary bytes as an OpenDocument spreadsheet to open. Bytes that start like a ZIP
// archive are the file itself; any others are its content.xml, packed with the mimetype
// that makes it a spreadsheet. Every outcome must be a workbook or an EFileError.
#include "common/errors.hpp"
#include "common/host/ods/ods_reader.hpp"
#include "workbook_input.hpp"

#include <cstdint>
#include <string>

namespace {

const std::vector<fuzzsupport::Part> kFixedParts = {
    {"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzzsupport::privateFolder("ods") + "/book.ods";
    if (!fuzzsupport::writeWorkbookInput(path, data, size, kFixedParts, "content.xml")) return 0;
    host::Application app;
    try {
        fuzzsupport::showEveryCell(*host::readOds(app, path, fuzzsupport::workbookLimits()));
    } catch (const common::EFileError&) {
    }
    return 0;
}
