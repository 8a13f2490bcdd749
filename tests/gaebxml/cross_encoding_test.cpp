// One bill in three encodings gives the same positions: the Flechtingen bill as GAEB 90,
// GAEB 2000 and GAEB DA XML, and the Photovoltaik bill as GAEB 2000 and GAEB DA XML, each
// converted by its own reader through the frame's source check, give the same list of
// (ordinal number, quantity, unit).
#include "common/host/model/workbook.hpp"
#include "common/ui.hpp"
#include "converter/readers.hpp"
#include "converter/run_setup.hpp"
#include "converter/source_check.hpp"
#include "converter/workbook_layout.hpp"
#include "support/test_support.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

/// One position as the three readers must agree on it. The ordinal number is compared
/// without its dots and with a blank read as zero (GAEB 90 and GAEB 2000 right-align the
/// parts of a number with blanks where XML pads with zeros), the unit without trailing
/// blanks, an empty quantity as zero.
struct Position {
    std::string oz;
    double quantity = 0;
    std::string unit;
    bool operator==(const Position&) const = default;
};

std::string describe(const Position& p)
{
    char q[32];
    std::snprintf(q, sizeof q, "%.3f", p.quantity);
    return p.oz + " | " + q + " | " + p.unit;
}

struct Conversion {
    std::vector<Position> positions;
    converter::ReaderEnd end = converter::ReaderEnd::StopAndDiscard;
    converter::SourceKind kind = converter::SourceKind::Unknown;
    std::vector<std::string> messages;
};

/// The frame's road for one file: source check, a new workbook, the reader of the kind
/// found. The positions are the rows whose column A holds an ordinal number.
Conversion convert(const std::filesystem::path& file)
{
    Conversion result;
    common::RecordingUi ui;
    converter::ConversionOptions options;
    options.useCalcColumns = false;
    options.roundPrices = false;
    options.logFaultyLines = false;

    converter::SourceCheck check(ui);
    converter::SourceCheckResult checked = check.run(file.string());
    result.kind = checked.kind;
    if (!checked.readable()) return result;
    converter::RunSetup setup(common::LocaleSettings::german(), ui, checked.kind, options);
    host::Application& app = setup.app();
    const common::LocaleSettings& locale = app.locale();
    converter::ReaderSource source = checked.takeReaderSource(file.string());
    switch (checked.kind) {
    case converter::SourceKind::Gaeb90: result.end = converter::readGaeb90(setup.layout(), source); break;
    case converter::SourceKind::Gaeb2000: result.end = converter::readGaeb2000(setup.layout(), source); break;
    case converter::SourceKind::GaebXml: result.end = converter::readGaebXml(setup.layout(), source); break;
    default: return result;
    }
    for (const auto& m : ui.messages) result.messages.push_back(m.text);

    host::Worksheet& sheet = app.activeWorkbook().sheet(converter::kPositionsSheet);
    for (int row = 8; row <= sheet.lastRow(); ++row) {
        const host::Cell* a = sheet.cellAt(row, 1);
        if (!a || a->kind != host::CellKind::Text || a->text.empty()) continue;
        Position p;
        for (char c : a->text)
            if (c != '.') p.oz += c == ' ' ? '0' : c;
        if (const host::Cell* c = sheet.cellAt(row, 3)) {
            if (c->kind == host::CellKind::Number)
                p.quantity = c->number;
            else if (c->kind == host::CellKind::Text)
                p.quantity = locale.tryStrToFloat(c->text).value_or(0);
        }
        if (const host::Cell* d = sheet.cellAt(row, 4)) {
            p.unit = d->kind == host::CellKind::Number ? locale.floatToStr(d->number) : d->text;
            while (!p.unit.empty() && p.unit.back() == ' ') p.unit.pop_back();
        }
        result.positions.push_back(p);
    }
    return result;
}

/// Every difference between two lists, each named by the position where it stands.
std::string differences(const std::vector<Position>& expected, const std::vector<Position>& got)
{
    std::ostringstream out;
    std::size_t n = std::max(expected.size(), got.size());
    int shown = 0;
    for (std::size_t i = 0; i < n && shown < 20; ++i) {
        std::string e = i < expected.size() ? describe(expected[i]) : "(none)";
        std::string g = i < got.size() ? describe(got[i]) : "(none)";
        if (e != g) {
            out << "  #" << i + 1 << ": " << e << "  <>  " << g << "\n";
            ++shown;
        }
    }
    return out.str();
}

void expectSamePositions(const char* xmlName, const char* otherName, converter::SourceKind otherKind)
{
    std::filesystem::path xmlFile = testsupport::sample(xmlName);
    std::filesystem::path otherFile = testsupport::sample(otherName);
    ASSERT_FALSE(xmlFile.empty()) << xmlName;
    ASSERT_FALSE(otherFile.empty()) << otherName;
    Conversion xml = convert(xmlFile);
    Conversion other = convert(otherFile);
    ASSERT_EQ(xml.kind, converter::SourceKind::GaebXml);
    ASSERT_EQ(other.kind, otherKind) << otherName;
    ASSERT_EQ(xml.end, converter::ReaderEnd::Finish);
    ASSERT_EQ(other.end, converter::ReaderEnd::Finish) << otherName;
    ASSERT_FALSE(xml.positions.empty());
    EXPECT_EQ(xml.positions.size(), other.positions.size()) << otherName;
    EXPECT_TRUE(xml.positions == other.positions) << otherName << " differs from " << xmlName << ":\n"
                                                  << differences(xml.positions, other.positions);
}

}  // namespace

TEST(CrossEncoding, FlechtingenAsGaeb90AndGaebXml)
{
    REQUIRE_SAMPLES();
    expectSamePositions("xml/Flechtingen GS AA.x83", "gaeb90/Flechtingen GS AA.d83", converter::SourceKind::Gaeb90);
}

TEST(CrossEncoding, FlechtingenAsGaeb2000AndGaebXml)
{
    REQUIRE_SAMPLES();
    expectSamePositions("xml/Flechtingen GS AA.x83", "gaeb2000/Flechtingen GS AA.p83", converter::SourceKind::Gaeb2000);
}

TEST(CrossEncoding, PhotovoltaikAsGaeb2000AndGaebXml)
{
    REQUIRE_SAMPLES();
    expectSamePositions("xml/3726 260218 LV Photovoltaikanlage GAEB XML 3.3.x83",
                        "gaeb2000/3726 260218 LV Photovoltaikanlage GAEB 2000.p83", converter::SourceKind::Gaeb2000);
}

TEST(CrossEncoding, PhotovoltaikInDaXml31And33)
{
    REQUIRE_SAMPLES();
    expectSamePositions("xml/3726 260218 LV Photovoltaikanlage GAEB XML 3.3.x83",
                        "xml/3726 260218 LV Photovoltaikanlage GAEB XML 3.1.x83", converter::SourceKind::GaebXml);
}
