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
        {"01.02.0010", "*** Normalposition, Typ NNN", "12,500", "m2", "1.234,50", "12.345,00"},
        {"", "Mauerwerk", "", "", "", ""},
        {"", "aus Kalksandstein", "", "", "", ""},
        {"01.02.0020", "Putz", "3,000", "m2", "10,00", "30,00"},
        {"", "", "", "", "", "12.375,00"},
    });
    std::string file = f.d84("01.02.0010");
    auto lines = crlfLines(file);
    ASSERT_EQ(lines.size(), 12u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].size(), 80u) << i;
        EXPECT_EQ(lines[i].substr(74), wizard::D84Writer::satzcount(static_cast<long long>(i + 1))) << i;
    }
    EXPECT_EQ(file.size(), 12u * 82u);
    EXPECT_EQ(lines[0].substr(0, 74), "00        84L" + blanks(49) + "1122PPPPI" + "90 ");
    EXPECT_EQ(lines[1].substr(0, 74),
              "01" + std::string("Bau GmbH") + blanks(32) + blanks(8) + "05122026" + blanks(16));
    EXPECT_EQ(lines[2].substr(0, 13), "02Kita Neubau");
    EXPECT_EQ(lines[3].substr(0, 20), "03Stadt Musterhausen");
    EXPECT_EQ(lines[4].substr(0, 10), "04Bau GmbH");
    EXPECT_EQ(lines[5].substr(0, 74), "08Euro  Euro  " + blanks(60));
    EXPECT_EQ(lines[6].substr(0, 74), record23("01020010 ", ' ', "00001234500", "000001234500"));
    EXPECT_EQ(lines[7].substr(0, 74), "26   " + std::string("Mauerwerk") + blanks(46) + blanks(14));
    EXPECT_EQ(lines[8].substr(5, 55), "aus Kalksandstein" + blanks(38));
    EXPECT_EQ(lines[9].substr(0, 74), record23("01020020 ", ' ', "00000010000", "000000003000"));
    EXPECT_EQ(lines[10].substr(0, 60), "26   Putz" + blanks(51));
    // The total row below writes nothing; record 99: net 12375,00, gross at 19 % 14726,25.
    EXPECT_EQ(lines[11].substr(0, 74), "99000001472625" + blanks(7) + "1900" + "000001237500" + blanks(37));
    EXPECT_TRUE(f.ui.messages.empty());
}

TEST(D84Writer, ClosingRecordCarriesGrossVatAndNet)
{
    struct Case {
        const char* total;
        int vat;
        const char* gross;
        const char* vatField;
        const char* net;
    };
    // 12345.67 × 1.19 = 14691.3473, rounded to 14691.35.
    const Case cases[] = {
        {"12.345,67", 19, "000001469135", "1900", "000001234567"},
        {"100,00", 7, "000000010700", "0700", "000000010000"},
        {"100,00", 0, "000000010000", "0000", "000000010000"},
        {"0,01", 16, "000000000001", "1600", "000000000001"},
    };
    for (const Case& c : cases) {
        BidFixture f;
        f.data.VatPercent = c.vat;
        f.data.TransferAllTexts = false;
        f.positions({{"01.0010", "", "1,000", "St", "1,00", c.total}});
        auto lines = crlfLines(f.d84("01.0010"));
        ASSERT_EQ(lines.size(), 8u);
        EXPECT_EQ(lines[7].substr(0, 74), "99" + std::string(c.gross) + blanks(7) + c.vatField + c.net + blanks(37))
            << c.total << " " << c.vat;
    }
}

