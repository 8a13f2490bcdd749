// One small bill in every encoding a file may come in, and with prefixed element names
// as DA XML 3.0 writers may use them: the workbook reads the same in every case.
#include "xml_harness.hpp"

#include <gtest/gtest.h>

namespace {

struct FixtureCase {
    const char* file;
    const char* shortText;  ///< Latin-9 has no typographic quotes; its file uses plain ones
};

class XmlEncodingFixture : public ::testing::TestWithParam<FixtureCase> {};

}  // namespace

TEST_P(XmlEncodingFixture, ReadsTheSameBill)
{
    auto run =
        xmltest::runFile(testsupport::fixture(std::string("gaebxml/") + GetParam().file), xmltest::plainOptions());
    ASSERT_EQ(run->end, converter::ReaderEnd::Finish);
    EXPECT_TRUE(run->ui.messages.empty()) << run->messages().front();
    EXPECT_EQ(run->pos(1, 2), "Straße Süd");
    EXPECT_EQ(run->pos(2, 2), "Kosten in €");
    EXPECT_EQ(run->pos(3, 2), "Maßnahme 1");
    EXPECT_EQ(run->pos(4, 2), "Gemeinde Öhringen");
    EXPECT_EQ(run->pos(5, 2), "24");
    EXPECT_EQ(run->columnB(),
              (std::vector<std::string>{"LV-Bereich 01. -  Erdarbeiten für Maßnahme", "*** Normalposition",
                                        GetParam().shortText, "Boden lösen, Preis je m³ in €."}));
    EXPECT_EQ(run->pos(9, 1), "01.0010");
    EXPECT_EQ(run->pos(9, 3), "12.5");
    EXPECT_EQ(run->pos(9, 4), "m³");
}

INSTANTIATE_TEST_SUITE_P(
    Files, XmlEncodingFixture,
    ::testing::Values(FixtureCase{"utf8.x83", "Größe „groß“"}, FixtureCase{"utf8-bom.x83", "Größe „groß“"},
                      FixtureCase{"utf16.x83", "Größe „groß“"}, FixtureCase{"windows1252.x83", "Größe „groß“"},
                      FixtureCase{"latin9.x83", "Größe \"groß\""}, FixtureCase{"prefixed-3.0.x83", "Größe \"groß\""}),
    [](const auto& info) {
        std::string name;
        for (char c : std::string(info.param.file))
            if (std::isalnum(static_cast<unsigned char>(c))) name += c;
        return name;
    });
