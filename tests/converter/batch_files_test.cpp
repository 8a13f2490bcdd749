// Several files in one batch run: which files a folder stands for, the workbook names
// (the name clash of X.d83 and X.x83), the worst status, and a run in which one broken
// file does not keep the others from being converted.
#include "converter/batch_files.hpp"

#include "support/gaeb90_bills.hpp"
#include "support/test_support.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>

namespace {

using converter::BatchFileResult;
using converter::BatchSource;
using converter::RunEnd;
using converter::RunOutcome;
namespace fs = std::filesystem;

// Reduces the collected sources to their paths, so a whole list can be compared in one EXPECT_EQ.
std::vector<std::string> sourcePaths(const std::vector<BatchSource>& sources)
{
    std::vector<std::string> paths;
    for (const BatchSource& source : sources) paths.push_back(source.sourcePath);
    return paths;
}

TEST(BatchFilesTest, GaebEndingsOfTheThreeKindsInAnyCase)
{
    struct Case {
        const char* name;
        bool gaeb;
    };
    // The cases show the accepted endings: d and p with 81 to 86, x with 80 to 89, in any letter
    // case; "d8", "d8x", "e83", a name without a dot and a bare "d83" are all refused.
    const Case cases[] = {
        {"a.d81", true}, {"a.D86", true},  {"a.d80", false}, {"a.d87", false}, {"a.p81", true},  {"a.P84", true},
        {"a.p86", true}, {"a.p80", false}, {"a.x80", true},  {"a.X89", true},  {"a.x90", false}, {"a.xlsx", false},
        {"a.d8", false}, {"a", false},     {"d83", false},   {"a.txt", false}, {"a.d8x", false}, {"a.e83", false},
    };
    for (const Case& c : cases) EXPECT_EQ(converter::hasGaebEnding(c.name), c.gaeb) << c.name;
}

TEST(BatchFilesTest, AFolderStandsForItsGaebFilesSortedAndAFileNamedForItself)
{
    // Only GAEB files directly in "bills" count: z.d83 in the subfolder "older", notes.txt and
    // a.xlsx are left out.
    fs::path dir = testsupport::scratchDir();
    fs::path bills = dir / "bills";
    fs::create_directories(bills / "older");
    for (const char* name : {"b.x83", "a.d83", "C.P84", "notes.txt", "a.xlsx", "older/z.d83"})
        testsupport::writeFile(bills / name, "x");
    fs::create_directories(dir / "empty");
    testsupport::writeFile(dir / "named.txt", "x");

    // The arguments are a folder, a file named explicitly whatever its ending, a file the folder
    // already brought in, and a folder without GAEB files; the expected list shows bills/a.d83
    // only once and the empty folder as an entry of its own, in the arguments' order.
    const std::vector<BatchSource> sources = converter::collectBatchSources(
        {bills.string(), (dir / "named.txt").string(), (bills / "a.d83").string(), (dir / "empty").string()});
    // C.P84 sorts first: upper case letters come before lower case ones.
    const std::vector<std::string> expected = {(bills / "C.P84").string(), (bills / "a.d83").string(),
                                               (bills / "b.x83").string(), (dir / "named.txt").string(),
                                               (dir / "empty").string()};
    EXPECT_EQ(sourcePaths(sources), expected);
    // Every entry but the last is a real file; only the folder without GAEB files carries the
    // emptyFolder flag.
    for (std::size_t i = 0; i + 1 < sources.size(); ++i) EXPECT_FALSE(sources[i].emptyFolder) << i;
    EXPECT_TRUE(sources.back().emptyFolder);
}

TEST(BatchFilesTest, WorkbookNamesTellSourcesOfTheSameNameApart)
{
    struct Case {
        const char* what;
        std::vector<std::string> sources;
        std::string outputFolder;
        std::vector<std::string> targets;
    };
    // Endings are kept only when two sources would land on the same target: X.d83 and X.x83 in one
    // folder, or two folders into one output folder; names differing in letter case, or the same
    // name in separate folders without an output folder, keep the plain name.
    const Case cases[] = {
        {"different names", {"in/a.d83", "in/b.x83"}, "", {"in/a.xlsx", "in/b.xlsx"}},
        {"same name, two kinds",
         {"in/X.d83", "in/X.x83", "in/Y.p83"},
         "",
         {"in/X.d83.xlsx", "in/X.x83.xlsx", "in/Y.xlsx"}},
        {"same name in two folders", {"a/X.d83", "b/X.x83"}, "", {"a/X.xlsx", "b/X.xlsx"}},
        {"two folders into one", {"a/X.d83", "b/X.x83"}, "out", {"out/X.d83.xlsx", "out/X.x83.xlsx"}},
        {"one folder for all", {"a/X.d83", "b/Y.d83"}, "out", {"out/X.xlsx", "out/Y.xlsx"}},
        {"letter case differs", {"in/X.d83", "in/x.x83"}, "", {"in/X.xlsx", "in/x.xlsx"}},
    };
    for (const Case& c : cases) {
        std::vector<BatchSource> sources;
        // The workbook target starts empty and is filled in by planWorkbookTargets.
        for (const std::string& path : c.sources) sources.push_back({path, {}, false});
        converter::planWorkbookTargets(sources, c.outputFolder);
        std::vector<std::string> targets;
        for (const BatchSource& source : sources) targets.push_back(source.workbookTarget);
        EXPECT_EQ(targets, c.targets) << c.what;
    }
}

TEST(BatchFilesTest, TheWorstStatusWeighsAStopAboveAnUnrecognisedFile)
{
    // A result for a file "f" that ended as given, with no saved path and no empty-folder flag.
    auto result = [](RunEnd end) { return BatchFileResult{"f", RunOutcome{end, {}}, false}; };
    const BatchFileResult emptyFolder{"folder", {}, true};
    struct Case {
        const char* what;
        std::vector<BatchFileResult> results;
        int worst;
    };
    // The ranking these cases pin down is 0, then 1, then 4, then 2: a stop outweighs an
    // unrecognised file, which outweighs reported errors, and a folder without GAEB files weighs
    // as an unrecognised file.
    const Case cases[] = {
        {"none", {}, 0},
        {"all complete", {result(RunEnd::Complete), result(RunEnd::Complete)}, 0},
        {"errors reported", {result(RunEnd::Complete), result(RunEnd::CompletedWithErrors)}, 1},
        {"unrecognised over errors", {result(RunEnd::CompletedWithErrors), result(RunEnd::Unrecognised)}, 4},
        {"stopped over unrecognised", {result(RunEnd::Unrecognised), result(RunEnd::PhaseRefused)}, 2},
        {"stopped first", {result(RunEnd::StoppedAndKept), result(RunEnd::Unrecognised)}, 2},
        {"empty folder", {result(RunEnd::Complete), emptyFolder}, 4},
    };
    for (const Case& c : cases) EXPECT_EQ(converter::worstExitStatus(c.results), c.worst) << c.what;
}

class BatchFilesRunTest : public ::testing::Test {
protected:
    fs::path dir = testsupport::scratchDir();
    fs::path temp = dir / "temp";
    common::RecordingUi ui;
    std::ostringstream log;

