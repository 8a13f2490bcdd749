// The road of an X84: each GAEB DA XML tender of phase 83 converted, every position priced
// with three decimals, the workbook saved by LibreOffice, the bid written from the tender
// the workbook names, and the bid converted again. The bid validates against the official
// schema of its version, as the receiving program checks it, and the converter and a
// reading of the file by XPath both find each position with the unit price and total of
// the workbook. Skipped without the samples or LibreOffice.
#include "round_trip.hpp"

#include "wizard/priced_workbook.hpp"
#include "wizard/tender_source.hpp"

#include "common/host/workbook_files.hpp"
#include "support/test_support.hpp"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cctype>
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
  <GAEBInfo><Version>3.3</Version><VersDate>2021-05</VersDate><Date>2026-01-05</Date></GAEBInfo>
  <PrjInfo><NamePrj>Ohne Bereiche</NamePrj></PrjInfo>
  <Award>
    <DP>83</DP>
    <AwardInfo><Cur>EUR</Cur></AwardInfo>
    <BoQ ID="B1">
      <BoQInfo><Name>LV</Name><LblBoQ>Carport</LblBoQ><BoQBkdn><Type>Item</Type><Length>4</Length><Num>Yes</Num></BoQBkdn></BoQInfo>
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

/// The schema a receiving program checks the bid against: the bid's own version's, or for
/// the versions before 3.2, which have no schema, the 3.3 one with the bid named 3.3.
struct SchemaCase {
    fs::path schema;
    fs::path file;  ///< the bid as validated
};
SchemaCase receiversSchema(const fs::path& bid, const fs::path& scratch)
{
    const fs::path schemas = testsupport::schemasDir();
    std::string text = testsupport::readFile(bid);
    if (text.find("/DA84/3.3\"") != std::string::npos)
        return {schemas / "gaeb-da-xml-3.3" / "GAEB_DA_XML_84_3.3_2021-05.xsd", bid};
    if (text.find("/DA84/3.2\"") != std::string::npos)
        return {schemas / "gaeb-da-xml-3.2" / "GAEB_DA_XML_84_3.2_2013-10.xsd", bid};
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(text.c_str()));
    pugi::xml_node root = doc.document_element();
    root.attribute("xmlns").set_value("http://www.gaeb.de/GAEB_DA_XML/DA84/3.3");
    root.child("GAEBInfo").child("Version").text().set("3.3");
    root.child("GAEBInfo").child("VersDate").text().set("2021-05");
    fs::path renamed = scratch / (bid.stem().string() + ".as-3.3.x84");
    doc.save_file(renamed.c_str());
    return {schemas / "gaeb-da-xml-3.3" / "GAEB_DA_XML_84_3.3_2021-05.xsd", renamed};
}

/// xmllint's verdict, as a receiving program would check: empty when the file validates.
std::string xmllintErrors(const SchemaCase& c)
{
    std::string command = "xmllint --noout --nonet --schema " + testsupport::shellQuoted(c.schema.string()) + " " +
                          testsupport::shellQuoted(c.file.string()) + " 2>&1";
    std::string log;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return "popen failed";
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) log += buffer;
    return ::pclose(pipe) == 0 ? std::string() : log;
}

/// The bid read a second way, with XPath over the file and nothing of the programs: each
/// priced item's ordinal number (the RNoPart of its areas and its own, a letter index
/// without its dot as the sheet's keys have it), unit price and total.
PricedPositions itemsByXPath(const fs::path& bid)
{
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_file(bid.c_str()));
    PricedPositions items;
    // An item that stands higher than the breakdown's area levels has a 0 for each level
    // it skips, as the sheet numbers it ("3.0.04").
    const std::size_t areaLevels =
        doc.select_nodes("//*[local-name()='BoQBkdn'][*[local-name()='Type']='BoQLevel' or *[local-name()='Type']='Lot']")
            .size();
    for (pugi::xpath_node found : doc.select_nodes("//*[local-name()='Item'][*[local-name()='UP']]")) {
        pugi::xml_node item = found.node();
        std::vector<std::string> parts;
        for (pugi::xml_node up = item.parent(); up; up = up.parent())
            if (std::string_view(up.name()).ends_with("BoQCtgy")) parts.insert(parts.begin(), up.attribute("RNoPart").value());
        while (parts.size() < areaLevels) parts.push_back("0");
        parts.push_back(item.attribute("RNoPart").value());
        std::string key;
        for (std::string part : parts) {
            part.erase(0, std::min(part.find_first_not_of('0'), part.size() - 1));
            key += (key.empty() ? "" : ".") + part;
        }
        if (std::string index = item.attribute("RNoIndex").value(); !index.empty())
            key += (std::isdigit(static_cast<unsigned char>(index.back())) ? "." : "") + index;
        PricedPosition& p = items[key];
        p.unitPrice = item.select_node("*[local-name()='UP']").node().text().as_double();
        if (pugi::xml_node total = item.select_node("*[local-name()='IT']").node()) p.total = total.text().as_double();
    }
    return items;
}

struct Tender {
    std::string name;
    fs::path source;    ///< the copy the workbook was converted from
    fs::path workbook;  ///< converted and priced
    int firstRow = 0;
};

TEST(X84RoundTrip, EveryBidValidatesAndComesBackWithItsPricesReadTwoWays)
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
        wizard::RecordedSource recorded = wizard::recordedSource(book.workbook());
        EXPECT_TRUE(recorded.isXmlTender()) << recorded.format << " " << recorded.phase;
        EXPECT_EQ(recorded.fileName, t.name);
        EXPECT_EQ(wizard::locateTender(recorded, resaved.string()), t.source.string());

        wizard::BidData data;
        data.tenderName = "Angebot";
        data.clientName = "Auftraggeber";
        data.bidderName = "Bieter GmbH";
        data.bidderStreet = "Industriestraße 12";
        data.bidderPostcode = "01234";
        data.bidderCity = "Musterstadt";
        data.firstPositionRow = t.firstRow;
        data.tenderPath = t.source.string();
        wizard::WriterSettings settings;
        settings.locale = locale;
        settings.schemaFolders = {testsupport::schemasDir()};
        settings.now = wizard::WriterSettings::currentTime();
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
        const PricedPositions sheet = pricedPositions(resaved, locale);
        BidBack carried{wizard::BidFormat::X84, pricedPositions(back, locale), outcome.summary};
        expectBidCarriesThePrices(sheet, carried, t.name);

        // What the receiving program checks, and a second reading of the prices.
        if (!testsupport::schemasDir().empty()) {
            EXPECT_EQ(xmllintErrors(receiversSchema(bid, folder / "bids")), "");
        }
        const PricedPositions byXPath = itemsByXPath(bid);
        for (const auto& [oz, p] : byXPath) {
            auto it = carried.positions.find(oz);
            if (it == carried.positions.end()) {
                ADD_FAILURE() << oz << " steht im Angebot, aber der Konverter liest es nicht";
                continue;
            }
            EXPECT_NEAR(p.unitPrice, it->second.unitPrice, 1e-9) << oz;
            if (p.total) {
                EXPECT_NEAR(*p.total, it->second.total.value_or(0), 0.001) << oz;
            }
            EXPECT_NEAR(p.unitPrice, common::roundHalfAwayFromZero(sheet.at(oz).unitPrice, 3), 1e-9) << oz;
        }
        EXPECT_EQ(byXPath.size(), carried.positions.size());
    }
}

}  // namespace
