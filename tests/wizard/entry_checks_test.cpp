/*
 * Tests the wizard's checks on what the user typed before a bid is written. It covers the ordinal
 * number in the first position row and the format it picks, the list of empty entries, and entries
 * too long or of the wrong form for the bid file. It also covers reading the VAT rate and naming
 * sheet columns by letter. Each check is called on its own with hand-built input and compared with
 * the exact text or value it returns, so a change to a message's wording or indentation fails
 * here.
 */
#include "wizard/entry_checks.hpp"

#include <gtest/gtest.h>

namespace {

// Gives `piece` written `times` times, or an empty string for zero or fewer; unlike std::string(n,
// c), it can repeat a character of several bytes such as "ä".
std::string repeated(const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

}  // namespace

TEST(FirstRowCheck, OrdinalNumbersPassAndChooseTheFormat)
{
    struct Case {
        const char* text;
        int row;
        bool passed;
        bool longOz;
    };
    // Row 8 is accepted while rows 1 and 65001 are refused whatever the text. A passing number
    // counts as long from 10 characters besides dots, so "123456789" (9) stays short and
    // "1234567890" (10) is long.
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
        wizard::FirstRowCheck check = wizard::ozCheck(c.text, c.row);
        EXPECT_EQ(check.passed, c.passed) << c.text;
        if (c.passed) {
            EXPECT_EQ(check.hasLongOz, c.longOz) << c.text;
        }
    }
}

TEST(EntryCheck, ListsExactlyTheMissingEntries)
{
    wizard::BidData data;
    data.tenderName = "Kita";
    data.bidderName = "Bau GmbH";
    data.clientName = "";
    data.currencyCode = "";
    // The message names only the two empty entries, in this order, each on a line of its own under
    // a heading indented by ten blanks; once both are filled, the result is the empty string.
    EXPECT_EQ(wizard::emptyEntriesCheck(data), "          Es fehlen folgende Angaben:          \n\n"
                                               "          - Name des Auftraggebers\n"
                                               "          - Kurzbezeichnung der Währung\n");
    data.clientName = "Stadt";
    data.currencyCode = "Euro";
    EXPECT_EQ(wizard::emptyEntriesCheck(data), "");
}

TEST(EntryLimits, WhatDoesNotFitIsNamedWithWhatFitsAndNeverCut)
{
    struct Case {
        const char* name;
        std::string tender;
        std::string currency;
        const char* listed;  ///< the one line listed, "" when all fits
    };
    const Case cases[] = {
        {"NameOfSixty", std::string(60, 'x'), "Euro", ""},
        {"NameOfSixtyUmlauts", repeated("ä", 60), "Euro", ""},  // characters, not bytes
        {"NameOfSixtyOne", std::string(61, 'x'), "Euro",
         "          - Bezeichnung der Ausschreibung: höchstens 60 Zeichen, eingegeben 61\n"},
        {"CurrencyCode", "Kita", "EUR", ""},
        {"CurrencyWithUmlaut", "Kita", "Före", ""},
        {"CurrencySignAndDigit", "Kita", "€1",
         "          - Kurzbezeichnung der Währung: höchstens 4 Buchstaben, z. B. Euro oder EUR; eingegeben „€1“\n"},
        {"CurrencyOfFive", "Kita", "Euros",
         "          - Kurzbezeichnung der Währung: höchstens 4 Buchstaben, z. B. Euro oder EUR; eingegeben „Euros“\n"},
        {"CurrencyWithBlank", "Kita", "E R",
         "          - Kurzbezeichnung der Währung: höchstens 4 Buchstaben, z. B. Euro oder EUR; eingegeben „E R“\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wizard::BidData data;
        data.tenderName = c.tender;
        data.clientName = "Stadt";
        data.bidderName = "Bau GmbH";
        data.currencyCode = c.currency;
        const std::string message = wizard::entryLimitsCheck(data);
        if (std::string(c.listed).empty()) {
            EXPECT_EQ(message, "");
            continue;
        }
        // A misfit is listed with its limit and what was typed, between a fixed heading and a
        // closing line.
        EXPECT_EQ(message, std::string("          Diese Angaben passen nicht in die Angebotsdatei:          \n\n") +
                               c.listed + "\nBitte kürzen oder ändern; abgeschnitten wird nichts.");
    }
    // Batch mode names the option beside the field.
    wizard::BidData data;
    // Only the client's name is set, one character too long; the empty tender name and currency
    // are no misfits for this check, so exactly one line comes back.
    data.clientName = std::string(61, 'x');
    ASSERT_EQ(wizard::entryMisfits(data, true).size(), 1u);
    EXPECT_EQ(wizard::entryMisfits(data, true)[0].label, "Name des Auftraggebers (--client)");
}

TEST(VatRate, OneDecimalPlaceWithCommaOrPointFromZeroToThirty)
{
    struct Case {
        const char* text;
        int tenths;  ///< -1: refused
    };
    // Accepted are 0 to 30 with at most one decimal after a comma or point, surrounding blanks,
    // and "016". Refused are a second decimal, a separator without a digit on each side, signs,
    // "%", hex, exponents, empty text and "0019". tenths is the rate times ten, so "7,5" gives 75.
    const Case cases[] = {
        {"19", 190},   {"7,5", 75}, {"7.5", 75},  {" 16 ", 160}, {"016", 160}, {"0", 0},      {"30", 300},
        {"30,0", 300}, {"0,1", 1},  {"35", -1},   {"30,1", -1},  {"7,55", -1}, {"7,", -1},    {",5", -1},
        {"-1", -1},    {"7%", -1},  {"0x10", -1}, {"", -1},      {"1e1", -1},  {"7,5,0", -1}, {"0019", -1},
    };
    for (const Case& c : cases) {
        std::optional<wizard::VatRate> rate = wizard::readVatRate(c.text);
        if (c.tenths < 0) {
            EXPECT_FALSE(rate) << c.text;
        } else {
            ASSERT_TRUE(rate) << c.text;
            EXPECT_EQ(rate->tenths(), c.tenths) << c.text;
        }
    }
    // fromTenths takes tenths while the constructor takes whole percent; text leaves out the
    // decimal place of a whole rate, so 19 prints as "19" and not "19,0".
    EXPECT_EQ(wizard::VatRate::fromTenths(75).text(','), "7,5");
    EXPECT_EQ(wizard::VatRate(19).text(','), "19");
    EXPECT_EQ(wizard::vatRateRefusal("35"), "Mehrwertsteuer in Prozent: „35“ geht nicht; möglich sind 0 bis 30 mit "
                                            "höchstens einer Nachkommastelle, z. B. 19 oder 7,5.");
}

TEST(ColumnOverview, NamesTheColumnsFromTheFirst)
{
    common::RecordingUi ui;
    auto rows = wizard::columnOverview(1, ui);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], (std::pair<std::string, std::string>{"Positionsnummern", "A"}));
    EXPECT_EQ(rows[3], (std::pair<std::string, std::string>{"Mengeneinheiten", "D"}));
    EXPECT_EQ(rows[4], (std::pair<std::string, std::string>{"Preise", "E und F"}));

    // Columns 1 to 26 map to A to Z. Column 0 gives '\0' without any message, while 27 gives '\0'
    // with one message and one beep.
    EXPECT_EQ(wizard::columnLetter(26, ui), 'Z');
    EXPECT_EQ(wizard::columnLetter(0, ui), '\0');
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(wizard::columnLetter(27, ui), '\0');
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Spalte nicht im gültigen Bereich");
    EXPECT_EQ(ui.beeps, 1);
}
