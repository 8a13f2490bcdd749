// The temp folder and private temporary files. Temporary files are created exclusively
// with mode 0600 under unique names, so that nobody else on the machine can swap or read
// them: a bill copy or a bid's prices are confidential.
#pragma once

#include <filesystem>
#include <string>

namespace common {

/// Removes trailing path separators one by one until the last character is none.
///
///     MacheDirName("/tmp//")  // "/tmp"
std::string MacheDirName(std::string path);

/// The user's temp folder without trailing separators; "." when the system names none.
std::string GetTempFolder();

/// A file created exclusively (mode 0600) in a folder, removed when the object dies.
class PrivateTempFile {
public:
    /// Creates "<folder>/<stem>-XXXXXX<suffix>". Throws EFileError when it cannot.
    PrivateTempFile(const std::string& folder, const std::string& stem, const std::string& suffix = ".tmp");
    ~PrivateTempFile();
    PrivateTempFile(PrivateTempFile&& other) noexcept;
    PrivateTempFile& operator=(PrivateTempFile&&) = delete;
    PrivateTempFile(const PrivateTempFile&) = delete;
    PrivateTempFile& operator=(const PrivateTempFile&) = delete;

    const std::filesystem::path& path() const { return path_; }
    /// Removes the file now (idempotent).
    void remove();

private:
    std::filesystem::path path_;
};

}  // namespace common
