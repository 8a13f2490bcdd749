// A bidder who prices the workbook and saves it again in LibreOffice still gets a bid with
// every price: tenders converted and priced, re-saved by LibreOffice as .xlsx and as .ods
// (computing every formula itself), the bid written from LibreOffice's file and converted
// back must show each position's number, unit price and total as the workbook did before.
// Once with LibreOffice and the wizard in German, once in English. Skipped when LibreOffice
// is not installed.
#include "round_trip.hpp"

#include "common/host/package/zip_archive.hpp"
#include "support/test_support.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <locale.h>
#include <ostream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace wizardtest;

/// Whether the C library has `name`, so that LibreOffice started with it would run in it.
bool localeInstalled(const char* name)
{
    locale_t l = ::newlocale(LC_ALL_MASK, name, nullptr);
    if (!l) return false;
    ::freelocale(l);
    return true;
}

struct Setting {
    const char* name;
    common::LocaleSettings locale;
    const char* officeLocale;  ///< LibreOffice's locale setting, as its profile holds it
    const char* odsLanguage;   ///< what an .ods saved in that setting names as its language
    const char* systemLocale;  ///< the environment's, when the system has it
};

// The test's name in lists of tests, instead of the setting's bytes.
void PrintTo(const Setting& setting, std::ostream* out) { *out << setting.name; }

/// A private LibreOffice profile in `setting`'s locale that computes every formula of an
/// .xlsx on load instead of keeping the results stored with it. The locale also goes into
/// the profile, since a system without that C locale would start LibreOffice in another.
fs::path privateProfile(const fs::path& folder, const Setting& setting)
{
    fs::path profile = folder / "profile";
    fs::create_directories(profile / "user");
    testsupport::writeFile(profile / "user" / "registrymodifications.xcu",
                           std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>
<item oor:path="/org.openoffice.Setup/L10N"><prop oor:name="ooSetupSystemLocale" oor:op="fuse"><value>)") +
                               setting.officeLocale + R"(</value></prop></item>
</oor:items>
)");
    return profile;
}

/// Lets LibreOffice save every file of `workbooks` as `ending` into `outdir`, all in one run.
/// Returns LibreOffice's output for a failure message.
std::string saveWithLibreOffice(const fs::path& soffice, const fs::path& profile, const Setting& setting,
                                const std::vector<fs::path>& workbooks, const std::string& ending,
                                const fs::path& outdir)
{
    std::string environment;
    if (localeInstalled(setting.systemLocale))
        environment = std::string("env LC_ALL=") + setting.systemLocale + " LANG=" + setting.systemLocale + " ";
    std::string command = "timeout 300 " + environment + testsupport::shellQuoted(soffice.string()) +
                          " -env:UserInstallation=" + testsupport::shellQuoted("file://" + profile.string()) +
                          " --headless --norestore --convert-to " + ending + " --outdir " +
                          testsupport::shellQuoted(outdir.string());
    for (const fs::path& workbook : workbooks) command += " " + testsupport::shellQuoted(workbook.string());
    command += " 2>&1";
    std::string log;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return "popen failed";
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) log += buffer;
    ::pclose(pipe);
    return log;
}

/// A tender, converted and priced.
struct PricedTender {
    std::string name;
    fs::path workbook;
    int firstRow = 0;
    PricedPositions prices;
};

class LibreOfficeRoundTrip : public testing::TestWithParam<Setting> {};

TEST_P(LibreOfficeRoundTrip, ABidFromTheWorkbookLibreOfficeSavedKeepsEveryPrice)
{
    fs::path soffice = testsupport::findSoffice();
    if (soffice.empty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    REQUIRE_SAMPLES();
    const Setting& setting = GetParam();
    const common::LocaleSettings& locale = setting.locale;
    // One tender of each source format; the first two come back as D84, the XML one, whose
    // bill holds numbers of 10 characters and more, as P84.
    const char* tenders[] = {"gaeb90/geraeteschuppen.d83", "gaeb2000/request.p83", "xml/Musterdatei_2004-001.X83"};

    fs::path folder = testsupport::scratchDir();
    std::vector<PricedTender> priced;
    for (const char* tender : tenders) {
        fs::path source = testsupport::sample(tender);
        if (source.empty()) continue;
        fs::create_directories(folder / "converted");
        fs::create_directories(folder / "priced");
        fs::path converted = convert(source, folder / "converted", locale);
        ASSERT_FALSE(converted.empty()) << tender;
        PricedTender t;
        t.name = tender;
        t.workbook = folder / "priced" / (source.stem().string() + ".xlsx");
        t.firstRow = priceEveryPosition(converted, t.workbook, locale);
        ASSERT_GT(t.firstRow, 0) << tender;
        t.prices = pricedPositions(t.workbook, locale);
        ASSERT_FALSE(t.prices.empty()) << tender;
        priced.push_back(std::move(t));
    }
    if (priced.empty()) GTEST_SKIP() << "none of the tender samples is there";
    std::vector<fs::path> workbooks;
    for (const PricedTender& t : priced) workbooks.push_back(t.workbook);

    const fs::path profile = privateProfile(folder, setting);
    bool sawD84 = false, sawP84 = false;
    for (const std::string ending : {"xlsx", "ods"}) {
        const fs::path saved = folder / ("libreoffice-" + ending);
        const std::string log = saveWithLibreOffice(soffice, profile, setting, workbooks, ending, saved);
        for (const PricedTender& t : priced) {
            const fs::path resaved = saved / (t.workbook.stem().string() + "." + ending);
            ASSERT_TRUE(fs::exists(resaved)) << "LibreOffice did not save " << resaved << ":\n" << log;
            if (ending == "ods" && &t == &priced.front()) {
                // The setting took: the saved document's default language is the locale's.
                host::ZipArchive ods(resaved.string(), {});
                EXPECT_NE(ods.read("styles.xml").find(setting.odsLanguage), std::string::npos) << setting.name;
            }
            const fs::path bids = folder / ("bids-" + ending) / t.workbook.stem();
            fs::create_directories(bids);
            BidBack back = writeBidAndConvertBack(resaved, t.firstRow, bids, locale);
            (back.format == wizard::BidFormat::P84 ? sawP84 : sawD84) = true;
            expectBidCarriesThePrices(t.prices, back, t.name + " via ." + ending);
        }
    }
    if (priced.size() == std::size(tenders)) {
        EXPECT_TRUE(sawD84);
        EXPECT_TRUE(sawP84);
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, LibreOfficeRoundTrip,
                         testing::Values(Setting{"German", common::LocaleSettings::german(), "de-DE",
                                                 R"(fo:language="de" fo:country="DE")", "de_DE.UTF-8"},
                                         Setting{"English", common::LocaleSettings::english(), "en-US",
                                                 R"(fo:language="en" fo:country="US")", "en_US.UTF-8"}),
                         [](const testing::TestParamInfo<Setting>& info) { return std::string(info.param.name); });

}  // namespace
