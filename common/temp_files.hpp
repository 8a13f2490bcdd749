// The temp folder and private temporary files. Temporary files are created exclusively
// with mode 0600 under unique names, so that nobody else on the machine can swap or read
// them: a bill copy or a bid's prices are confidential.
//
// A run that ends by a signal (TERM, INT, HUP: a closed terminal, Ctrl+C, `timeout`)
// removes its private files on the way out, once removeTempFilesOnSignals() was called.
// A run killed outright cannot; the files it left carry its process number, and a later
// run removes such files of the same folder when they are older than a day and their
// process is gone (removeStaleTempFiles).
//
//     common::removeTempFilesOnSignals();                       // once, at program start
//     common::PrivateTempFile part("/bids", ".angebot.d84", ".tmp");
//     // "/bids/.angebot.d84.lumvaro-4711-Ab3xYz.tmp"
#pragma once

#include <filesystem>
#include <string>

namespace common {

/// Removes trailing path separators one by one until the last character is none.
///
///     trimmedFolderPath("/tmp//")  // "/tmp"
std::string trimmedFolderPath(std::string path);

/// The user's temp folder without trailing separators; "." when the system names none.
std::string systemTempFolder();

/// A file created exclusively (mode 0600) in a folder, removed when the object dies or
/// the program ends by TERM, INT or HUP.
class PrivateTempFile {
public:
    /// Creates "<folder>/<stem>.lumvaro-<process>-XXXXXX<suffix>". Throws EFileError when
    /// it cannot.
    PrivateTempFile(const std::string& folder, const std::string& stem, const std::string& suffix = ".tmp");
    ~PrivateTempFile();
    PrivateTempFile(PrivateTempFile&& other) noexcept;
    PrivateTempFile& operator=(PrivateTempFile&&) = delete;
    PrivateTempFile(const PrivateTempFile&) = delete;
    PrivateTempFile& operator=(const PrivateTempFile&) = delete;

    const std::filesystem::path& path() const { return path_; }
    /// Removes the file now (idempotent).
    void remove();
    /// The file is no longer this object's (it was moved or linked into place): neither
    /// the destructor nor a signal removes it.
    void release();

private:
    std::filesystem::path path_;
    int slot_ = -1;
};

/// From now on TERM, INT and HUP remove every private temp file of the run, then end the
/// program with the signal's own status.
void removeTempFilesOnSignals();

/// Removes the private temp files in `folder` that a run left which ended without
/// removing them: older than a day, and their process is gone. Returns how many.
int removeStaleTempFiles(const std::filesystem::path& folder);

}  // namespace common
