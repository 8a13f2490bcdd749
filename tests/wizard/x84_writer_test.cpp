// The X84 writer: the bid built for phase 84 from the tender's structure and IDs, with the
// sheet's prices in its items, the totals of areas and bill and the bidder with address,
// nothing the bid's schema does not allow; and the stops that keep a bid from leaving out a
// price, going into another tender or failing its schema.
#include "bid_fixture.hpp"

#include "wizard/gaebxml/schema_check.hpp"
#include "wizard/gaebxml/tender_bill.hpp"

#include "common/errors.hpp"
#include "support/test_support.hpp"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace wizardtest;

// Two areas; a normal item, one provisional without total, an alternative, an item with
// index, and a lump sum without quantity.
constexpr const char* kTender = R"(<?xml version="1.0" encoding="UTF-8"?>
<GAEB xmlns="http://www.gaeb.de/GAEB_DA_XML/DA83/3.2">
  <GAEBInfo><Version>3.2</Version><VersDate>2013-10</VersDate><Date>2026-01-05</Date><ProgSystem>AVA</ProgSystem></GAEBInfo>
  <PrjInfo><NamePrj>Kita</NamePrj><LblPrj>Neubau Kita</LblPrj><Cur>EUR</Cur></PrjInfo>
  <Award>
    <DP>83</DP>
    <AwardInfo><Cur>EUR</Cur></AwardInfo>
    <OWN><Address><Name1>Stadt</Name1></Address></OWN>
    <BoQ ID="B1">
      <BoQInfo>
        <Name>LV</Name>
        <LblBoQ>Kita Neubau</LblBoQ>
        <BoQBkdn><Type>BoQLevel</Type><Length>2</Length><Num>Yes</Num></BoQBkdn>
        <BoQBkdn><Type>Item</Type><Length>4</Length><Num>Yes</Num></BoQBkdn>
        <BoQBkdn><Type>Index</Type><Length>1</Length><Num>No</Num></BoQBkdn>
      </BoQInfo>
      <BoQBody>
        <BoQCtgy ID="C1" RNoPart="1">
          <LblTx>Erdarbeiten</LblTx>
          <BoQBody>
            <Itemlist>
              <Item ID="I1" RNoPart="10"><Qty>10.000</Qty><QU>m</QU><Description><CompleteText/></Description></Item>
              <Item ID="I2" RNoPart="20"><Provis>WithoutTotal</Provis><Qty>2.000</Qty><QU>St</QU><Description/></Item>
              <Item ID="I3" RNoPart="30"><ALNGroupNo>1</ALNGroupNo><ALNSerNo>1</ALNSerNo><Qty>1.000</Qty><QU>St</QU><Description/></Item>
              <Item ID="I4" RNoPart="10" RNoIndex="A"><Qty>4.000</Qty><QU>m</QU><Description/></Item>
            </Itemlist>
          </BoQBody>
        </BoQCtgy>
        <BoQCtgy ID="C2" RNoPart="2">
          <BoQBody>
            <Itemlist>
              <Item ID="I5" RNoPart="10"><LumpSumItem>Yes</LumpSumItem><QU>psch</QU><Description/></Item>
            </Itemlist>
          </BoQBody>
        </BoQCtgy>
      </BoQBody>
    </BoQ>
  </Award>
</GAEB>
)";

// Sheet rows as the tests price them: number, text, quantity, unit, unit price and total, in
// German notation. They follow the tender's order: I1, a text row under it, then I2, I3, I4 and
// I5. The provisional item and the alternative have no total. "1.000,10" is 1000.10, so 4 ×
// 1000.10 gives "4.000,40". The findings in these tests report rows[2] as row 10, so rows[0] sits
// on row 8 of the sheet.
std::vector<Row> pricedRows()
{
    return {
        {"01.0010", "*** Normalposition", "10", "m", "12,50", "125,00"},
        {"", "Aushub", "", "", "", ""},
        {"01.0020", "*** Bedarfsposition ohne G-Preis", "2", "St", "7,25", ""},
        {"01.0030", "*** Normalposition (Alternative)", "1", "St", "99,99", ""},
        {"01.0010.A", "*** Normalposition", "4", "m", "1.000,10", "4.000,40"},
        {"02.0010", "*** Normalposition", "1", "psch", "300,00", "300,00"},
    };
}

