// The workbook names its source as the converter recorded it, read back by the wizard's
// names: file, place, format and the phase the reader read, for each of the three formats.
#include "round_trip.hpp"

#include "wizard/priced_workbook.hpp"
#include "wizard/tender_source.hpp"

#include "support/test_support.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Each format is converted and its recorded source read back through PricedWorkbook. Only the X83
// is expected to count as an XML tender; the X81, although it is GAEB DA XML too, is not.
TEST(TenderSource, TheConvertedWorkbookNamesItsSource)
{
    REQUIRE_SAMPLES();
    struct Case {
        const char* sample;
        const char* format;
        const char* phase;
        bool xmlTender;
    };
    const Case cases[] = {
        {"gaeb90/geraeteschuppen.d83", "GAEB 90", "83", false},
        {"gaeb2000/request.p83", "GAEB 2000", "83", false},
        {"xml/boq.x83", "GAEB DA XML", "83", true},
        {"xml/Musterdatei_2004-001.X81", "GAEB DA XML", "81", false},
    };
    const common::LocaleSettings locale = common::LocaleSettings::german();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sample);
        fs::path source = testsupport::sample(c.sample);
        if (source.empty()) continue;
        // Each sample gets its own folder named after its stem, for example "geraeteschuppen", so
        // the conversions do not share one output folder.
        fs::path folder = testsupport::scratchDir() / fs::path(c.sample).stem();
        fs::create_directories(folder);
        fs::path workbook = wizardtest::convert(source, folder, locale);
        ASSERT_FALSE(workbook.empty());
        wizard::PricedWorkbook book(workbook.string(), locale);
        wizard::RecordedSource recorded = wizard::recordedSource(book.workbook());
        EXPECT_EQ(recorded.fileName, source.filename().string());
        // The recorded path is compared in absolute, lexically normalised form, not as the
        // relative path the sample was opened with.
        EXPECT_EQ(recorded.path, fs::absolute(source).lexically_normal().string());
        EXPECT_EQ(recorded.format, c.format);
        EXPECT_EQ(recorded.phase, c.phase);
        EXPECT_EQ(recorded.isXmlTender(), c.xmlTender);
        EXPECT_EQ(wizard::locateTender(recorded, workbook.string()), recorded.path) << "found at its place";
    }
}

// A fresh workbook carries no record, so every field is empty, it is not an XML tender, and
// locateTender finds nothing, giving an empty string.
TEST(TenderSource, AWorkbookWithoutRecordNamesNothing)
{
    host::Application app;
    host::Workbook& book = app.addWorkbook();
    wizard::RecordedSource recorded = wizard::recordedSource(book);
    EXPECT_TRUE(recorded.fileName.empty());
    EXPECT_FALSE(recorded.isXmlTender());
    EXPECT_EQ(wizard::locateTender(recorded, "/tmp/mappe.xlsx"), "");
}

}  // namespace
