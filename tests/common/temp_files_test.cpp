// Temporary files are private to the user and gone when the run ends.
#include "common/errors.hpp"
#include "common/temp_files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

TEST(TempFiles, FolderNamesLoseTrailingSeparators)
{
    EXPECT_EQ(common::MacheDirName("/tmp//"), "/tmp");
    EXPECT_EQ(common::MacheDirName("C:\\Temp\\\\"), "C:\\Temp");
    EXPECT_EQ(common::MacheDirName("/tmp"), "/tmp");
    EXPECT_FALSE(common::GetTempFolder().empty());
    EXPECT_NE(common::GetTempFolder().back(), '/');
}

TEST(TempFiles, PrivateFilesAreExclusiveAndRemoved)
{
    std::filesystem::path first, second;
    {
        common::PrivateTempFile a(common::GetTempFolder(), "lumvaro-copy");
        common::PrivateTempFile b(common::GetTempFolder(), "lumvaro-copy");
        first = a.path();
        second = b.path();
        EXPECT_NE(first, second);
        struct stat st {};
        ASSERT_EQ(::stat(first.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600);
    }
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_FALSE(std::filesystem::exists(second));
    EXPECT_THROW(common::PrivateTempFile("/nonexistent/folder", "x"), common::EFileError);
}