    // The temp folder lives inside the scratch folder, so each test starts with a fresh one.
    void SetUp() override { fs::create_directories(temp); }

    // Converts with the real readers, each file with a host and a run of its own.
    std::vector<BatchFileResult> runOn(const std::vector<std::string>& paths, const std::string& outputFolder = {})
    {
        std::vector<BatchSource> sources = converter::collectBatchSources(paths);
        converter::planWorkbookTargets(sources, outputFolder);
        return converter::runBatchFiles(
            sources,
            [&](const BatchSource& source) {
                // Host and run are built inside the callback, once per source, with a German
                // locale and default options and code pages, while the Ui and the log are shared
                // by all files of the batch.
                host::Application app{common::LocaleSettings::german()};
                converter::ConversionRun run(app, ui, converter::ConversionOptions{}, common::CodePages{});
                run.setOutputPath(source.workbookTarget);
                return run.run(source.sourcePath);
            },
            log);
    }
};

TEST_F(BatchFilesRunTest, TwoFilesEachIntoItsWorkbook)
{
    testsupport::writeFile(dir / "a.d83", testsupport::gaeb90BillWithAPosition());
    testsupport::writeFile(dir / "b.d81", testsupport::gaeb90BillWithAPosition("81"));
    fs::path out = dir / "out";
    fs::create_directories(out);

    const std::vector<BatchFileResult> results =
        runOn({(dir / "a.d83").string(), (dir / "b.d81").string()}, out.string());
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].outcome.savedPath, (out / "a.xlsx").string());
    EXPECT_EQ(results[1].outcome.savedPath, (out / "b.xlsx").string());
    EXPECT_TRUE(fs::exists(out / "a.xlsx"));
    EXPECT_TRUE(fs::exists(out / "b.xlsx"));
    EXPECT_EQ(converter::worstExitStatus(results), 0);
    EXPECT_NE(log.str().find("Datei 2 von 2: " + (dir / "b.d81").string()), std::string::npos) << log.str();
    EXPECT_NE(log.str().find("  " + (dir / "a.d83").string() + ": vollständig (Status 0), Arbeitsmappe " +
                             (out / "a.xlsx").string()),
              std::string::npos)
        << log.str();
}

