// Helpers shared by the test suites: where the samples and fixtures are, and reading files.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace testsupport {

/// The folder of the public sample files, or an empty path when it is absent.
std::filesystem::path samplesDir();
/// The official GAEB DA XML schemas beside the samples (gaeb-da-xml-3.2/, gaeb-da-xml-3.3/);
/// empty when absent.
std::filesystem::path schemasDir();
/// A sample file by its path below the samples folder; empty when absent.
std::filesystem::path sample(const std::string& relative);
std::filesystem::path fixture(const std::string& relative);
std::filesystem::path goldenDir();
std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& content);
/// Whether `actual` equals the reviewed golden file; a failure names the first line that
/// differs, since dumps are too long to print whole. With LUMVARO_UPDATE_GOLDEN=1 the file
/// is written anew instead (review it before committing).
///
///     EXPECT_TRUE(testsupport::matchesGolden(dump, goldenDir() / "gaeb90" / "bid.txt"));
::testing::AssertionResult matchesGolden(const std::string& actual, const std::filesystem::path& golden);

/// A fresh private folder for one test's files, removed at exit.
std::filesystem::path scratchDir();

/// LibreOffice's soffice on the PATH, the independent spreadsheet program the tests open
/// our files with; empty when it is not installed.
std::filesystem::path findSoffice();
/// `text` in single quotes for the shell, a quote inside written as '\''.
std::string shellQuoted(const std::string& text);

}  // namespace testsupport

/// Skips the current test cleanly when the sample folder is absent.
#define REQUIRE_SAMPLES()                                                                                              \
    do {                                                                                                               \
        if (testsupport::samplesDir().empty()) GTEST_SKIP() << "no samples";                                           \
    } while (0)
