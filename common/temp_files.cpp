#include "common/temp_files.hpp"

#include "common/errors.hpp"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace common {

std::string MacheDirName(std::string path)
{
    while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    return path;
}

std::string GetTempFolder()
{
    std::error_code ec;
    auto p = std::filesystem::temp_directory_path(ec);
    std::string folder = ec ? std::string{} : MacheDirName(p.string());
    if (folder.empty()) return ".";
    return folder;
}

PrivateTempFile::PrivateTempFile(const std::string& folder, const std::string& stem, const std::string& suffix)
{
    std::string pattern = (folder.empty() ? std::string(".") : folder) + "/" + stem + "-XXXXXX" + suffix;
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    int fd = mkstemps(buf.data(), static_cast<int>(suffix.size()));  // O_EXCL, mode 0600
    if (fd < 0) throw EFileError(pattern + " kann nicht erstellt werden!");
    ::close(fd);
    path_ = buf.data();
}

PrivateTempFile::~PrivateTempFile() { remove(); }

PrivateTempFile::PrivateTempFile(PrivateTempFile&& other) noexcept : path_(std::move(other.path_))
{
    other.path_.clear();
}

void PrivateTempFile::remove()
{
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::remove(path_, ec);
    path_.clear();
}

}  // namespace common