TEST_F(BatchFilesRunTest, OneBrokenFileAmongGoodOnesLeavesTheOthersConvertedAndGivesTheWorstStatus)
{
    fs::path bills = dir / "bills";
    fs::create_directories(bills);
    testsupport::writeFile(bills / "1-good.d83", testsupport::gaeb90BillWithAPosition());
    // The .d85 bill is a phase the converter refuses, giving status 2; plain text under an .x83
    // ending is not recognised, giving 4.
    testsupport::writeFile(bills / "2-refused.d85", testsupport::gaeb90BillWithAPosition("85"));
    testsupport::writeFile(bills / "3-unknown.x83", "kein Leistungsverzeichnis\n");
    testsupport::writeFile(bills / "4-good.x83",
                           testsupport::gaeb90BillWithAPosition());  // the content decides the kind, not the ending

    // The folder's files run in sorted order, so results[i] matches the number prefix in the
    // names.
    const std::vector<BatchFileResult> results = runOn({bills.string()});
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[0].exitStatus(), 0);
    EXPECT_EQ(results[1].exitStatus(), 2);
    EXPECT_EQ(results[2].exitStatus(), 4);
    EXPECT_EQ(results[3].exitStatus(), 0);
    EXPECT_TRUE(fs::exists(bills / "1-good.xlsx"));
    EXPECT_TRUE(fs::exists(bills / "4-good.xlsx"));
    EXPECT_FALSE(fs::exists(bills / "2-refused.xlsx"));
    // The batch's status is 2 and not 4, because a stop outweighs an unrecognised file.
    EXPECT_EQ(converter::worstExitStatus(results), 2);
    EXPECT_NE(log.str().find((bills / "3-unknown.x83").string() + ": nicht erkannt (Status 4)"), std::string::npos);
    EXPECT_NE(log.str().find("Exit-Status: 2"), std::string::npos);
}

TEST_F(BatchFilesRunTest, AFailureOutsideTheRunStopsOnlyItsFile)
{
    testsupport::writeFile(dir / "a.d83", testsupport::gaeb90BillWithAPosition());
    testsupport::writeFile(dir / "b.d83", testsupport::gaeb90BillWithAPosition());
    std::vector<BatchSource> sources =
        converter::collectBatchSources({(dir / "a.d83").string(), (dir / "b.d83").string()});
    converter::planWorkbookTargets(sources, {});
    int calls = 0;
    const std::vector<BatchFileResult> results = converter::runBatchFiles(
        sources,
        [&](const BatchSource& source) -> RunOutcome {
            if (++calls == 1) throw std::runtime_error("kaputt");
            return {RunEnd::Complete, source.workbookTarget};
        },
        log);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].exitStatus(), 2);
    EXPECT_EQ(results[1].exitStatus(), 0);
    EXPECT_NE(log.str().find("kaputt"), std::string::npos);
}

TEST_F(BatchFilesRunTest, SameNameInTwoKindsKeepsTheEndingsInTheWorkbookNames)
{
    fs::path bills = dir / "bills";
    fs::create_directories(bills);
    testsupport::writeFile(bills / "X.d83", testsupport::gaeb90BillWithAPosition());
    testsupport::writeFile(bills / "X.x83", testsupport::gaeb90BillWithAPosition());
    testsupport::writeFile(bills / "Y.d83", testsupport::gaeb90BillWithAPosition());

    // X.d83 and X.x83 share a stem in one folder, so both keep their endings, while Y.d83 has no
    // rival and gets Y.xlsx; no plain X.xlsx may appear.
    const std::vector<BatchFileResult> results = runOn({bills.string()});
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].outcome.savedPath, (bills / "X.d83.xlsx").string());
    EXPECT_EQ(results[1].outcome.savedPath, (bills / "X.x83.xlsx").string());
    EXPECT_EQ(results[2].outcome.savedPath, (bills / "Y.xlsx").string());
    EXPECT_FALSE(fs::exists(bills / "X.xlsx"));
}

