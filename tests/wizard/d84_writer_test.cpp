#include "bid_fixture.hpp"

#include <gtest/gtest.h>

using namespace wizardtest;

namespace {

std::string blanks(std::size_t n) { return std::string(n, ' '); }

// A record 23 as the converter's reader expects it, without its record number.
std::string record23(const std::string& oz9, char sign, const std::string& unit11, const std::string& total12)
{
    return "23" + oz9 + sign + unit11 + sign + total12 + blanks(38);
}

}  // namespace

TEST(D84Writer, WholeFileHasItsRecordsInOrderEachEightyCharactersAndNumberedWithoutGaps)
{
    BidFixture f;
    f.positions({
        {"01.02.0010", "*** Normalposition, Typ NNN", "12,500", "m2", "1.234,50", "15.431,25"},
        {"", "Mauerwerk", "", "", "", ""},
        {"", "aus Kalksandstein", "", "", "", ""},
        {"01.02.0020", "Putz", "3,000", "m2", "10,00", "30,00"},
        {"", "", "", "", "", "15.461,25"},
    });
    std::string file = f.d84();
    auto lines = crlfLines(file);
    ASSERT_EQ(lines.size(), 12u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].size(), 80u) << i;
        EXPECT_EQ(lines[i].substr(74), wizard::D84Writer::recordNumberText(static_cast<long long>(i + 1))) << i;
    }
    EXPECT_EQ(file.size(), 12u * 82u);
    EXPECT_EQ(lines[0].substr(0, 74), "00        84L" + blanks(49) + "1122PPPPI" + "90 ");
    EXPECT_EQ(lines[1].substr(0, 74),
              "01" + std::string("Bau GmbH") + blanks(32) + blanks(8) + "05122026" + blanks(16));
    EXPECT_EQ(lines[2].substr(0, 13), "02Kita Neubau");
    EXPECT_EQ(lines[3].substr(0, 20), "03Stadt Musterhausen");
    EXPECT_EQ(lines[4].substr(0, 10), "04Bau GmbH");
    EXPECT_EQ(lines[5].substr(0, 74), "08Euro  Euro  " + blanks(60));
    EXPECT_EQ(lines[6].substr(0, 74), record23("01020010 ", ' ', "00001234500", "000001543125"));
    EXPECT_EQ(lines[7].substr(0, 74), "26   " + std::string("Mauerwerk") + blanks(46) + blanks(14));
    EXPECT_EQ(lines[8].substr(5, 55), "aus Kalksandstein" + blanks(38));
    EXPECT_EQ(lines[9].substr(0, 74), record23("01020020 ", ' ', "00000010000", "000000003000"));
    EXPECT_EQ(lines[10].substr(0, 60), "26   Putz" + blanks(51));
    // The sum row below writes nothing; record 99: net 15461,25, VAT 2937,64, gross 18398,89.
    EXPECT_EQ(lines[11].substr(0, 74), "99000001839889" + blanks(7) + "1900" + "000001546125" + blanks(37));
    EXPECT_TRUE(f.bid.findings.empty()) << f.findingLines()[0];
    EXPECT_TRUE(f.ui.messages.empty());
}

TEST(D84Writer, ClosingRecordCarriesGrossVatAndNet)
{
    struct Case {
        const char* total;
        int vatTenths;
        const char* gross;
        const char* vatField;
        const char* net;
    };
    // 12345.67 × 1.19 = 14691.3473, rounded to 14691.35.
    const Case cases[] = {
        {"12.345,67", 190, "000001469135", "1900", "000001234567"},
        {"100,00", 70, "000000010700", "0700", "000000010000"},
        {"100,00", 0, "000000010000", "0000", "000000010000"},
        {"0,01", 160, "000000000001", "1600", "000000000001"},
        // A rate with a decimal place goes out with it: 7,5 % is 0750. 0.07 × 7.5 % =
        // 0.00525 gives half a cent and more, rounded up to 0.01.
        {"100,00", 75, "000000010750", "0750", "000000010000"},
        {"0,07", 75, "000000000008", "0750", "000000000007"},
        {"100,00", 300, "000000013000", "3000", "000000010000"},
    };
    for (const Case& c : cases) {
        BidFixture f;
        f.data.vatPercent = wizard::VatRate::fromTenths(c.vatTenths);
        f.data.transferAllTexts = false;
        f.positions({{"01.0010", "", "1,000", "St", c.total, c.total}});
        auto lines = crlfLines(f.d84());
        ASSERT_EQ(lines.size(), 8u);
        EXPECT_EQ(lines[7].substr(0, 74), "99" + std::string(c.gross) + blanks(7) + c.vatField + c.net + blanks(37))
            << c.total << " " << c.vatTenths;
    }
}

TEST(D84Writer, UnitPriceHasThreeDecimalsAndTheTotalIsComputedFromIt)
{
    struct Case {
        const char* quantity;
        const char* unitPrice;
        std::string expected;
        long long net;  ///< of this position and the second one at 100,00
    };
    const Case cases[] = {
        {"1,000", "1.234,50", record23("010010   ", ' ', "00001234500", "000000123450"), 133450},
        // 12.345 × 125.5 = 1549.2975: the third decimal counts, the total is rounded to the cent.
        {"125,500", "12,345", record23("010010   ", ' ', "00000012345", "000000154930"), 164930},
        {"1,000", "-10,00", record23("010010   ", '-', "00000010000", "000000001000"), 9000},
        {"2,000", "99.999.999,999", record23("010010   ", ' ', "99999999999", "020000000000"), 20000010000},
    };
    for (const Case& c : cases) {
        BidFixture f;
        f.data.transferAllTexts = false;
        f.positions({{"01.0010", "", c.quantity, "St", c.unitPrice, ""}, {"01.0020", "", "1,000", "St", "100,00", ""}});
        auto lines = crlfLines(f.d84());
        ASSERT_EQ(lines.size(), 9u) << c.unitPrice << ": " << (f.bid.findings.empty() ? "" : f.findingLines()[0]);
        EXPECT_EQ(lines[6].substr(0, 74), c.expected) << c.unitPrice;
        EXPECT_EQ(f.bid.netCents, c.net) << c.unitPrice;
    }
}

