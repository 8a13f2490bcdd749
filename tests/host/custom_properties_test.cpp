// A workbook keeps its custom document properties through saving and opening: the host's
// own .xlsx read back, and the same file re-saved by LibreOffice as .xlsx and as .ods.
// The LibreOffice case is skipped when LibreOffice is not installed.
#include "common/host/model/workbook.hpp"
#include "common/host/workbook_files.hpp"
#include "common/host/package/zip_archive.hpp"
#include "support/test_support.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

using namespace host;
namespace fs = std::filesystem;

namespace {

// Plain names, names with blanks and umlauts, a path and an empty text.
const std::map<std::string, std::string> kProperties = {
    {"GAEB-Quelldatei", "Schule Süd.x83"},
    {"GAEB-Quellpfad", "/home/anna/Ausschreibungen/Schule Süd.x83"},
    {"Geprüft von", "Eva & <Team>"},
    {"Leer", ""},
};

fs::path workbookWithProperties(const fs::path& folder)
{
    Application app;
    Workbook& book = app.addWorkbook();
    book.sheet(1).setName("Positionsteil");
    book.sheet(1).cells(1, 1).setValue("Kopf");
    for (const auto& [name, text] : kProperties) book.setCustomProperty(name, text);
    fs::path path = folder / "mit eigenschaften.xlsx";
    saveWorkbookAs(book, path.string());
    return path;
}

std::map<std::string, std::string> propertiesOf(const fs::path& path)
{
    Application app;
    return openWorkbook(app, path.string()).customProperties();
}

TEST(CustomProperties, NewWorkbookHasNoneAndAnAbsentNameReadsEmpty)
{
    Application app;
    Workbook& book = app.addWorkbook();
    EXPECT_TRUE(book.customProperties().empty());
    EXPECT_EQ(book.customProperty("GAEB-Phase"), "");
    book.setCustomProperty("GAEB-Phase", "83");
    book.setCustomProperty("GAEB-Phase", "84");
    EXPECT_EQ(book.customProperty("GAEB-Phase"), "84");
    EXPECT_EQ(book.customProperties().size(), 1u);
}

TEST(CustomProperties, XlsxWrittenAndReadBack)
{
    fs::path saved = workbookWithProperties(testsupport::scratchDir());
    EXPECT_EQ(propertiesOf(saved), kProperties);
}

TEST(CustomProperties, WorkbookWithoutPropertiesOpensWithNone)
{
    Application app;
    Workbook& book = app.addWorkbook();
    book.sheet(1).cells(1, 1).setValue("x");
    fs::path path = testsupport::scratchDir() / "ohne.xlsx";
    saveWorkbookAs(book, path.string());
    EXPECT_TRUE(propertiesOf(path).empty());
}

TEST(CustomProperties, SurviveLibreOfficeAsXlsxAndOds)
{
    fs::path soffice = testsupport::findSoffice();
    if (soffice.empty()) GTEST_SKIP() << "LibreOffice is not installed";
    fs::path folder = testsupport::scratchDir();
    fs::path saved = workbookWithProperties(folder);
    fs::path profile = folder / "profile";
    for (const std::string ending : {"xlsx", "ods"}) {
        SCOPED_TRACE(ending);
        fs::path out = folder / ("von-libreoffice-" + ending);
        std::string command = "timeout 120 " + testsupport::shellQuoted(soffice.string()) +
                              " -env:UserInstallation=" + testsupport::shellQuoted("file://" + profile.string()) +
                              " --headless --norestore --convert-to " + ending + " --outdir " +
                              testsupport::shellQuoted(out.string()) + " " + testsupport::shellQuoted(saved.string()) +
                              " >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        fs::path converted = out / (saved.stem().string() + "." + ending);
        ASSERT_TRUE(fs::exists(converted)) << converted;
        std::map<std::string, std::string> back = propertiesOf(converted);
        for (const auto& [name, text] : kProperties) {
            // LibreOffice drops a property without a text in some versions; any it keeps
            // must read as written.
            if (text.empty() && !back.contains(name)) continue;
            EXPECT_EQ(back[name], text) << name;
        }
    }
}

}  // namespace
