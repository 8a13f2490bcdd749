#include "wizard/entry_checks.hpp"

#include <gtest/gtest.h>

TEST(FirstRowCheck, OrdinalNumbersPassAndChooseTheFormat)
{
    struct Case {
        const char* text;
        int row;
        bool passed;
        bool longOz;
    };
    const Case cases[] = {
        {"01.02.0010", 8, true, false},    // 8 characters besides dots: D84
        {"01.02.03.0010", 8, true, true},  // 10: P84
        {"123456789", 8, true, false},
        {"1234567890", 8, true, true},
        {"01 02_0010", 8, true, true},  // blanks and "_" count as characters
        {"A", 8, false, false},
        {"01.02.001A", 8, false, false},
        {"", 8, false, false},
        {"...", 8, false, false},  // nothing besides dots
        {"01.0010", 1, false, false},
        {"01.0010", 65001, false, false},
    };
    for (const Case& c : cases) {
        wizard::FirstRowCheck check = wizard::pos_check(c.text, c.row);
        EXPECT_EQ(check.passed, c.passed) << c.text;
        if (c.passed) {
            EXPECT_EQ(check.LongOz, c.longOz) << c.text;
        }
    }
}

TEST(EntryCheck, ListsExactlyTheMissingEntries)
{
    wizard::BidData data;
    data.TenderName = "Kita";
    data.BidderName = "Bau GmbH";
    data.ClientName = "";
    data.CurrencyCode = "";
    EXPECT_EQ(wizard::entry_check(data), "          Es fehlen folgende Angaben:          \n\n"
                                         "          - Name des Auftraggebers\n"
                                         "          - Kurzbezeichnung der Währung\n");
    data.ClientName = "Stadt";
    data.CurrencyCode = "Euro";
    EXPECT_EQ(wizard::entry_check(data), "");
}

TEST(ColumnOverview, NamesTheColumnsFromTheFirst)
{
    common::RecordingUi ui;
    auto rows = wizard::columnOverview(1, ui);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], (std::pair<std::string, std::string>{"Positionsnummern", "A"}));
    EXPECT_EQ(rows[3], (std::pair<std::string, std::string>{"Mengeneinheiten", "D"}));
    EXPECT_EQ(rows[4], (std::pair<std::string, std::string>{"Preise", "E und F"}));

    EXPECT_EQ(wizard::Number2ABC(26, ui), 'Z');
    EXPECT_EQ(wizard::Number2ABC(0, ui), '\0');
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(wizard::Number2ABC(27, ui), '\0');
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Spalte nicht im gültigen Bereich");
    EXPECT_EQ(ui.beeps, 1);
}