TEST(D84Writer, PricesAndSigns)
{
    struct Case {
        const char* unitPrice;
        const char* total;
        std::string expected;
        long long net;
    };
    const Case cases[] = {
        {"1.234,50", "12.345,00", record23("010010   ", ' ', "00001234500", "000001234500"), 1234500},
        {"-10,00", "-25,00", record23("010010   ", '-', "00000010000", "000000002500"), -2500},
        {"(10,00)", "(25,00)", record23("010010   ", '-', "00000010000", "000000002500"), -2500},
        {"12,5 €", "", record23("010010   ", ' ', "00000012500", "000000000000"), 0},
        {"auf Anfrage", "0,00", record23("010010   ", ' ', "00000000000", "000000000000"), 0},
        {"99.999.999,999", "1,00", record23("010010   ", ' ', "99999999999", "000000000100"), 100},
    };
    for (const Case& c : cases) {
        BidFixture f;
        f.data.TransferAllTexts = false;
        f.positions(
            {{"01.0010", "", "1,000", "St", c.unitPrice, c.total}, {"01.0020", "", "1,000", "St", "0,00", "0,00"}});
        wizard::BidRun run(f.table, 0, f.ui);
        std::ostringstream out;
        wizard::D84Writer writer(f.data, f.settings, run, out);
        if (c.net < 0) {
            // A bid whose net total is negative cannot be written; the row stops it.
            EXPECT_THROW(writer.write("01.0010"), wizard::BidStop);
            EXPECT_EQ(crlfLines(out.str())[6].substr(0, 74), c.expected);
            continue;
        }
        writer.write("01.0010");
        EXPECT_EQ(crlfLines(out.str())[6].substr(0, 74), c.expected) << c.unitPrice;
        EXPECT_EQ(writer.netTotalCents(), c.net) << c.unitPrice;
    }
}

TEST(D84Writer, EnglishLocaleReadsItsOwnSeparators)
{
    BidFixture f;
    f.settings.locale = common::LocaleSettings::english();
    f.data.TransferAllTexts = false;
    f.positions({{"01.0010", "", "1.000", "St", "1,234.50", "1,234.50"}});
    auto lines = crlfLines(f.d84("01.0010"));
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
    auto texts = records(crlfLines(f.d84("01.0010")), "26");
    std::vector<std::string> expected = {std::string(49, 'a'), std::string(49, 'b'), std::string(20, 'c'),
                                         std::string(55, 'x'), std::string(55, 'x'), std::string(20, 'x'),
                                         "Zeile eins",         "Zeile zwei"};
    ASSERT_EQ(texts.size(), expected.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::string padded = expected[i] + blanks(55 - expected[i].size());
        EXPECT_EQ(texts[i].substr(5, 55), padded) << i;
    }
}

TEST(D84Writer, GeneratedCellsAndTextsWithoutTransferWriteNoText)
{
    BidFixture f;
    f.positions({{"01.0010", "*** Bedarfsposition ohne G-Preis, Typ NEN", "1,000", "St", "1,00", "1,00"},
                 {"", "LV-Gruppe 02 Rohbau", "", "", "", ""},
                 {"", "Unterbereich 1", "", "", "", ""},
                 {"", "Wärmedämmung", "", "", "", ""}});
    auto texts = records(crlfLines(f.d84("01.0010")), "26");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].substr(5, 12), "W\x84rmed\x84mmung");  // OEM code page 850

    f.data.TransferAllTexts = false;
    auto lines = crlfLines(f.d84("01.0010"));
    EXPECT_TRUE(records(lines, "26").empty());
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines.back().substr(74), "000008");
}

