// A converted bill prints with its prices beside its positions: LibreOffice prints the
// workbook to PDF, and the first page of "Positionsteil" holds both the ordinal numbers
// and the total prices.
#include "converter/conversion_run.hpp"

#include "common/host/model/workbook.hpp"
#include "common/locale_settings.hpp"
#include "common/ui.hpp"
#include "support/test_support.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Collects everything the command writes to standard output. If the pipe cannot be opened the
// result is empty, so a pdftotext that cannot run shows up below as a missing heading.
std::string commandOutput(const std::string& command)
{
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    // The loop ends when fread returns 0, at the end of the output or on a read error, and the
    // command's exit status from pclose is not looked at.
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    ::pclose(pipe);
    return out;
}

// `command -v` exits with 0 only when the shell finds pdftotext on its path.
bool havePdfToText() { return std::system("command -v pdftotext >/dev/null 2>&1") == 0; }

class PrintedPositions : public ::testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(PrintedPositions, FirstPageHoldsOrdinalNumbersAndTotalPrices)
{
    REQUIRE_SAMPLES();
    fs::path soffice = testsupport::findSoffice();
    if (soffice.empty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    if (!havePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    fs::path source = testsupport::sample(GetParam());
    if (source.empty()) GTEST_SKIP() << "sample missing";

    // Each sample gets its own scratch folder named after its reader folder, such as "gaeb90", so
    // the three runs share neither their output nor the LibreOffice profile below.
    fs::path dir = testsupport::scratchDir() / fs::path(GetParam()).parent_path();
    fs::create_directories(dir);
    host::Application app{common::LocaleSettings::german()};
    common::RecordingUi ui;
    converter::ConversionRun run(app, ui, converter::ConversionOptions{}, common::CodePages{});
    run.setOutputPath((dir / "bill.xlsx").string());
    converter::RunOutcome outcome = run.run(source.string());
    // An empty saved path means no workbook was written, so there would be nothing to print.
    ASSERT_FALSE(outcome.savedPath.empty());

    using testsupport::shellQuoted;
    // The profile folder inside the scratch folder keeps soffice off the user's own profile, and
    // timeout bounds a hanging print. The PDF takes the workbook's name, so bill.xlsx becomes the
    // bill.pdf read below.
    std::string print = "timeout 120 " + shellQuoted(soffice.string()) +
                        " -env:UserInstallation=" + shellQuoted("file://" + (dir / "profile").string()) +
                        " --headless --norestore --convert-to pdf --outdir " + shellQuoted(dir.string()) + " " +
                        shellQuoted(outcome.savedPath) + " >/dev/null 2>&1";
    // A nonzero status covers a failing soffice as well as the timeout running out.
    ASSERT_EQ(std::system(print.c_str()), 0);
    // Other sheets may come first; the positions start on the page with the first heading.
    std::string pdf = commandOutput("pdftotext " + shellQuoted((dir / "bill.pdf").string()) + " - 2>/dev/null");
    // pdftotext separates the pages with form feed characters, which the page cut below relies on.
    std::size_t heading = pdf.find("Ordnungszahl");
    ASSERT_NE(heading, std::string::npos) << pdf.substr(0, 400);
    std::size_t pageStart = pdf.rfind('\f', heading);
    pageStart = pageStart == std::string::npos ? 0 : pageStart + 1;
    // For example, with "A\fB Ordnungszahl C\fD" the heading starts at 4, the form feed before it
    // is at 1, so the page starts at 2. The next form feed is at 18, giving "B Ordnungszahl C".
    // With no form feed after the heading, find gives npos, and substr takes the rest of the text.
    std::string page = pdf.substr(pageStart, pdf.find('\f', heading) - pageStart);
    // "G-Preis" must appear on that same page, so the prices are not pushed onto a later page.
    EXPECT_NE(page.find("G-Preis"), std::string::npos) << page.substr(0, 400);
}

INSTANTIATE_TEST_SUITE_P(Readers, PrintedPositions,
                         ::testing::Values("gaeb90/Flechtingen GS AA.d83", "gaeb2000/Flechtingen GS AA.p83",
                                           "xml/Flechtingen GS AA.x83"),
                         [](const auto& info) {
                             // The test names come from the extension without its dot: "d83",
                             // "p83" and "x83".
                             std::string name = fs::path(info.param).extension().string().substr(1);
                             return name;
                         });