// Fixture whose tender is the given XML, written to kita.x83 in the scratch folder. Every fixture
// writes the same path, so a case that rewrites f.tender after construction replaces the file the
// writer reads.
struct X84Fixture : BidFixture {
    fs::path tender;
    explicit X84Fixture(const std::string& xml = kTender)
    {
        tender = testsupport::scratchDir() / "kita.x83";
        testsupport::writeFile(tender, xml);
        data.tenderPath = tender.string();
        // Schema folders are added only where a schemas folder exists; the tests that need the
        // schema check skip without one.
        if (!testsupport::schemasDir().empty()) settings.schemaFolders = {testsupport::schemasDir()};
        // Header cells that are compared with the tender: the project name matches NamePrj "Kita"
        // and the bill name matches LblBoQ "Kita Neubau". The refusals change cell [0][1] or
        // [2][1] to make them foreign, and the empty middle row keeps the bill name on the third
        // row.
        header = {{"Projektname:", "Kita"}, {}, {"LV-Bezeichnung:", "Kita Neubau"}};
        // Each header row is padded to the six columns of a position row.
        for (Row& r : header) r.resize(6);
    }
};

// Searches the whole document, depth first, for the first node whose ID attribute equals id, so it
// finds items (I1…) and areas (C1, C2) alike; with no match it returns a null node.
pugi::xml_node item(const pugi::xml_document& doc, const char* id)
{
    return doc.find_node([&](pugi::xml_node n) { return std::string_view(n.attribute("ID").value()) == id; });
}

// Gives the text of the element at path below node, or an empty string when the element is
// missing, since pugixml returns "" for the text of a null node; an expected "" therefore means
// the element is absent.
std::string text(pugi::xml_node node, const char* path) { return node.first_element_by_path(path).text().get(); }

TEST(X84Writer, FillsPricesTotalsBidderAndPhase)
{
    X84Fixture f;
    f.positions(pricedRows());
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(f.x84().c_str()));
    pugi::xml_node root = doc.document_element();
    // Only the phase changes in the namespace: the tender's 3.2 stays 3.2.
    EXPECT_STREQ(root.attribute("xmlns").value(), "http://www.gaeb.de/GAEB_DA_XML/DA84/3.2");
    EXPECT_EQ(text(root, "Award/DP"), "84");
    // The bidder's values come from the fixture's BidData; this test sets none of them.
    EXPECT_EQ(text(root, "Award/CTR/Address/Name1"), "Bau GmbH");
    EXPECT_EQ(text(root, "Award/CTR/Address/Street"), "Hauptstraße 1");
    EXPECT_EQ(text(root, "Award/CTR/Address/PCode"), "12345");
    EXPECT_EQ(text(root, "Award/CTR/Address/City"), "Musterstadt");
    // The bid comes from this program, written now.
    EXPECT_EQ(text(root, "GAEBInfo/Version"), "3.2");
    EXPECT_EQ(text(root, "GAEBInfo/VersDate"), "2013-10");
    // Date and time are the writer's current time from the fixture's settings, not the tender's
    // Date.
    EXPECT_EQ(text(root, "GAEBInfo/Date"), "2026-12-05");
    EXPECT_EQ(text(root, "GAEBInfo/Time"), "09:07:03");
    // The tender's ProgSystem "AVA" is replaced by this program's name.
    EXPECT_EQ(text(root, "GAEBInfo/ProgSystem"), "Bietvaro");

    // Unit prices are written with three decimals and totals with two, with a point as the decimal
    // separator.
    struct Expected {
        const char* id;
        const char* unitPrice;
        const char* total;  // "" when the item gets none
    };
    // I4's "1.000,10" becomes 1000.100 and its total 4000.40. I2 is provisional without total and
    // I3 is an alternative, so neither gets an IT.
    for (const Expected& e :
         {Expected{"I1", "12.500", "125.00"}, Expected{"I2", "7.250", ""}, Expected{"I3", "99.990", ""},
          Expected{"I4", "1000.100", "4000.40"}, Expected{"I5", "300.000", "300.00"}}) {
        SCOPED_TRACE(e.id);
        EXPECT_EQ(text(item(doc, e.id), "UP"), e.unitPrice);
        EXPECT_EQ(text(item(doc, e.id), "IT"), e.total);
    }
    // An item carries its quantity, unit price and total, in the schema's order.
    std::vector<std::string> order;
    // Of I1's children in the tender, QU and Description are dropped; only these three stay.
    for (pugi::xml_node c : item(doc, "I1").children()) order.push_back(c.name());
    EXPECT_EQ(order, (std::vector<std::string>{"Qty", "UP", "IT"}));

    // The provisional item without total and the alternative do not count.
    EXPECT_EQ(text(item(doc, "C1"), "Totals/Total"), "4125.40");
    EXPECT_EQ(text(item(doc, "C2"), "Totals/Total"), "300.00");
    pugi::xml_node totals = root.first_element_by_path("Award/BoQ/BoQInfo/Totals");
    // Bill total: 4125.40 + 300.00 = 4425.40.
    EXPECT_EQ(text(totals, "Total"), "4425.40");
    EXPECT_EQ(text(totals, "VAT"), "19.00");
    EXPECT_EQ(text(totals, "TotalNet"), "4425.40");
    // 19 % of 4425.40 is 840.826, written as 840.83; the gross is 4425.40 + 840.83 = 5266.23.
    EXPECT_EQ(text(totals, "VATAmount"), "840.83");
    EXPECT_EQ(text(totals, "TotalGross"), "5266.23");
    // gtest evaluates the streamed message only on failure, so front() is read only when a message
    // exists.
    EXPECT_TRUE(f.ui.messages.empty()) << f.ui.messages.front().text;
}

