// The road of an X84: each GAEB DA XML tender of phase 83 converted, every position priced,
// the workbook saved by LibreOffice, the bid written into the tender the workbook names,
// and the bid converted again. The converted bid shows each position with the unit price
// and total of the workbook, and the bid's XML is the tender's but for the phase, the
// prices and totals and the bidder. Skipped without the samples or LibreOffice.
#include "round_trip.hpp"

#include "wizard/priced_workbook.hpp"
#include "wizard/tender_source.hpp"

#include "common/host/workbook_files.hpp"
#include "support/test_support.hpp"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace wizardtest;

// A bill without areas: its items stand directly in the body.
constexpr const char* kTenderWithoutAreas = R"(<?xml version="1.0" encoding="UTF-8"?>
<GAEB xmlns="http://www.gaeb.de/GAEB_DA_XML/DA83/3.3">
  <GAEBInfo><Version>3.3</Version></GAEBInfo>
  <PrjInfo><NamePrj>Ohne Bereiche</NamePrj></PrjInfo>
  <Award>
    <DP>83</DP>
    <AwardInfo><Cur>EUR</Cur></AwardInfo>
    <BoQ ID="B1">
      <BoQInfo><Name>LV</Name><LblBoQ>Carport</LblBoQ><BoQBkdn><Type>Item</Type><Length>4</Length></BoQBkdn></BoQInfo>
      <BoQBody>
        <Itemlist>
          <Item ID="I1" RNoPart="10"><Qty>12.000</Qty><QU>m2</QU><Description><CompleteText><OutlineText><OutlTxt><TextOutlTxt><p><span>Pflaster</span></p></TextOutlTxt></OutlTxt></OutlineText></CompleteText></Description></Item>
          <Item ID="I2" RNoPart="20"><Qty>3.500</Qty><QU>m</QU><Description><CompleteText><OutlineText><OutlTxt><TextOutlTxt><p><span>Kante</span></p></TextOutlTxt></OutlTxt></OutlineText></CompleteText></Description></Item>
        </Itemlist>
      </BoQBody>
    </BoQ>
  </Award>
</GAEB>
)";

/// The document with the bid's own values taken out: phase, prices, totals, bidder, and
/// the phase in the namespace.
std::string withoutBidValues(const fs::path& file)
{
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_file(file.c_str(), pugi::parse_default | pugi::parse_ws_pcdata)) << file;
    for (const char* name : {"UP", "IT", "Totals", "CTR"})
        for (pugi::xpath_node n : doc.select_nodes(("//*[local-name()='" + std::string(name) + "']").c_str()))
            n.parent().remove_child(n.node());
    for (pugi::xpath_node n : doc.select_nodes("//*[local-name()='DP']")) n.node().text().set("");
    std::string ns = doc.document_element().attribute("xmlns").value();
    if (std::size_t at = ns.find("/DA8"); at != std::string::npos) ns.replace(at + 4, 1, "x");
    doc.document_element().attribute("xmlns").set_value(ns.c_str());
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw);
    return out.str();
}

struct Tender {
    std::string name;
    fs::path source;    ///< the copy the workbook was converted from
    fs::path workbook;  ///< converted and priced
    int firstRow = 0;
};

