// Every public GAEB 90 sample converts with all options off and with all options on;
// the workbook the reader leaves is compared with its reviewed dump.
// LUMVARO_UPDATE_GOLDEN=1 writes the dumps anew.
#include "converter/conversion_run.hpp"
#include "gaeb90/gaeb90_harness.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace gaeb90test;
using converter::ReaderEnd;

namespace {

struct SampleCase {
    const char* file;
    bool optionsOn;
};

// Builds the reviewed dump's file name from the sample name and the option setting, with every
// blank turned into an underscore: "Flechtingen GS AA.d83" with options on gives
// "Flechtingen_GS_AA.d83.options-on.txt".
std::string goldenName(const SampleCase& c)
{
    std::string name = c.file;
    for (char& ch : name)
        if (ch == ' ') ch = '_';
    return name + (c.optionsOn ? ".options-on.txt" : ".options-off.txt");
}

class SampleConversion : public ::testing::TestWithParam<SampleCase> {};

}  // namespace

TEST_P(SampleConversion, MatchesReviewedDump)
{
    REQUIRE_SAMPLES();
    const SampleCase& c = GetParam();
    auto path = testsupport::sample(std::string("gaeb90/") + c.file);
    // A sample that is not present skips its case instead of failing it.
    if (path.empty()) GTEST_SKIP() << "sample missing: " << c.file;
    // The contractual rules are taken over with the options on and declined with them off.
    auto run = convertSource(testsupport::readFile(path), allOptions(c.optionsOn),
                             {c.optionsOn ? common::Answer::Yes : common::Answer::No});
    // The run must pass the source check and leave the reader through its Finish end; otherwise
    // the dump would not describe a completed read.
    ASSERT_FALSE(run->refusedByCheck);
    ASSERT_TRUE(run->end.has_value());
    EXPECT_EQ(*run->end, ReaderEnd::Finish);
    // As the message says, a faulty-line row of 1 means no faulty line was logged.
    EXPECT_EQ(run->layout->faultyRow(), 1) << "no sample holds a faulty line";

    const std::string dump = run->dump();
    auto golden = testsupport::goldenDir() / "gaeb90" / goldenName(c);
    EXPECT_TRUE(testsupport::matchesGolden(dump, golden));
}