TEST(X84Writer, VatRateWithADecimalPlaceIsADecimalOfTwoPlaces)
{
    // Checked against the official schema where it is set up: VAT is a decimal of five
    // digits, two of them after the point.
    X84Fixture f;
    // Seventy-five tenths is 7.5 %.
    f.data.vatPercent = wizard::VatRate::fromTenths(75);
    f.positions(pricedRows());
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(f.x84().c_str()));
    pugi::xml_node totals = doc.document_element().first_element_by_path("Award/BoQ/BoQInfo/Totals");
    EXPECT_EQ(text(totals, "VAT"), "7.50");
    // 4425.40 × 7.5 % = 331.905, half a cent rounded away from zero.
    EXPECT_EQ(text(totals, "VATAmount"), "331.91");
    // 4425.40 + 331.91.
    EXPECT_EQ(text(totals, "TotalGross"), "4757.31");
    EXPECT_TRUE(f.ui.messages.empty()) << f.ui.messages.front().text;
}

TEST(X84Writer, OptionalItemsMayStayUnpricedAndAreReported)
{
    X84Fixture f;
    std::vector<Row> rows = pricedRows();
    // Column 4 holds the unit price; rows[2] and rows[3] are 01.0020 and 01.0030.
    rows[2][4] = "";  // the provisional item
    rows[3][4] = "";  // the alternative
    f.positions(rows);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(f.x84().c_str()));
    EXPECT_TRUE(item(doc, "I2").child("UP").empty());
    EXPECT_TRUE(item(doc, "I3").child("UP").empty());
    // Unpriced optional items become findings, not UI messages.
    EXPECT_TRUE(f.ui.messages.empty());
    const std::vector<std::string> expected = {
        "Zeile 10, OZ 01.0020: Hinweis: Bedarfsposition ohne G-Preis ohne Einheitspreis: geht nicht ins Angebot.",
        "Zeile 11, OZ 01.0030: Hinweis: Alternativposition ohne Einheitspreis: geht nicht ins Angebot.",
        // The tender puts its index item after the alternative; the sheet follows the tender.
        "Zeile 12, OZ 01.0010.A: Hinweis: steht nach 01.0030 (Zeile 11), obwohl ihre Ordnungszahl kleiner ist: die "
        "Zeilen sind nicht in der Reihenfolge des LV."};
    // Rows 10, 11 and 12 are rows[2], rows[3] and rows[4], counted from row 8.
    EXPECT_EQ(f.findingLines(), expected);
}