TEST(X84RoundTrip, EveryPositionComesBackWithItsPricesAndTheRestIsTheTender)
{
    fs::path soffice = testsupport::findSoffice();
    if (soffice.empty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    REQUIRE_SAMPLES();
    const common::LocaleSettings locale = common::LocaleSettings::german();
    const fs::path folder = testsupport::scratchDir();
    for (const char* sub : {"tenders", "converted", "priced", "libreoffice", "bids"})
        fs::create_directories(folder / sub);

    // Every phase-83 XML sample, and the bill without areas.
    std::vector<fs::path> sources;
    for (const auto& entry : fs::directory_iterator(testsupport::samplesDir() / "xml")) {
        std::string ending = entry.path().extension().string();
        if (ending == ".x83" || ending == ".X83") sources.push_back(entry.path());
    }
    testsupport::writeFile(folder / "ohne-bereiche.x83", kTenderWithoutAreas);
    sources.push_back(folder / "ohne-bereiche.x83");
    std::sort(sources.begin(), sources.end());

    std::vector<Tender> tenders;
    for (const fs::path& source : sources) {
        Tender t;
        t.name = source.filename().string();
        t.source = folder / "tenders" / source.filename();
        fs::copy_file(source, t.source, fs::copy_options::overwrite_existing);
        fs::path converted = convert(t.source, folder / "converted", locale);
        if (converted.empty()) continue;  // a sample without a bill (minimal.x83)
        t.workbook = folder / "priced" / (source.stem().string() + ".xlsx");
        t.firstRow = priceEveryPosition(converted, t.workbook, locale);
        ASSERT_GT(t.firstRow, 0) << t.name;
        tenders.push_back(std::move(t));
    }
    std::vector<std::string> names;
    for (const Tender& t : tenders) names.push_back(t.name);
    for (const char* wanted : {"Flechtingen GS AA.x83", "3726 260218 LV Photovoltaikanlage GAEB XML 3.3.x83",
                               "Musterdatei_2004-001.X83", "ohne-bereiche.x83"})
        EXPECT_NE(std::find(names.begin(), names.end(), wanted), names.end()) << wanted;

    // LibreOffice saves them all in one run, computing every formula anew.
    std::string command = "timeout 300 " + testsupport::shellQuoted(soffice.string()) + " -env:UserInstallation=" +
                          testsupport::shellQuoted("file://" + (folder / "profile").string()) +
                          " --headless --norestore --convert-to xlsx --outdir " +
                          testsupport::shellQuoted((folder / "libreoffice").string());
    for (const Tender& t : tenders) command += " " + testsupport::shellQuoted(t.workbook.string());
    command += " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);

    for (const Tender& t : tenders) {
        SCOPED_TRACE(t.name);
        fs::path resaved = folder / "libreoffice" / t.workbook.filename();
        ASSERT_TRUE(fs::exists(resaved));
        wizard::PricedWorkbook book(resaved.string(), locale);
        // The workbook still names its tender after LibreOffice saved it, and finds it there.
        wizard::RecordedSource recorded = wizard::recordedSource(book.Workbook());
        EXPECT_TRUE(recorded.isXmlTender()) << recorded.format << " " << recorded.phase;
        EXPECT_EQ(recorded.fileName, t.name);
        EXPECT_EQ(wizard::locateTender(recorded, resaved.string()), t.source.string());

        wizard::BidData data;
        data.TenderName = "Angebot";
        data.ClientName = "Auftraggeber";
        data.BidderName = "Bieter GmbH";
        data.FirstPositionRow = t.firstRow;
        data.TenderPath = t.source.string();
        wizard::WriterSettings settings;
        settings.locale = locale;
        common::RecordingUi ui;
        AcceptNotes review;
        fs::path bid = folder / "bids" / (t.workbook.stem().string() + ".x84");
        wizard::BidOutcome outcome =
            wizard::writeBidFile(book, data, wizard::BidFormat::X84, bid.string(), settings, ui, review);
        ASSERT_TRUE(outcome.written()) << (ui.messages.empty() ? "" : ui.messages.back().text);

        int status = -1;
        fs::path back = convert(bid, folder / "bids", locale, &status);
        ASSERT_FALSE(back.empty());
        EXPECT_EQ(status, 0);
        BidBack carried{wizard::BidFormat::X84, pricedPositions(back, locale), outcome.summary};
        expectBidCarriesThePrices(pricedPositions(resaved, locale), carried, t.name);
        EXPECT_EQ(withoutBidValues(bid), withoutBidValues(t.source));
    }
}

}  // namespace
