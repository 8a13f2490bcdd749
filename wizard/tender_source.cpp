#include "wizard/tender_source.hpp"

#include <filesystem>

namespace wizard {

namespace fs = std::filesystem;

RecordedSource recordedSource(const host::Workbook& book)
{
    return {book.customProperty(common::kSourceFileProperty), book.customProperty(common::kSourcePathProperty),
            book.customProperty(common::kSourceFormatProperty), book.customProperty(common::kSourcePhaseProperty)};
}

std::string locateTender(const RecordedSource& source, const std::string& workbookPath)
{
    std::error_code ec;
    // A workbook moved together with its tender finds it beside itself, wherever the two went.
    if (!source.fileName.empty()) {
        fs::path beside = fs::path(workbookPath).parent_path() / fs::path(source.fileName).filename();
        if (fs::is_regular_file(beside, ec)) return beside.string();
    }
    if (!source.path.empty() && fs::is_regular_file(source.path, ec)) return source.path;
    return {};
}

}  // namespace wizard