// Each stop names what is wrong and writes nothing.
struct Refusal {
    // Test name, used by the instantiation below, so it must be a valid gtest name.
    const char* name;
    // Edits the rows before positions() sees them, or edits the fixture's header or tender file;
    // capture-free lambdas convert to this pointer.
    void (*change)(std::vector<Row>& rows, X84Fixture& f);
    // Substrings that must all appear in the stop's message.
    std::vector<const char*> messageHolds;
};

const Refusal kRefusals[] = {
    {"MissingRowOfAnItemThatNeedsAPrice",
     [](std::vector<Row>& rows, X84Fixture&) { rows.pop_back(); },
     {"keinen Einheitspreis", "02.0010"}},
    {"UnknownPricedPosition",
     [](std::vector<Row>& rows, X84Fixture&) {
         // 02.0099 is not a number in the tender.
         rows.push_back({"02.0099", "", "1", "St", "5,00", "5,00"});
     },
     {"nicht in der Ausschreibung", "02.0099"}},
    {"ForeignProjectName",
     [](std::vector<Row>&, X84Fixture& f) { f.header[0][1] = "Schule"; },
     {"gehört nicht zu dieser Arbeitsmappe", "Projektname", "„Schule“"}},
    {"ForeignBillName",
     [](std::vector<Row>&, X84Fixture& f) { f.header[2][1] = "Turnhalle"; },
     {"gehört nicht zu dieser Arbeitsmappe", "LV-Bezeichnung"}},
    {"FewerThanHalfOfTheNumbers",
     [](std::vector<Row>& rows, X84Fixture&) {
         // Prefixing 9 turns "01.0010" into "901.0010", which no tender number matches. Restoring
         // the first row leaves 1 of the 5 numbered rows matching, fewer than half.
         for (Row& r : rows)
             if (!r[0].empty()) r[0] = "9" + r[0];
         rows[0][0] = "01.0010";
     },
     {"gehört nicht zu dieser Arbeitsmappe", "nur 1 von 5 Ordnungszahlen"}},
    {"TenderOfAnotherPhase",
     [](std::vector<Row>&, X84Fixture& f) {
         std::string xml = kTender;
         // Six characters: "<DP>83" becomes "<DP>81", overwriting the file the fixture wrote.
         xml.replace(xml.find("<DP>83"), 6, "<DP>81");
         testsupport::writeFile(f.tender, xml);
     },
     {"Austauschphase „81“"}},
    {"NoXml",
     [](std::vector<Row>&, X84Fixture& f) { testsupport::writeFile(f.tender, "#begin[GAEB]"); },
     {"kann nicht gelesen werden"}},
};

class X84Refusal : public testing::TestWithParam<Refusal> {};

TEST_P(X84Refusal, StopsWithItsMessage)
{
    X84Fixture f;
    std::vector<Row> rows = pricedRows();
    // The change runs before positions(), so row edits reach the sheet and header edits are
    // already in place.
    GetParam().change(rows, f);
    f.positions(rows);
    std::string written;
    try {
        // If x84() throws, written stays empty, which the last expectation relies on. An exception
        // of another type escapes the catch and fails the test.
        written = f.x84();
        ADD_FAILURE() << "no stop";
    } catch (const wizard::BidStop& stop) {
        for (const char* part : GetParam().messageHolds)
            EXPECT_NE(std::string(stop.what()).find(part), std::string::npos) << stop.what();
    }
    EXPECT_TRUE(written.empty());
}

