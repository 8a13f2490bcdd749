#include "converter/workbook_saving.hpp"

#include "common/errors.hpp"
#include "common/host/workbook_files.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace converter {

namespace fs = std::filesystem;

namespace {

// Enough for any folder a person keeps bills in; beyond it something is wrong.
constexpr int kMostCopies = 9999;

std::string numberedPath(const fs::path& target, int number)
{
    fs::path numbered = target.parent_path() /
                        (target.stem().string() + " (" + std::to_string(number) + ")" + target.extension().string());
    return numbered.string();
}

bool exists(const std::string& path)
{
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

}  // namespace

std::string defaultWorkbookPath(const std::string& sourcePath)
{
    fs::path p(sourcePath);
    p.replace_extension(".xlsx");
    return p.string();
}

std::string nextFreePath(const std::string& target)
{
    if (!exists(target)) return target;
    for (int n = 2; n <= kMostCopies; ++n) {
        std::string candidate = numberedPath(fs::path(target), n);
        if (!exists(candidate)) return candidate;
    }
    throw common::EFileError("Für " + target + " ist kein freier Dateiname zu finden.");
}

std::string saveWorkbookAsNewFile(host::Workbook& book, const std::string& target)
{
    const fs::path targetPath(target);
    for (int n = 1; n <= kMostCopies; ++n) {
        std::string candidate = n == 1 ? target : numberedPath(targetPath, n);
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            throw common::EFileError(candidate + " kann nicht angelegt werden: " + std::strerror(errno));
        }
        ::close(fd);
        try {
            host::saveWorkbookAs(book, candidate);
        } catch (...) {
            std::error_code ec;
            fs::remove(candidate, ec);
            throw;
        }
        return candidate;
    }
    throw common::EFileError("Für " + target + " ist kein freier Dateiname zu finden.");
}

}  // namespace converter
