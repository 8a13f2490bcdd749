// Where the help menu looks for the user guide: beside the program in a build tree, in
// the installation's data folder when installed, and the message naming both.
#include "converter/guide_location.hpp"

#include "support/test_support.hpp"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// The expected list is the search order: the program folder itself, then share/lumvaro under that
// folder's parent, so "/usr/bin" leads to "/usr/share/lumvaro".
TEST(GuideLocationTest, BesideTheProgramFirstThenTheDataFolderOfTheInstallation)
{
    const std::vector<fs::path> expected = {"/usr/bin/lumvadoc.pdf", "/usr/share/lumvaro/lumvadoc.pdf"};
    EXPECT_EQ(converter::guideCandidates("/usr/bin"), expected);
}

TEST(GuideLocationTest, FindsTheGuideWhereItStands)
{
    // Guide paths are relative to a scratch folder, and a trailing slash makes a directory of that
    // name. Found is the expected hit relative to the same folder, or nullopt.
    struct Case {
        const char* what;
        std::vector<std::string> guides;  // below the scratch folder
        std::optional<std::string> found;
    };
    const Case cases[] = {
        {"build tree", {"bin/lumvadoc.pdf"}, "bin/lumvadoc.pdf"},
        {"installed", {"share/lumvaro/lumvadoc.pdf"}, "share/lumvaro/lumvadoc.pdf"},
        {"both: the build tree's wins", {"bin/lumvadoc.pdf", "share/lumvaro/lumvadoc.pdf"}, "bin/lumvadoc.pdf"},
        {"a folder of that name is no guide", {"bin/lumvadoc.pdf/"}, std::nullopt},
        {"nowhere", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        const fs::path root = testsupport::scratchDir();
        // Bin is made in every case, even "nowhere", so findGuide always gets an existing program
        // folder and only the guide varies.
        fs::create_directories(root / "bin");
        for (const std::string& guide : c.guides) {
            // A directory carrying the guide's name must not count as the guide, so findGuide has
            // to check for a file and not just for a path.
            if (guide.ends_with('/')) {
                fs::create_directories(root / guide);
            } else {
                // The parent folders, such as share/lumvaro, are made first so the file can be
                // written at that depth.
                fs::create_directories((root / guide).parent_path());
                testsupport::writeFile(root / guide, "%PDF");
            }
        }
        const std::optional<fs::path> found = converter::findGuide(root / "bin");
        // ASSERT ends the case before the dereference below when presence disagrees, and c.what
        // names the failing case.
        ASSERT_EQ(found.has_value(), c.found.has_value()) << c.what;
        if (found) {
            EXPECT_EQ(*found, root / *c.found) << c.what;
        }
    }
}

TEST(GuideLocationTest, TheMissingGuideNamesEveryPlaceLookedAt)
{
    // The message lists every candidate, one per line, in search order. "/opt/lumvaro/bin" gives
    // its parent "/opt/lumvaro" for the second line.
    EXPECT_EQ(converter::guideMissingMessage("/opt/lumvaro/bin"),
              "Die Hilfedatei lumvadoc.pdf wurde nicht gefunden. Gesucht wurde in:\n"
              "/opt/lumvaro/bin/lumvadoc.pdf\n"
              "/opt/lumvaro/share/lumvaro/lumvadoc.pdf");
}

}  // namespace