// Each case is named by its name field.
INSTANTIATE_TEST_SUITE_P(Cases, X84Refusal, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST(X84Writer, CarriesOnlyWhatItsPhaseAllows)
{
    X84Fixture f;
    f.positions(pricedRows());
    const std::string bid = f.x84();
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(bid.c_str()));
    // The tender's texts, client, units and kinds are no part of a bid.
    for (const char* name : {"OWN", "LblTx", "QU", "Description", "Provis", "ALNGroupNo", "ALNSerNo", "LumpSumItem",
                             "LblBoQ"})
        EXPECT_TRUE(doc.select_nodes((std::string("//") + name).c_str()).empty()) << name;
    pugi::xml_node root = doc.document_element();
    EXPECT_EQ(text(root, "PrjInfo/NamePrj"), "Kita");
    EXPECT_EQ(text(root, "PrjInfo/LblPrj"), "Neubau Kita");
    // Cur is kept only in AwardInfo.
    EXPECT_TRUE(root.first_element_by_path("PrjInfo/Cur").empty());
    EXPECT_EQ(text(root, "Award/AwardInfo/Cur"), "EUR");
    // IDs and numbers stay, so the receiving program finds each item of its tender.
    EXPECT_STREQ(item(doc, "C1").attribute("RNoPart").value(), "1");
    EXPECT_STREQ(item(doc, "I4").attribute("RNoIndex").value(), "A");
    EXPECT_EQ(text(root, "Award/BoQ/BoQInfo/BoQBkdn/Num"), "Yes");
    // Skipping here still keeps the expectations above, which have already run.
    if (testsupport::schemasDir().empty()) GTEST_SKIP() << "no schemas";
    const fs::path schema = testsupport::schemasDir() / "gaeb-da-xml-3.2" / "GAEB_DA_XML_84_3.2_2013-10.xsd";
    std::vector<wizard::gaebxml::SchemaError> errors = wizard::gaebxml::validate(bid, schema);
    // As above, front() is read only when the check fails.
    EXPECT_TRUE(errors.empty()) << errors.front().element << ": " << errors.front().reason;
}

TEST(X84Writer, TheBiddersAddressMustBeWholeAndFitItsFields)
{
    // Each case breaks one field of a fresh fixture's BidData. The message names the field and its
    // option, and for a length also the limit and the length entered.
    struct Case {
        void (*change)(wizard::BidData&);
        const char* messageHolds;
    };
    const Case cases[] = {
        {[](wizard::BidData& d) { d.bidderStreet.clear(); }, "- Straße und Hausnummer (--bidder-street)"},
        {[](wizard::BidData& d) { d.bidderName = std::string(41, 'n'); },
         "- Name des Auftragnehmers (--bidder): höchstens 40 Zeichen, eingegeben 41"},
        {[](wizard::BidData& d) { d.bidderPostcode = std::string(21, '1'); },
         "- PLZ (--bidder-postcode): höchstens 20 Zeichen"},
    };
    for (const Case& c : cases) {
        X84Fixture f;
        c.change(f.data);
        f.positions(pricedRows());
        try {
            f.x84();
            ADD_FAILURE() << "no stop: " << c.messageHolds;
        } catch (const wizard::BidStop& stop) {
            EXPECT_NE(std::string(stop.what()).find(c.messageHolds), std::string::npos) << stop.what();
        }
    }
}

TEST(X84Writer, ABidThatFailsItsSchemaIsNotWrittenAndTheElementIsNamed)
{
    if (testsupport::schemasDir().empty()) GTEST_SKIP() << "no schemas";
    // The bid takes the tender's breakdown; one without "Num" the bid's schema refuses.
    std::string xml = kTender;
    // Removes every "<Num>Yes</Num>" (14 characters) from all three BoQBkdn, searching again after
    // each erase.
    for (std::size_t at; (at = xml.find("<Num>Yes</Num>")) != std::string::npos;) xml.erase(at, 14);
    X84Fixture f(xml);
    f.positions(pricedRows());
    try {
        f.x84();
        FAIL() << "no stop";
    } catch (const wizard::BidStop& stop) {
        const std::string message = stop.what();
        // The message names the schema file and the element that failed.
        EXPECT_NE(message.find("besteht die Prüfung gegen das GAEB-Schema GAEB_DA_XML_84_3.2_2013-10.xsd nicht"),
                  std::string::npos)
            << message;
        EXPECT_NE(message.find("Element BoQBkdn"), std::string::npos) << message;
    }
}