TEST(D84Writer, PositionsWithoutTotalLeaveTheTotalBlankAndCountInNoSum)
{
    BidFixture f;
    f.data.transferAllTexts = false;
    f.positions({{"01.0010", "*** Normalposition, Typ NNN", "2,000", "St", "10,00", "=C8*E8"},
                 {"01.0020", "*** Alternativposition, Typ ANN", "2,000", "St", "12,00", "=C9*E9"},
                 {"01.0030", "*** Bedarfsposition ohne G-Preis, Typ NEN", "2,000", "St", "7,00", ""},
                 {"01.0040", "*** Bedarfsposition mit G-Preis, Typ NMN", "2,000", "St", "5,00", "=C11*E11"}});
    auto lines = crlfLines(f.d84());
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[6].substr(0, 74), record23("010010   ", ' ', "00000010000", "000000002000"));
    EXPECT_EQ(lines[7].substr(0, 74), "23010020    00000012000" + blanks(13) + blanks(38));
    EXPECT_EQ(lines[8].substr(0, 74), "23010030    00000007000" + blanks(13) + blanks(38));
    EXPECT_EQ(lines[9].substr(0, 74), record23("010040   ", ' ', "00000005000", "000000001000"));
    // Net 30,00: the alternative's 24,00 and the provisional 14,00 count in no sum.
    EXPECT_EQ(lines[10].substr(2, 12), "000000003570");
    EXPECT_EQ(lines[10].substr(25, 12), "000000003000");
}

TEST(D84Writer, EnglishLocaleReadsItsOwnSeparators)
{
    BidFixture f;
    f.settings.locale = common::LocaleSettings::english();
    f.data.transferAllTexts = false;
    f.positions({{"01.0010", "", "1.000", "St", "1,234.50", "1,234.50"}});
    auto lines = crlfLines(f.d84());
    EXPECT_EQ(lines[6].substr(0, 74), record23("010010   ", ' ', "00001234500", "000000123450"));
    // The date is DDMMYYYY whatever the locale's short date form.
    EXPECT_EQ(lines[1].substr(50, 8), "05122026");
}

TEST(D84Writer, LongTextsSplitAtBlanksAndNothingIsLost)
{
    std::string withBlanks = std::string(49, 'a') + " " + std::string(49, 'b') + " " + std::string(20, 'c');  // 120
    std::string noBlank = std::string(130, 'x');
    BidFixture f;
    f.positions({{"01.0010", "", "1,000", "St", "1,00", "1,00"},
                 {"", withBlanks, "", "", "", ""},
                 {"", noBlank, "", "", "", ""},
                 {"", "Zeile eins\nZeile zwei", "", "", "", ""}});
    auto texts = records(crlfLines(f.d84()), "26");
    std::vector<std::string> expected = {std::string(49, 'a'), std::string(49, 'b'), std::string(20, 'c'),
                                         std::string(55, 'x'), std::string(55, 'x'), std::string(20, 'x'),
                                         "Zeile eins",         "Zeile zwei"};
    ASSERT_EQ(texts.size(), expected.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::string padded = expected[i] + blanks(55 - expected[i].size());
        EXPECT_EQ(texts[i].substr(5, 55), padded) << i;
    }
}

TEST(D84Writer, GeneratedCellsAreNoTextAndAnAreaTitleEndsThePositionsTexts)
{
    BidFixture f;
    f.positions({{"01.0010", "*** Normalposition, Typ NNN", "1,000", "St", "1,00", "1,00"},
                 {"", "Wärmedämmung", "", "", "", ""},
                 {"", "LV-Gruppe 02 Rohbau", "", "", "", ""},
                 {"", "Hinweis zur Gruppe", "", "", "", ""},
                 {"01.0020", "*** Normalposition, Typ NNN", "1,000", "St", "1,00", "1,00"},
                 {"", "Unterbereich 1", "", "", "", ""}});
    auto texts = records(crlfLines(f.d84()), "26");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].substr(5, 12), "W\x84rmed\x84mmung");  // OEM code page 850

    f.data.transferAllTexts = false;
    auto lines = crlfLines(f.d84());
    EXPECT_TRUE(records(lines, "26").empty());
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines.back().substr(74), "000009");
}

TEST(D84Writer, MasksPositionNumbersAndRecordNumbers)
{
    using W = wizard::D84Writer;
    EXPECT_EQ(W::ozMask("01.02.0010"), "1122PPPPI");
    EXPECT_EQ(W::ozMask("01.0010"), "11PPPPI00");
    EXPECT_EQ(W::ozMask("1.2.3.4.5"), "1234PI000");
    EXPECT_EQ(W::ozMask("0010"), "PPPPI0000");
    EXPECT_EQ(W::ozField("01.02.0020"), "01020020 ");
    EXPECT_EQ(W::recordNumberText(7), "000007");
    EXPECT_EQ(W::recordNumberText(1234567), "123456");
}