INSTANTIATE_TEST_SUITE_P(
    Samples, SampleConversion,
    ::testing::Values(SampleCase{"Flechtingen GS AA.d83", false}, SampleCase{"Flechtingen GS AA.d83", true},
                      SampleCase{"aus-dem-handbuch_gaeb90.d83", false}, SampleCase{"aus-dem-handbuch_gaeb90.d83", true},
                      SampleCase{"bid.d84", false}, SampleCase{"bid.d84", true},
                      SampleCase{"geraeteschuppen.d83", false}, SampleCase{"geraeteschuppen.d83", true},
                      SampleCase{"geraeteschuppen.d84", false}, SampleCase{"geraeteschuppen.d84", true},
                      SampleCase{"request.d83", false}, SampleCase{"request.d83", true},
                      SampleCase{"tender.d81", false}, SampleCase{"tender.d81", true}),
    [](const ::testing::TestParamInfo<SampleCase>& info) {
        // Test names may hold only letters, digits and underscores, so every other character of
        // the file name becomes an underscore, and the suffix keeps the two settings of one sample
        // apart: "bid.d84" with options on gives "bid_d84_on".
        std::string name;
        for (char ch : std::string(info.param.file)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name + (info.param.optionsOn ? "_on" : "_off");
    });

// For phase 86 the run stops at the source check: the reader never reaches an end, and exactly one
// message is shown.
TEST(SampleConversion, PhaseEightySixIsRefusedByTheSourceCheck)
{
    REQUIRE_SAMPLES();
    auto path = testsupport::sample("gaeb90/GAEB90_DE.D86");
    if (path.empty()) GTEST_SKIP() << "sample missing";
    auto run = convertSource(testsupport::readFile(path), allOptions(true));
    EXPECT_TRUE(run->refusedByCheck);
    EXPECT_FALSE(run->end.has_value());
    ASSERT_EQ(run->ui.messages.size(), 1u);
    // The message carries a carriage return between its two lines.
    EXPECT_EQ(run->ui.messages[0].text, "Die Austauschphase 86\rwird nicht unterstützt!");
}

TEST(SampleConversion, UmlautsAndSquareMetresOfTheSamplesArriveAsSuch)
{
    REQUIRE_SAMPLES();
    auto schuppen = testsupport::sample("gaeb90/geraeteschuppen.d83");
    auto flechtingen = testsupport::sample("gaeb90/Flechtingen GS AA.d83");
    if (schuppen.empty() || flechtingen.empty()) GTEST_SKIP() << "sample missing";
    // The cells keep the padded widths of their records, counted in characters rather than OEM
    // bytes: 28 plus 32 makes 60, 21 plus 19 makes 40, and 17 plus 38 makes 55.
    auto run = convertSource(testsupport::readFile(schuppen), allOptions(false));
    // Header fields keep their blanks on the right, as the record holds them.
    EXPECT_EQ(run->pos(1, 2), "Muster-Neubau Geräteschuppen" + std::string(32, ' '));
    EXPECT_EQ(run->pos(2, 2), "Geräteschuppen Bauhof" + std::string(19, ' '));
    EXPECT_EQ(run->pos(35, 2), "Mörtelgruppe IIa." + std::string(38, ' '));

    // The one question the conversion asks is answered No here.
    auto big = convertSource(testsupport::readFile(flechtingen), allOptions(false), {common::Answer::No});
    host::Worksheet& sheet = big->positions();
    int found = 0;
    // Every filled cell of column B from row 8 on must be valid UTF-8, and exactly one of them
    // holds the "mm²" text, which shows that the superscript two was converted from the OEM code
    // page.
    for (int r = 8; r <= sheet.lastRow(); ++r) {
        const host::Cell* c = sheet.cellAt(r, 2);
        if (!c) continue;
        if (c->text.find("bis 16 mm²,") != std::string::npos) ++found;
        EXPECT_TRUE(common::isValidUtf8(c->text)) << "row " << r;
    }
    EXPECT_EQ(found, 1);
}

TEST(SampleConversion, WholeRunFromSourceToSavedWorkbook)
{
    REQUIRE_SAMPLES();
    struct Case {
        const char* file;
        bool complete;
    };
    // Every sample must complete except the phase 86 one, which must end as refused.
    const Case cases[] = {
        {"Flechtingen GS AA.d83", true},
        {"aus-dem-handbuch_gaeb90.d83", true},
        {"bid.d84", true},
        {"geraeteschuppen.d83", true},
        {"geraeteschuppen.d84", true},
        {"request.d83", true},
        {"tender.d81", true},
        {"GAEB90_DE.D86", false},
    };
    for (const Case& c : cases) {
        auto path = testsupport::sample(std::string("gaeb90/") + c.file);
        // Missing samples are passed over silently here, so the loop checks only the files that
        // are present.
        if (path.empty()) continue;
        host::Application app(common::LocaleSettings::german());
        common::RecordingUi ui;
        // Each case gets a fresh application and recording UI, so ui.messages.back() is the last
        // message of this run alone.
        converter::ConversionRun run(app, ui, allOptions(true), common::CodePages{});
        auto folder = testsupport::scratchDir();
        run.setOutputPath((folder / "out.xlsx").string());
        converter::RunOutcome outcome = run.run(path.string());
        if (c.complete) {
            EXPECT_EQ(outcome.end, converter::RunEnd::Complete) << c.file;
            EXPECT_TRUE(std::filesystem::exists(outcome.savedPath)) << c.file;
            ASSERT_FALSE(ui.messages.empty());
            // rfind with position 0 returns 0 only when the last message starts with the
            // completion text.
            EXPECT_EQ(ui.messages.back().text.rfind("Konvertierung abgeschlossen.", 0), 0u) << c.file;
        } else {
            EXPECT_EQ(outcome.end, converter::RunEnd::PhaseRefused) << c.file;
            EXPECT_TRUE(outcome.savedPath.empty()) << c.file;
        }
        // The private copy is gone with the run.
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            EXPECT_EQ(entry.path().extension(), ".xlsx") << entry.path();
    }
}

TEST(FixtureConversion, BidOfAnotherProgramKeepsEveryRow)
{
    // A bid as other programs write it: no records 02 and 03, record 21 before each
    // record 23, short texts, a sub-description without quantity, a position without
    // total, groups with their ends.
    converter::ConversionOptions options;  // the defaults, with notes and subtotals
    options.exportNotes = true;
    options.createSubtotals = true;
    auto run = convertSource(testsupport::readFile(testsupport::fixture("gaeb90/bid_from_other_program.d84")), options);
    // Only the Finish end is checked here, and the rest of the run is compared through the golden
    // dump.
    ASSERT_EQ(run->end, ReaderEnd::Finish);
    const std::string dump = run->dump();
    auto golden = testsupport::goldenDir() / "gaeb90" / "bid_from_other_program.d84.txt";
    EXPECT_TRUE(testsupport::matchesGolden(dump, golden));
}
