#include "common/temp_files.hpp"

#include "common/errors.hpp"

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <regex>
#include <signal.h>
#include <unistd.h>
#include <vector>

namespace common {

namespace {

// The marker in every private file's name, with the process that made it.
constexpr const char* kMarker = ".lumvaro-";

// The paths a signal handler removes. Fixed storage: a handler may not allocate. A run
// holds a handful of private files at a time.
constexpr std::size_t kSlots = 32;
constexpr std::size_t kPathBytes = 4096;
struct Slot {
    std::atomic<bool> used{false};
    char path[kPathBytes];
};
std::array<Slot, kSlots> gSlots;

int registerPath(const std::string& path)
{
    if (path.size() >= kPathBytes) return -1;
    for (std::size_t i = 0; i < kSlots; ++i) {
        Slot& slot = gSlots[i];
        if (slot.used.load()) continue;
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
        slot.used.store(true);
        return static_cast<int>(i);
    }
    return -1;
}

void unregisterPath(int slot)
{
    if (slot >= 0) gSlots[static_cast<std::size_t>(slot)].used.store(false);
}

extern "C" void removeAndReraise(int signalNumber)
{
    for (Slot& slot : gSlots)
        if (slot.used.load()) ::unlink(slot.path);
    // Ended by the signal itself, so the caller sees its status (143 for TERM in a shell).
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}

}  // namespace

std::string trimmedFolderPath(std::string path)
{
    while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    return path;
}

std::string systemTempFolder()
{
    std::error_code ec;
    auto p = std::filesystem::temp_directory_path(ec);
    std::string folder = ec ? std::string{} : trimmedFolderPath(p.string());
    if (folder.empty()) return ".";
    return folder;
}

PrivateTempFile::PrivateTempFile(const std::string& folder, const std::string& stem, const std::string& suffix)
{
    std::string pattern = (folder.empty() ? std::string(".") : folder) + "/" + stem + kMarker +
                          std::to_string(::getpid()) + "-XXXXXX" + suffix;
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    // A signal between creating and registering would leave the file: hold the signals.
    sigset_t blocked, previous;
    sigemptyset(&blocked);
    for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&blocked, s);
    ::sigprocmask(SIG_BLOCK, &blocked, &previous);
    int fd = mkstemps(buf.data(), static_cast<int>(suffix.size()));  // O_EXCL, mode 0600
    const int error = errno;
    if (fd >= 0) {
        ::close(fd);
        path_ = buf.data();
        slot_ = registerPath(path_.string());
    }
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);
    if (fd < 0)
        throw EFileError("Im Ordner " + (folder.empty() ? std::string(".") : folder) +
                         " kann keine Datei angelegt werden.\n" + systemErrorText(error));
}

PrivateTempFile::~PrivateTempFile() { remove(); }

PrivateTempFile::PrivateTempFile(PrivateTempFile&& other) noexcept : path_(std::move(other.path_)), slot_(other.slot_)
{
    other.path_.clear();
    other.slot_ = -1;
}

void PrivateTempFile::remove()
{
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::remove(path_, ec);
    release();
}

void PrivateTempFile::release()
{
    unregisterPath(slot_);
    slot_ = -1;
    path_.clear();
}

void removeTempFilesOnSignals()
{
    struct sigaction action {};
    action.sa_handler = &removeAndReraise;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(s, &action, nullptr);
}

int removeStaleTempFiles(const std::filesystem::path& folder)
{
    static const std::regex name(R"(.*\.lumvaro-([0-9]{1,9})-[A-Za-z0-9]{6}.*)");
    int removed = 0;
    std::error_code ec;
    const auto dayAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::smatch match;
        const std::string file = entry.path().filename().string();
        if (!std::regex_match(file, match, name) || !entry.is_regular_file(ec)) continue;
        if (entry.last_write_time(ec) > dayAgo || ec) continue;
        const pid_t process = static_cast<pid_t>(std::stol(match[1].str()));
        if (::kill(process, 0) == 0 || errno != ESRCH) continue;  // its run may still be going
        if (std::filesystem::remove(entry.path(), ec)) ++removed;
    }
    return removed;
}

}  // namespace common