TEST(X84Writer, CarriesTheTextComplementsTheBidderFilledIn)
{
    // I1 leaves two complements to the bidder, between them one of the client's.
    std::string xml = kTender;
    const std::string complements =
        R"(<Description><CompleteText><DetailTxt><Text><p><span>Aushub</span></p></Text>)"
        R"(<TextComplement Kind="Bidder" MarkLbl="11"><ComplCaption><span>Erzeugnis </span></ComplCaption>)"
        R"(<ComplBody><span>''</span></ComplBody><ComplTail><span>,</span></ComplTail></TextComplement>)"
        R"(<TextComplement Kind="Owner" MarkLbl="12"><ComplCaption><p><span>Bodenklasse:</span></p></ComplCaption>)"
        R"(<ComplBody><p><span>3-5</span></p></ComplBody></TextComplement>)"
        R"(<TextComplement Kind="Bidder" MarkLbl="13"><ComplCaption><span>Farbe</span></ComplCaption>)"
        R"(<ComplBody><span>''</span></ComplBody><ComplTail><span>.</span></ComplTail></TextComplement>)"
        R"(</DetailTxt></CompleteText></Description>)";
    // The 42 characters are the empty Description of I1, the only item that has it. The owner's
    // complement 12 stands between the bidder's 11 and 13.
    xml.replace(xml.find("<Description><CompleteText/></Description>"), 42, complements);
    struct Case {
        const char* name;
        std::string erzeugnis, farbe;  ///< the rows as the bidder left them
        std::vector<std::pair<std::string, std::string>> expected;  ///< MarkLbl and body
        std::size_t notes = 0;  ///< complements whose row was not found
    };
    // A filled row is caption, body and tail, as in "Erzeugnis  'Muster 500' ,"; the carried body
    // is what lies between caption and tail, without its outer spaces. A body left at the tendered
    // '' is not carried. A row that no longer ends with the tail ("Erzeugnis nach Wahl") gives one
    // note instead.
    const Case cases[] = {
        {"BothFilled", "Erzeugnis  'Muster 500' ,", "Farbe 'RAL 7016 & grau' .", {{"11", "'Muster 500'"}, {"13", "'RAL 7016 & grau'"}}},
        {"OneLeftAsTendered", "Erzeugnis  '' ,", "Farbe 'weiß' .", {{"13", "'weiß'"}}},
        {"NoneFilled", "Erzeugnis  '' ,", "Farbe '' .", {}},
        {"RowChangedBeyondRecognition", "Erzeugnis nach Wahl", "Farbe '' .", {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        X84Fixture f(xml);
        std::vector<Row> rows = pricedRows();
        // The three rows go after the "Aushub" row, under 01.0010, with the client's complement
        // between the bidder's two; the later positions move down three rows.
        rows.insert(rows.begin() + 2, {{"", c.erzeugnis, "", "", "", ""}, {"", "Bodenklasse: 3-5", "", "", "", ""},
                                       {"", c.farbe, "", "", "", ""}});
        f.positions(rows);
        const std::string bid = f.x84();
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(bid.c_str()));
        std::vector<std::pair<std::string, std::string>> carried;
        // Only complements inside I1 are read, and each must be the bidder's, so the owner's 12
        // never comes back.
        for (pugi::xpath_node n : doc.select_nodes("//Item[@ID='I1']//TextComplement")) {
            EXPECT_STREQ(n.node().attribute("Kind").value(), "Bidder");
            // The body is read inside a p, although the tender held a bare span.
            carried.emplace_back(n.node().attribute("MarkLbl").value(), n.node().child("ComplBody").child("p").child_value("span"));
        }
        EXPECT_EQ(carried, c.expected);
        ASSERT_EQ(f.writerNotes.size(), c.notes);
        if (c.notes) {
            // Row 8 is the row of 01.0010, the item the unmatched complement belongs to.
            EXPECT_EQ(wizard::findingLine(f.writerNotes.front()),
                      "Zeile 8, OZ 01.0010: Hinweis: Die Textergänzung „Erzeugnis … ,“ steht in keiner Textzeile unter "
                      "der Position, die mit ihrem Anfang beginnt und mit ihrem Ende endet; sie geht nicht ins Angebot.");
        }
        // No other item carries a Description into the bid.
        EXPECT_TRUE(doc.select_nodes("//Item[@ID!='I1']/Description").empty());
        // Without schemas the case ends here and the next one runs.
        if (testsupport::schemasDir().empty()) continue;
        const fs::path schema = testsupport::schemasDir() / "gaeb-da-xml-3.2" / "GAEB_DA_XML_84_3.2_2013-10.xsd";
        std::vector<wizard::gaebxml::SchemaError> errors = wizard::gaebxml::validate(bid, schema);
        EXPECT_TRUE(errors.empty()) << errors.front().element << ": " << errors.front().reason;
    }
}

TEST(SchemaCheck, NamesTheElementAndLineWithoutNamespacesAndReportsBrokenXml)
{
    if (testsupport::schemasDir().empty()) GTEST_SKIP() << "no schemas";
    const fs::path schema = testsupport::schemasDir() / "gaeb-da-xml-3.2" / "GAEB_DA_XML_84_3.2_2013-10.xsd";
    const std::string ns = "http://www.gaeb.de/GAEB_DA_XML/DA84/3.2";
    std::vector<wizard::gaebxml::SchemaError> errors =
        wizard::gaebxml::validate("<?xml version=\"1.0\"?>\n<GAEB xmlns=\"" + ns + "\">\n<Award/>\n</GAEB>\n", schema);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.front().line, 3);
    EXPECT_EQ(errors.front().element, "Award");
    EXPECT_EQ(errors.front().reason.find('{'), std::string::npos) << errors.front().reason;
    // A document cut short is refused with the reader's words, not taken as valid.
    errors = wizard::gaebxml::validate("<?xml version=\"1.0\"?>\n<GAEB xmlns=\"" + ns + "\">\n<GAEBInfo>", schema);
    ASSERT_FALSE(errors.empty());
    EXPECT_FALSE(errors.front().reason.empty());
}

