// Temporary files are private to the user and gone when the run ends.
#include "common/errors.hpp"
#include "common/temp_files.hpp"

#include <gtest/gtest.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// trimmedFolderPath drops every trailing separator, '/' as well as '\\', so "/tmp//" becomes
// "/tmp" and a path with none stays as it is; the system temp folder is expected to come back
// already trimmed.
TEST(TempFiles, FolderNamesLoseTrailingSeparators)
{
    EXPECT_EQ(common::trimmedFolderPath("/tmp//"), "/tmp");
    EXPECT_EQ(common::trimmedFolderPath("C:\\Temp\\\\"), "C:\\Temp");
    EXPECT_EQ(common::trimmedFolderPath("/tmp"), "/tmp");
    EXPECT_FALSE(common::systemTempFolder().empty());
    EXPECT_NE(common::systemTempFolder().back(), '/');
}

// Two files made with the same prefix in the same folder must get different paths, each owner-only
// while it lives, and both must be gone once their objects leave the inner scope.
TEST(TempFiles, PrivateFilesAreExclusiveAndRemoved)
{
    std::filesystem::path first, second;
    {
        common::PrivateTempFile a(common::systemTempFolder(), "lumvaro-copy");
        common::PrivateTempFile b(common::systemTempFolder(), "lumvaro-copy");
        first = a.path();
        second = b.path();
        EXPECT_NE(first, second);
        struct stat st {};
        ASSERT_EQ(::stat(first.c_str(), &st), 0);
        // Masking with 0777 keeps only the permission bits, so 0600 means read and write for the
        // owner and nothing for anyone else.
        EXPECT_EQ(st.st_mode & 0777, 0600);
    }
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_FALSE(std::filesystem::exists(second));
    // A folder that does not exist cannot hold the file, so the constructor throws EFileError
    // instead of handing out a path.
    EXPECT_THROW(common::PrivateTempFile("/nonexistent/folder", "x"), common::EFileError);
}

namespace {

std::filesystem::path freshFolder()
{
    // The process number plus a steady clock tick count keeps calls, and test runs side by side,
    // from sharing a folder.
    std::filesystem::path folder = std::filesystem::path(common::systemTempFolder()) /
                                   ("lumvaro-temp-test-" + std::to_string(::getpid()) + "-" +
                                    std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace

TEST(TempFiles, ARunEndedByASignalLeavesNoPrivateFileAndEndsByTheSignal)
{
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        const std::filesystem::path folder = freshFolder();
        // Each signal is raised in a forked child, so the test process itself survives to inspect
        // the folder.
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The handlers are installed before the file exists, so the signal finds it registered
            // for removal.
            common::removeTempFilesOnSignals();
            common::PrivateTempFile part(folder.string(), ".angebot.d84", ".tmp");
            std::FILE* f = std::fopen(part.path().c_str(), "w");
            std::fputs("halbes Angebot", f);
            std::fclose(f);
            ::raise(signalNumber);
            ::_exit(0);  // not reached
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The child must die by the very signal it raised: the handler removes the files and then
        // lets the signal end the process instead of exiting normally.
        EXPECT_TRUE(WIFSIGNALED(status)) << signalNumber;
        if (WIFSIGNALED(status)) {
            EXPECT_EQ(WTERMSIG(status), signalNumber);
        }
        // An empty folder shows the part file was removed before the child died.
        EXPECT_TRUE(std::filesystem::is_empty(folder)) << "signal " << signalNumber;
        std::filesystem::remove_all(folder);
    }
}

TEST(TempFiles, StaleFilesOfAGoneRunAreRemovedOthersStay)
{
    const std::filesystem::path folder = freshFolder();
    // Creates an empty file and backdates its modification time by `age`, so staleness can be set
    // without waiting.
    auto make = [&](const std::string& name, std::chrono::hours age) {
        std::filesystem::path p = folder / name;
        std::FILE* f = std::fopen(p.c_str(), "w");
        std::fclose(f);
        std::filesystem::last_write_time(p, std::filesystem::file_time_type::clock::now() - age);
        return p;
    };
    // A process number no system hands out.
    const std::string gone = "999999998";
    const auto stale = make(".angebot.d84.lumvaro-" + gone + "-Ab3xYz.tmp", std::chrono::hours(48));
    const auto young = make(".angebot.d84.lumvaro-" + gone + "-Cd4wVu.tmp", std::chrono::hours(2));
    const auto alive = make(".angebot.d84.lumvaro-" + std::to_string(::getpid()) + "-Ef5tSr.tmp", std::chrono::hours(48));
    const auto foreign = make(".angebot.d84-Gh6qPo.tmp", std::chrono::hours(48));
    // Of the four files only the one with a process number that is not running and a 48 hour age
    // is removed; the two hour old one of the same gone run, the one of this live process and the
    // one without a process part all stay.
    EXPECT_EQ(common::removeStaleTempFiles(folder), 1);
    EXPECT_FALSE(std::filesystem::exists(stale));
    for (const auto& kept : {young, alive, foreign}) EXPECT_TRUE(std::filesystem::exists(kept)) << kept;
    std::filesystem::remove_all(folder);
}
