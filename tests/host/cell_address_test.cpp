// Every reader of formulas, ranges and files takes cell addresses through one parser: what
// it takes and what it refuses at the sheet's edges and at stray "$" signs.
#include "common/host/model/cell_address.hpp"
#include "common/host/formulas/quoted_text.hpp"

#include <gtest/gtest.h>

namespace {

struct AddressCase {
    const char* text;
    bool valid;
    host::AddressPart expected;
};

const AddressCase kAddressCases[] = {
    {"$C$12", true, {3, 12, true, true}},
    {"c12", true, {3, 12, false, false}},
    {"AB$7", true, {28, 7, false, true}},
    {"XFD1048576", true, {16384, 1048576, false, false}},
    {"C", true, {3, 0, false, false}},
    {"$C", true, {3, 0, true, false}},
    {"7", true, {0, 7, false, false}},
    {"$7", true, {0, 7, false, true}},
    {"XFE1", false, {}},          // past the last column
    {"ABCD1", false, {}},         // four letters
    {"A1048577", false, {}},      // past the last row
    {"A00000001", false, {}},     // more digits than a row has
    {"A0", false, {}},
    {"$C$", false, {}},
    {"$$8", false, {}},
    {"$", false, {}},
    {"", false, {}},
    {"A1B", false, {}},           // characters after the address
    {"Ä1", false, {}},
};

TEST(CellAddress, PartsAreTakenWithinTheSheetAndStraySignsRefused)
{
    for (const AddressCase& c : kAddressCases) {
        SCOPED_TRACE(c.text);
        auto part = host::parseAddressPart(c.text);
        ASSERT_EQ(part.has_value(), c.valid);
        if (!part) continue;
        EXPECT_EQ(part->column, c.expected.column);
        EXPECT_EQ(part->row, c.expected.row);
        EXPECT_EQ(part->columnFixed, c.expected.columnFixed);
        EXPECT_EQ(part->rowFixed, c.expected.rowFixed);
    }
}

TEST(CellAddress, ScanningStopsWhereTheAddressEnds)
{
    auto scanned = host::scanAddressPart("B2+1");
    ASSERT_TRUE(scanned);
    EXPECT_EQ(scanned->length, 2u);
    EXPECT_TRUE(scanned->part.isCell());
    EXPECT_EQ(host::columnName(16384), "XFD");
    EXPECT_EQ(host::columnNumber("xfd"), 16384);
}

TEST(QuotedText, ADoubledQuoteStaysInsideAndAnOpenQuoteHasNoEnd)
{
    EXPECT_EQ(host::closingQuote("=\"a\"\"b\"&C1", 1), 6u);
    EXPECT_EQ(host::closingQuote("'Teil ''A'''!B2", 0), 11u);
    EXPECT_EQ(host::closingQuote("\"offen", 0), std::string_view::npos);
}

}  // namespace
