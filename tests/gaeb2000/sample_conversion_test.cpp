// Every public GAEB 2000 sample converts with all options off and with all options on;
// the workbook the reader leaves is compared with its reviewed dump.
// LUMVARO_UPDATE_GOLDEN=1 writes the dumps anew.
#include "gaeb2000/gaeb2000_harness.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>

using namespace gaeb2000test;
using converter::ReaderEnd;

namespace {

// options also indexes the two suffix tables below, so it must be 0, 1 or 2.
struct SampleCase {
    const char* file;
    int options;  // 0 all off, 1 all on, 2 all on but long texts
};

std::string goldenName(const SampleCase& c)
{
    // Spaces become underscores, so "Flechtingen GS AA.p83" with options 1 becomes
    // "Flechtingen_GS_AA.p83.options-on.txt".
    std::string name = c.file;
    for (char& ch : name)
        if (ch == ' ') ch = '_';
    static const char* const suffix[] = {".options-off.txt", ".options-on.txt", ".long-texts.txt"};
    return name + suffix[c.options];
}

// 2 gives richOptions(), 1 gives allOptions(true) and 0 gives allOptions(false).
converter::ConversionOptions optionsOf(int which) { return which == 2 ? richOptions() : allOptions(which == 1); }

std::string testName(const ::testing::TestParamInfo<SampleCase>& info)
{
    std::string name;
    // GoogleTest parameter names take only letters, digits and underscores, so every other
    // character, dots included, becomes '_'; "request.p83" with 2 becomes "request_p83_long".
    for (char ch : std::string(info.param.file)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    static const char* const suffix[] = {"_off", "_on", "_long"};
    return name + suffix[info.param.options];
}

class SampleConversion : public ::testing::TestWithParam<SampleCase> {};

}  // namespace

TEST_P(SampleConversion, MatchesReviewedDump)
{
    REQUIRE_SAMPLES();
    const SampleCase& c = GetParam();
    auto path = testsupport::sample(std::string("gaeb2000/") + c.file);
    // A missing sample skips the test instead of failing it.
    if (path.empty()) GTEST_SKIP() << "sample missing: " << c.file;
    auto run = convertFile(path, optionsOf(c.options));
    EXPECT_EQ(run->end, ReaderEnd::Finish);
    // A sample that converts cleanly must raise no message.
    EXPECT_TRUE(run->ui.messages.empty()) << run->messages();

    const std::string dump = run->dump();
    auto golden = testsupport::goldenDir() / "gaeb2000" / goldenName(c);
    // The dump is compared with the stored file under goldenDir()/gaeb2000.
    EXPECT_TRUE(testsupport::matchesGolden(dump, golden));
}

INSTANTIATE_TEST_SUITE_P(
    Samples, SampleConversion,
    ::testing::Values(SampleCase{"3726 260218 LV Photovoltaikanlage GAEB 2000.p83", 0},
                      SampleCase{"3726 260218 LV Photovoltaikanlage GAEB 2000.p83", 2},
                      SampleCase{"Flechtingen GS AA.p83", 0}, SampleCase{"Flechtingen GS AA.p83", 1},
                      SampleCase{"Flechtingen GS AA.p83", 2}, SampleCase{"aus-dem-handbuch_gaeb2000.p83", 0},
                      SampleCase{"aus-dem-handbuch_gaeb2000.p83", 1}, SampleCase{"aus-dem-handbuch_gaeb2000.p83", 2},
                      SampleCase{"geraeteschuppen.p84", 0}, SampleCase{"geraeteschuppen.p84", 1},
                      SampleCase{"request.p83", 0}, SampleCase{"request.p83", 1}, SampleCase{"request.p83", 2}),
    testName);

TEST(SampleConversion, PhaseEightySixIsRefusedWithItsMessage)
{
    REQUIRE_SAMPLES();
    // The expected message is built with path.string(), the same path the reader was given.
    auto path = testsupport::sample("gaeb2000/GAEB2000_DE.P86");
    if (path.empty()) GTEST_SKIP() << "sample missing";
    auto run = convertFile(path, allOptions(true));
    EXPECT_EQ(run->end, ReaderEnd::StopAndDiscard);
    ASSERT_EQ(run->ui.messages.size(), 1u);
    EXPECT_EQ(run->ui.messages[0].text, "--- GAEB 2000 ---\nKann die Austauschphase von " + path.string() +
                                            " nicht ermitteln!\nProgrammabbruch.");
    EXPECT_EQ(run->ui.beeps, 1);
}
