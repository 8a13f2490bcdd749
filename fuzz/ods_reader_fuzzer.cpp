// Arbitrary bytes as an OpenDocument spreadsheet to open. Bytes that start like a ZIP
// archive are the file itself; any others are its content.xml, packed with the mimetype
// that makes it a spreadsheet. Every outcome must be a workbook or an EFileError.
#include "common/errors.hpp"
#include "common/host/ods_reader.hpp"
#include "fuzz_support.hpp"

#include <zip.h>

#include <cstdint>
#include <string>

namespace {

constexpr const char* kMimeType = "application/vnd.oasis.opendocument.spreadsheet";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzzsupport::privateFolder("ods") + "/book.ods";
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.rfind("PK\x03\x04", 0) == 0) {
        if (!fuzzsupport::writeInput(path, data, size)) return 0;
    } else {
        int error = 0;
        zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (!archive) return 0;
        zip_file_add(archive, "mimetype",
                     zip_source_buffer(archive, kMimeType, std::char_traits<char>::length(kMimeType), 0),
                     ZIP_FL_OVERWRITE);
        zip_file_add(archive, "content.xml", zip_source_buffer(archive, bytes.data(), bytes.size(), 0),
                     ZIP_FL_OVERWRITE);
        if (zip_close(archive) != 0) {
            zip_discard(archive);
            return 0;
        }
    }

    host::Application app;
    host::XlsxReadLimits limits;
    limits.maxPartSize = 4u << 20;
    limits.maxTotalSize = 64u << 20;
    try {
        fuzzsupport::showEveryCell(*host::readOds(app, path, limits));
    } catch (const common::EFileError&) {
    }
    return 0;
}