TEST(D84Writer, StopsNameTheSheetRowAndSayWhy)
{
    struct Case {
        std::vector<Row> rows;
        const char* firstOz;
        std::string message;
        int sheetRow;
    };
    const std::string tail = "\n\nProgrammabbruch!";
    const Case cases[] = {
        {{{"01.0010", "", "1,000", "", "1,00", "1,00"}},
         "01.0010",
         "Fehlende Mengeneinheit oder E-Preis in der Zeile 8" + tail,
         8},
        {{{"01.0010", "", "1,000", "St", "1,00", "1,00"}, {"", "", "2,000", "St", "3,00", "6,00"}},
         "01.0010",
         "Fehlende Positionsnummer in der Zeile 9" + tail,
         9},
        {{{"01.0010", "", "1,000", "St", "1,00", "1,00"}},
         "01.0020",
         "Die erste Positionsnummer 01.0020 wurde im csvReader nicht gefunden." + tail,
         0},
        {{{"01.0010", "", "1,000", "St", "100.000.000,00", "1,00"}},
         "01.0010",
         "Der E-Preis 100.000.000,00 hat mehr Stellen, als die D84-Datei fasst (8 vor dem Komma),\nin der Zeile 8" +
             tail,
         8},
        {{{"01.0010", "", "1,000", "St", "1,00", "10.000.000.000,00"}},
         "01.0010",
         "Der G-Preis 10.000.000.000,00 hat mehr Stellen, als die D84-Datei fasst (10 vor dem Komma),\nin der Zeile 8" +
             tail,
         8},
        {{{"123.45.6789", "", "1,000", "St", "1,00", "1,00"}, {"123.45.6789.1", "", "1,000", "St", "1,00", "1,00"}},
         "123.45.6789",
         "Positionsnummer mit mehr als 9 Stellen in der Zeile 9" + tail,
         9},
        {{{"01.02.0010", "", "1,000", "St", "1,00", "1,00"}, {"03.0020", "", "1,000", "St", "1,00", "1,00"}},
         "01.02.0010",
         "Die Positionsnummer 03.0020 ist anders gegliedert als die erste (01.02.0010)\n"
         "und käme in der Angebotsdatei als andere Nummer an.\nZeile 9" +
             tail,
         9},
        {{{"01.0010", "", "1,000", "St", "1,00", "1,00"}, {"0\n.0020", "", "1,000", "St", "1,00", "1,00"}},
         "01.0010",
         "Die Positionsnummer 0\n.0020 ist anders gegliedert als die erste (01.0010)\n"
         "und käme in der Angebotsdatei als andere Nummer an.\nZeile 9" +
             tail,
         9},
        {{{"01.0010", "", "1,000", "St", "#DIV/0!", "1,00"}},
         "01.0010",
         "Der E-Preis zeigt den Fehlerwert #DIV/0!,\nin der Zeile 8" + tail,
         8},
        {{{"01.0010", "", "-1,000", "St", "5,00", "-5,00"}},
         "01.0010",
         "E-Preis und G-Preis mit verschiedenen Vorzeichen in der Zeile 8" + tail,
         8},
    };
    for (const Case& c : cases) {
        BidFixture f;
        f.positions(c.rows);
        try {
            f.d84(c.firstOz);
            ADD_FAILURE() << "no stop: " << c.message;
        } catch (const wizard::BidStop& stop) {
            EXPECT_EQ(stop.what(), c.message);
            EXPECT_EQ(stop.sheetRow(), c.sheetRow) << c.message;
        }
    }
}

TEST(D84Writer, SheetRowsCountTheCutHeadingLines)
{
    BidFixture f;
    f.removedLineCount = 2;
    f.positions({{"01.0010", "", "1,000", "", "1,00", "1,00"}});
    try {
        f.d84("01.0010");
        FAIL();
    } catch (const wizard::BidStop& stop) {
        EXPECT_EQ(stop.sheetRow(), 10);
    }
}

TEST(D84Writer, MasksPositionNumbersAndRecordNumbers)
{
    using W = wizard::D84Writer;
    EXPECT_EQ(W::oz_schema("01.02.0010"), "1122PPPPI");
    EXPECT_EQ(W::oz_schema("01.0010"), "11PPPPI00");
    EXPECT_EQ(W::oz_schema("1.2.3.4.5"), "1234PI000");
    EXPECT_EQ(W::oz_schema("0010"), "PPPPI0000");
    EXPECT_EQ(W::make_posnr("01.02.0020"), "01020020 ");
    EXPECT_EQ(W::satzcount(7), "000007");
    EXPECT_EQ(W::satzcount(1234567), "123456");
}