TEST(TenderBill, NumbersAsTheConverterWritesThem)
{
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(kTender));
    // Reads the tender's BoQ directly, with no sheet involved.
    wizard::gaebxml::TenderBill bill(doc.document_element().child("Award").child("BoQ"));
    std::vector<std::string> numbers;
    for (const auto& i : bill.items()) numbers.push_back(i.oz);
    // Numbers are padded to the breakdown's lengths, 2 for the area and 4 for the item: RNoPart 1
    // and 10 give "01.0010", and the index follows after a dot.
    EXPECT_EQ(numbers, (std::vector<std::string>{"01.0010", "01.0020", "01.0030", "01.0010.A", "02.0010"}));
    // Lookup accepts an unpadded number; "01.0040" is not in the tender.
    EXPECT_NE(bill.find("1.10"), nullptr);
    EXPECT_EQ(bill.find("01.0040"), nullptr);
}

TEST(TenderBill, OzKeyDropsOnlyThePaddingZeros)
{
    struct Case {
        const char* oz;
        const char* key;
    };
    // Leading zeros go from each part, but one 0 stays ("00" becomes "0"). Inner and trailing
    // zeros stay ("0100" becomes "100"), and surrounding spaces are dropped.
    for (const Case& c : {Case{"01.02.0010", "1.2.10"}, Case{"1.2.10", "1.2.10"}, Case{"00.0010", "0.10"},
                          Case{" 01.0010.A ", "1.10.A"}, Case{"0100", "100"}})
        EXPECT_EQ(wizard::gaebxml::ozKey(c.oz), c.key) << c.oz;
}

}  // namespace

namespace {

TEST(X84Writer, ATenderNestedDeeperThanAnyBillIsRefused)
{
    // 100,000 areas one in the other: the walks over the tender would run out of stack.
    std::string xml = kTender;
    std::string deep;
    // Each level opens a BoQCtgy and its BoQBody, and the next loop closes them in reverse. The
    // XML therefore stays well formed and only its depth is out of bounds.
    for (int i = 0; i < 100000; ++i) deep += "<BoQCtgy ID=\"D" + std::to_string(i) + "\" RNoPart=\"1\"><BoQBody>";
    for (int i = 0; i < 100000; ++i) deep += "</BoQBody></BoQCtgy>";
    // The chain goes in before area C2, inside the bill's BoQBody.
    xml.insert(xml.find("<BoQCtgy ID=\"C2\""), deep);
    X84Fixture f(xml);
    f.positions(pricedRows());
    try {
        f.x84();
        FAIL() << "no refusal";
    } catch (const common::EXmlError& e) {
        EXPECT_STREQ(e.what(),
                     "Die Ausschreibung ist zu tief verschachtelt (mehr als 256 Ebenen) und wird nicht gelesen.");
    }
}

}  // namespace
