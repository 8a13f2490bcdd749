#include "converter/workbook_saving.hpp"

#include "common/errors.hpp"
#include "common/host/workbook_files.hpp"
#include "common/source_properties.hpp"
#include "common/temp_files.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace converter {

namespace fs = std::filesystem;

namespace {

// Enough for any folder a person keeps bills in; beyond it something is wrong.
constexpr int kMostCopies = 9999;

// The permissions a file newly made by the user gets, so that the workbook does not keep
// the private file's 0600.
fs::perms finishedFilePermissions()
{
    mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<fs::perms>(0666 & ~mask);
}

std::string numberedPath(const fs::path& target, int number)
{
    fs::path numbered = target.parent_path() /
                        (target.stem().string() + " (" + std::to_string(number) + ")" + target.extension().string());
    return numbered.string();
}

struct FormatName {
    SourceKind kind;
    const char* name;
};
constexpr FormatName kFormatNames[] = {
    {SourceKind::Gaeb90, common::kGaeb90Format},
    {SourceKind::Gaeb2000, common::kGaeb2000Format},
    {SourceKind::GaebXml, common::kGaebXmlFormat},
};

// "x83", "D84", "p81": the last two characters of the ending, when they are digits.
std::string phaseOfEnding(const fs::path& source)
{
    std::string ending = source.extension().string();
    if (ending.size() < 3) return {};
    std::string digits = ending.substr(ending.size() - 2);
    bool allDigits = digits[0] >= '0' && digits[0] <= '9' && digits[1] >= '0' && digits[1] <= '9';
    return allDigits ? digits : std::string();
}

bool exists(const std::string& path)
{
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

// The names a new workbook may take, in order: the name asked for, then "LV (2).xlsx" and
// on. Returns the first one that `take` takes.
template <class Take> std::string firstNameTaken(const fs::path& target, Take take)
{
    for (int n = 1; n <= kMostCopies; ++n) {
        std::string candidate = n == 1 ? target.string() : numberedPath(target, n);
        if (take(candidate)) return candidate;
    }
    throw common::EFileError("Für " + target.string() + " ist kein freier Dateiname zu finden.");
}

}  // namespace

std::string workbookTarget(const std::string& sourcePath, const std::string& outputPath, WorkbookNaming naming)
{
    const fs::path source(sourcePath);
    fs::path name = source.filename();
    if (naming == WorkbookNaming::KeepEnding)
        name += ".xlsx";
    else
        name.replace_extension(".xlsx");
    if (outputPath.empty()) return (source.parent_path() / name).string();
    std::error_code ec;
    if (fs::is_directory(outputPath, ec) || outputPath.back() == '/') return (fs::path(outputPath) / name).string();
    return outputPath;
}

std::string nextFreePath(const std::string& target)
{
    return firstNameTaken(fs::path(target), [](const std::string& candidate) { return !exists(candidate); });
}

void recordSource(host::Workbook& book, const std::string& sourcePath, SourceKind kind, int phase)
{
    const fs::path source(sourcePath);
    std::error_code ec;
    fs::path absolute = fs::absolute(source, ec);
    book.setCustomProperty(common::kSourceFileProperty, source.filename().string());
    book.setCustomProperty(common::kSourcePathProperty, (ec ? source : absolute.lexically_normal()).string());
    for (const FormatName& format : kFormatNames)
        if (format.kind == kind) book.setCustomProperty(common::kSourceFormatProperty, format.name);
    book.setCustomProperty(common::kSourcePhaseProperty, phase > 0 ? std::to_string(phase) : phaseOfEnding(source));
}

std::string saveWorkbookAsNewFile(host::Workbook& book, const std::string& target)
{
    const fs::path targetPath(target);
    const std::string folder = targetPath.has_parent_path() ? targetPath.parent_path().string() : std::string(".");
    common::removeStaleTempFiles(folder);
    // The workbook is written whole into a private file first and only then given the free
    // name: a run killed while saving leaves no half workbook under the name.
    std::optional<common::PrivateTempFile> claimed;
    try {
        claimed.emplace(folder, "." + targetPath.filename().string(), ".tmp");
    } catch (const common::EFileError& e) {
        throw common::EFileError(target + " kann nicht angelegt werden.\n" + e.what());
    }
    host::saveWorkbookAs(book, claimed->path().string());
    std::error_code ec;
    fs::permissions(claimed->path(), finishedFilePermissions(), ec);
    const std::string saved = firstNameTaken(targetPath, [&](const std::string& candidate) {
        // A link never replaces: a name taken meanwhile fails with EEXIST and the next is tried.
        if (::link(claimed->path().c_str(), candidate.c_str()) == 0) return true;
        if (errno != EEXIST)
            throw common::EFileError(candidate + " kann nicht angelegt werden.\n" + common::systemErrorText(errno));
        return false;
    });
    book.setPath(saved);
    return saved;
}

}  // namespace converter
