// The X84 writer finds each sheet row's item in the tender by its ordinal number, so the
// tender lookup must number every item exactly as the converter wrote it into the sheet:
// padded parts, levels deeper than the breakdown taken as they stand, zero parts for the
// levels an item's area leaves out, indexes, and namespace prefixes.
#include "round_trip.hpp"

#include "wizard/gaebxml/tender_bill.hpp"

#include "common/host/workbook_files.hpp"
#include "support/test_support.hpp"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

/// Column A of "Positionsteil" below the headings, every row that has a number, in order.
std::vector<std::string> sheetNumbers(const fs::path& workbook)
{
    host::Application app(common::LocaleSettings::german());
    host::Worksheet& sheet = host::openWorkbook(app, workbook.string()).sheet("Positionsteil");
    std::vector<std::string> numbers;
    for (int row = 8; row <= sheet.lastRow(); ++row)
        if (std::string oz = sheet.displayText(row, 1); !oz.empty()) numbers.push_back(oz);
    return numbers;
}

/// The numbers the tender lookup gives the items of `tender`, in the file's order.
std::vector<std::string> lookupNumbers(const fs::path& tender)
{
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_file(tender.c_str(), pugi::parse_default, pugi::encoding_auto)) << tender;
    using wizard::gaebxml::childNamed;
    wizard::gaebxml::TenderBill bill(childNamed(childNamed(doc.document_element(), "Award"), "BoQ"));
    std::vector<std::string> numbers;
    for (const wizard::gaebxml::TenderItem& item : bill.items()) numbers.push_back(item.oz);
    return numbers;
}

/// Converts `tender` and expects the sheet's numbers to be the lookup's, one for one.
/// Gives the sheet's numbers; none when the converter made no workbook.
std::vector<std::string> expectSameNumbers(const fs::path& tender)
{
    const fs::path converted = wizardtest::convert(tender, testsupport::scratchDir(), common::LocaleSettings::german());
    if (converted.empty()) return {};
    std::vector<std::string> inSheet = sheetNumbers(converted);
    EXPECT_EQ(lookupNumbers(tender), inSheet) << tender.filename();
    return inSheet;
}

std::string item(const std::string& part, const std::string& index = {})
{
    return "<Item ID=\"I" + part + index + "\" RNoPart=\"" + part + "\"" +
           (index.empty() ? "" : " RNoIndex=\"" + index + "\"") + "><Qty>1</Qty><QU>St</QU></Item>";
}
std::string itemList(const std::string& items) { return "<Itemlist>" + items + "</Itemlist>"; }
std::string area(const std::string& part, const std::string& body)
{
    return "<BoQCtgy ID=\"C" + part + "\" RNoPart=\"" + part + "\"><BoQBody>" + body + "</BoQBody></BoQCtgy>";
}
std::string level(const std::string& type, int length)
{
    return "<BoQBkdn><Type>" + type + "</Type><Length>" + std::to_string(length) + "</Length></BoQBkdn>";
}

struct Bill {
    std::string name;
    std::string breakdown;  // the BoQBkdn elements
    std::string body;       // what stands in the BoQBody
    std::vector<std::string> numbers;
};

/// The tender of `bill`; with a `prefix` ("g:") every element carries it, as some programs
/// write their files, the declaration and the attributes staying as they are.
std::string tenderXml(const Bill& bill, std::string_view prefix)
{
    std::string xml = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GAEB xmlns") +
                      (prefix.empty() ? "" : ":g") +
                      "=\"http://www.gaeb.de/GAEB_DA_XML/DA83/3.3\"><Award><DP>83</DP><BoQ ID=\"B\"><BoQInfo>" +
                      bill.breakdown + "</BoQInfo><BoQBody>" + bill.body + "</BoQBody></BoQ></Award></GAEB>\n";
    std::string prefixed;
    for (std::size_t i = 0; i < xml.size(); ++i) {
        prefixed += xml[i];
        if (xml[i] == '<' && i + 1 < xml.size() && xml[i + 1] != '?') {
            if (xml[i + 1] == '/') prefixed += xml[++i];
            prefixed += prefix;
        }
    }
    return prefixed;
}

const Bill kBills[] = {
    {"NoAreaLevelNamed", level("Item", 4), area("01", area("01", itemList(item("10")))), {"01.01.0010"}},
    {"OneOfTwoLevelsNamed",
     level("BoQLevel", 2) + level("Item", 4),
     area("1", area("1", itemList(item("10") + item("20")))),
     {"01.1.0010", "01.1.0020"}},
    {"DeeperWithIndex",
     level("BoQLevel", 3) + level("Item", 4) + level("Index", 1),
     area("1", area("2", area("3", itemList(item("10") + item("10", "A"))))),
     {"001.2.3.0010", "001.2.3.0010.A"}},
    {"AnAreaAboveTheDeepestLevel",
     level("Lot", 1) + level("BoQLevel", 2) + level("BoQLevel", 2) + level("Item", 4),
     area("1", area("2", itemList(item("10"))) + area("3", area("4", itemList(item("20"))))),
     {"1.02.00.0010", "1.03.04.0020"}},
    {"AnIndexWithoutItsLevel",
     level("BoQLevel", 2) + level("Item", 4),
     area("1", itemList(item("10") + item("10", "B"))),
     {"01.0010", "01.0010.B"}},
    {"NoAreas", level("Item", 4), itemList(item("10") + item("20")), {"0010", "0020"}},
};

class TenderNumbers : public ::testing::TestWithParam<Bill> {};

TEST_P(TenderNumbers, AreTheConvertersWithAndWithoutNamespacePrefix)
{
    const Bill& bill = GetParam();
    for (std::string_view prefix : {"", "g:"}) {
        SCOPED_TRACE(prefix.empty() ? "without prefix" : "with prefix");
        const fs::path tender = testsupport::scratchDir() / (std::string(bill.name) + ".x83");
        testsupport::writeFile(tender, tenderXml(bill, prefix));
        EXPECT_EQ(expectSameNumbers(tender), bill.numbers);
    }
}

INSTANTIATE_TEST_SUITE_P(Bills, TenderNumbers, ::testing::ValuesIn(kBills),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TenderNumbersOfTheSamples, AreTheConverters)
{
    REQUIRE_SAMPLES();
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(testsupport::samplesDir() / "xml")) {
        SCOPED_TRACE(entry.path().filename().string());
        if (!expectSameNumbers(entry.path()).empty()) ++compared;
    }
    EXPECT_GE(compared, 14) << "every sample with a bill";
}

}  // namespace