TEST_F(BatchFilesRunTest, AFolderWithoutGaebFilesIsReportedAndNotRecognised)
{
    fs::path empty = dir / "empty";
    fs::create_directories(empty);
    testsupport::writeFile(empty / "readme.txt", "x");
    // A folder holding only readme.txt gives one result of status 4 and its own line in the log.
    const std::vector<BatchFileResult> results = runOn({empty.string()});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(converter::worstExitStatus(results), 4);
    EXPECT_NE(log.str().find(empty.string() + ": keine GAEB-Datei im Ordner (Status 4)"), std::string::npos);
}

// The program itself: the command line of several files reaches the batch run, and -o
// must name a folder then.
class BatchFilesProgram : public ::testing::Test {
protected:
    // The built program is looked for below the build folder; tests skip when it is absent instead
    // of failing.
    fs::path program = fs::path(LUMVARO_BINARY_DIR) / "converter" / "lumvaro";
    fs::path dir = testsupport::scratchDir();

    void SetUp() override
    {
        if (!fs::exists(program)) GTEST_SKIP() << "lumvaro is not built";
    }

    // The exit status; standard error in `err`.
    int execute(const std::string& arguments, std::string& err)
    {
        const fs::path errFile = dir / "stderr.txt";
        // TMPDIR points into the scratch folder so the program's temporary files land there;
        // standard output is dropped, standard input is empty and standard error goes to a file
        // read back into `err`.
        const std::string command = "TMPDIR=" + testsupport::shellQuoted(dir.string()) + " " +
                                    testsupport::shellQuoted(program.string()) + " " + arguments + " >/dev/null 2>" +
                                    testsupport::shellQuoted(errFile.string()) + " </dev/null";
        const int raw = std::system(command.c_str());
        err = testsupport::readFile(errFile);
        // A program killed by a signal gives -1, a value no exit status can have.
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    std::string quoted(const fs::path& p) { return testsupport::shellQuoted(p.string()); }
};

TEST_F(BatchFilesProgram, SeveralFilesIntoAFolderMadeForThemWithTheWorstStatus)
{
    testsupport::writeFile(dir / "X.d83", testsupport::gaeb90BillWithAPosition());
    testsupport::writeFile(dir / "X.x83", testsupport::gaeb90BillWithAPosition());
    testsupport::writeFile(dir / "letter.d83", "Sehr geehrte Damen und Herren,\n");
    // The output folder "new/out" does not exist yet, so the program has to create it for several
    // files.
    const fs::path out = dir / "new" / "out";
    std::string err;
    const int status = execute("--batch " + quoted(dir / "X.d83") + " " + quoted(dir / "letter.d83") + " " +
                                   quoted(dir / "X.x83") + " -o " + quoted(out),
                               err);
    // letter.d83 is not recognised, so the worst status is 4 while both X files are still
    // converted, keeping their endings because their stems clash.
    EXPECT_EQ(status, 4) << err;
    EXPECT_TRUE(fs::exists(out / "X.d83.xlsx")) << err;
    EXPECT_TRUE(fs::exists(out / "X.x83.xlsx")) << err;
    EXPECT_NE(err.find("Zusammenfassung (3 Einträge):"), std::string::npos) << err;
    EXPECT_NE(err.find((dir / "letter.d83").string() + ": nicht erkannt (Status 4)"), std::string::npos) << err;
}

TEST_F(BatchFilesProgram, OutputThatIsNoFolderIsAUsageError)
{
    testsupport::writeFile(dir / "a.d83", testsupport::gaeb90BillWithAPosition());
    testsupport::writeFile(dir / "b.d83", testsupport::gaeb90BillWithAPosition());
    testsupport::writeFile(dir / "taken.xlsx", "x");
    std::string err;
    // With two sources, -o naming an existing file is a usage error, status 3, and no workbook is
    // written beside the sources.
    EXPECT_EQ(
        execute("--batch " + quoted(dir / "a.d83") + " " + quoted(dir / "b.d83") + " -o " + quoted(dir / "taken.xlsx"),
                err),
        3);
    EXPECT_NE(err.find("muss -o einen Ordner nennen"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir / "a.xlsx"));
}

}  // namespace
