/*
 * Tests the writer of P84 bid files through BidFixture, comparing the file line by line or by
 * counting exact lines. Positions are given as sheet rows of number, short text, quantity, unit,
 * unit price and total, and the written file is split into CRLF lines. The tests cover the file's
 * head and the mask of number levels taken from the first position's number. They also cover the
 * VAT line in the locale's decimal form, zero-padded prices, and which texts end up in a
 * position's description.
 */
#include "bid_fixture.hpp"

#include <gtest/gtest.h>

#include "lumvaro_version.hpp"

#include <algorithm>

using namespace wizardtest;

namespace {

// Returns the lines from the first `from` through the first `to` after it, both included, or
// nothing when either is missing; searching for `to` from `first` on keeps an earlier `to` from
// matching.
std::vector<std::string> between(const std::vector<std::string>& lines, const std::string& from, const std::string& to)
{
    auto first = std::find(lines.begin(), lines.end(), from);
    auto last = std::find(first, lines.end(), to);
    if (first == lines.end() || last == lines.end()) return {};
    return {first, last + 1};
}

// Counts whole lines equal to `line`, so a line that merely contains it does not count.
long countOf(const std::vector<std::string>& lines, const std::string& line)
{
    return std::count(lines.begin(), lines.end(), line);
}

}  // namespace

TEST(P84Writer, HeaderAndMaskOfTheFirstNumber)
{
    BidFixture f;
    // With a whole rate of 7, [SummeBrutto] below is the net 15431,25 plus 7 %: 15431,25 × 1,07 =
    // 16511,4375, written as 16511,44.
    f.data.vatPercent = 7;
    f.data.tenderName = "Neubau einer Kindertagesstätte [Bauabschnitt 2]";
    f.positions({{"01.02.03.0010", "Mauerwerk", "12,500", "m2", "1.234,50", "15.431,25"}});
    auto lines = crlfLines(f.p84());
    // The head must match from the very first line. The square brackets in the tender name come
    // out as character references, so the text cannot be mistaken for a tag such as [end]. The
    // date and time lines are compared as they stand, so they depend on the time the fixture hands
    // the writer.
    const std::vector<std::string> head = {"#begin[GAEB]",
                                           "#begin[GAEBInfo]",
                                           "[Version]1.2[end]",
                                           "[VersMon]3[end]",
                                           "[VersJahr]2002[end]",
                                           "[Datum]05.12.2026[end]",
                                           "[Uhrzeit]09:07[end]",
                                           "[ProgSystem]Bietvaro[end]",
                                           "[ProgName]Version " LUMVARO_VERSION "[end]",
                                           "[Zeichensatz]ANSI[end]",
                                           "#end[GAEBInfo]",
                                           "#begin[PrjInfo]",
                                           "[Name]Neubau einer Kindertagesst\xE4tte &#91;Bauabschnitt 2&#93;[end]",
                                           "[Bez]Neubau einer Kindertagesst\xE4tte &#91;Bauabschnitt 2&#93;[end]"};
    ASSERT_GE(lines.size(), head.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + head.size()), head);
    // The currency's code and name, in the project's and the award's information alike.
    EXPECT_EQ(countOf(lines, "[Wae]EUR[end]"), 2);
    EXPECT_EQ(countOf(lines, "[WaeBez]Euro[end]"), 2);
    EXPECT_EQ(countOf(lines, "[Name1]Stadt Musterhausen[end]"), 1);
    EXPECT_EQ(countOf(lines, "[Name1]Bau GmbH[end]"), 1);
    EXPECT_EQ(countOf(lines, "[USt]7[end]"), 1);

    // The mask follows "01.02.03.0010": three levels of two digits, a position part of four and an
    // index of one. The number is written without dots, and its first level opens the area [OZ]01.
    // [EP] has eight digits before the separator and three after, [GB] ten before and two after.
    const std::vector<std::string> mask = {"#begin[LVGlied]",
                                           "[Typ]LVStufe[end]",
                                           "[Bez]Ebene1[end]",
                                           "[Laenge]2[end]",
                                           "#end[LVGlied]",
                                           "#begin[LVGlied]",
                                           "[Typ]LVStufe[end]",
                                           "[Bez]Ebene2[end]",
                                           "[Laenge]2[end]",
                                           "#end[LVGlied]",
                                           "#begin[LVGlied]",
                                           "[Typ]LVStufe[end]",
                                           "[Bez]Ebene3[end]",
                                           "[Laenge]2[end]",
                                           "#end[LVGlied]",
                                           "#begin[LVGlied]",
                                           "[Typ]Position[end]",
                                           "[Bez][end]",
                                           "[Laenge]4[end]",
                                           "#end[LVGlied]",
                                           "#begin[LVGlied]",
                                           "[Typ]Index[end]",
                                           "[Bez][end]",
                                           "[Laenge]1[end]",
                                           "#end[LVGlied]",
                                           "[USt]7[end]",
                                           "[SummeBrutto]16511,44[end]",
                                           "#end[LVInfo]",
                                           "#begin[LVBereich]",
                                           "[OZ]01[end]",
                                           "[Bez]*[end]",
                                           "#begin[Position]",
                                           "[OZ]0102030010[end]",
                                           "[EP]00001234,500[end]",
                                           "[GB]0000015431,25[end]",
                                           "#begin[Beschreibung]",
                                           "[Kurztext]Mauerwerk[end]",
                                           "#end[Beschreibung]",
                                           "#end[Position]",
                                           "#end[LVBereich]",
                                           "#end[LV]",
                                           "#end[Vergabe]",
                                           "#end[GAEB]"};
    auto from = std::find(lines.begin(), lines.end(), "[KurzLang]1[end]");
    ASSERT_NE(from, lines.end());
    // Everything after the [KurzLang] line is compared, so the file must end with exactly this
    // tail.
    EXPECT_EQ(std::vector<std::string>(from + 1, lines.end()), mask);
}

TEST(P84Writer, VatRateIsWholeOrCarriesItsDecimalPlaceInTheLocalesForm)
{
    struct Case {
        int vatTenths;
        char decimalSeparator;
        const char* line;
    };
    const Case cases[] = {
        {190, ',', "[USt]19[end]"},   {0, ',', "[USt]0[end]"},    {75, ',', "[USt]7,5[end]"},
        {125, ',', "[USt]12,5[end]"}, {75, '.', "[USt]7.5[end]"},
    };
    for (const Case& c : cases) {
        BidFixture f;
        f.settings.locale.decimalSeparator = c.decimalSeparator;
        // The thousands separator is set to the other sign so that it never equals the decimal
        // separator.
        f.settings.locale.thousandsSeparator = c.decimalSeparator == ',' ? '.' : ',';
        f.data.vatPercent = wizard::VatRate::fromTenths(c.vatTenths);
        f.data.transferAllTexts = false;
        f.positions({{"01.02.03.0010", "x", c.decimalSeparator == ',' ? "1,000" : "1.000", "St",
                      c.decimalSeparator == ',' ? "100,00" : "100.00", ""}});
        auto lines = crlfLines(f.p84());
        // A whole rate is written without a decimal place, any other with one in the locale's
        // separator: 75 tenths gives "7,5" or "7.5".
        EXPECT_EQ(countOf(lines, c.line), 1) << c.line;
    }
}

TEST(P84Writer, NumberWithoutDotsHasNoLevelsAndAnEmptyArea)
{
    BidFixture f;
    f.data.transferAllTexts = false;
    // Without dots the whole number is one position part of length 10, so no level is written and
    // the area's [OZ] stays empty; with transferAllTexts off, no description block is written.
    f.positions({{"0000000010", "x", "1,000", "St", "1,00", "1,00"}});
    auto lines = crlfLines(f.p84());
    EXPECT_EQ(countOf(lines, "[Typ]LVStufe[end]"), 0);
    EXPECT_EQ(countOf(lines, "[Laenge]10[end]"), 1);
    EXPECT_EQ(countOf(lines, "[OZ][end]"), 1);
    EXPECT_EQ(countOf(lines, "#begin[Beschreibung]"), 0);
}

TEST(P84Writer, Prices)
{
    struct Case {
        const char* quantity;
        const char* unitPrice;
        const char* ep;
        const char* gb;  ///< empty: no [GB] line
        common::LocaleSettings locale;
    };
    // The sign comes before the zero padding. The total is quantity times unit price rounded to
    // the cent: 125,500 × 12,345 = 1549,2975 gives 1549,30. An empty quantity leaves the position
    // without [GB], and the English case writes the same digits with a point.
    const Case cases[] = {
        {"1,000", "1.234,50", "[EP]00001234,500[end]", "[GB]0000001234,50[end]", common::LocaleSettings::german()},
        {"125,500", "12,345", "[EP]00000012,345[end]", "[GB]0000001549,30[end]", common::LocaleSettings::german()},
        {"1,000", "-12,5", "[EP]-00000012,500[end]", "[GB]-0000000012,50[end]", common::LocaleSettings::german()},
        {"", "10,00", "[EP]00000010,000[end]", "", common::LocaleSettings::german()},
        {"1.000", "1,234.50", "[EP]00001234.500[end]", "[GB]0000001234.50[end]", common::LocaleSettings::english()},
    };
    for (const Case& c : cases) {
        BidFixture f;
        f.settings.locale = c.locale;
        f.data.transferAllTexts = false;
        // The second position has a quantity and a price, so with no total on the first, exactly
        // one [GB] line is expected.
        f.positions({{"01.02.03.0010", "", c.quantity, "St", c.unitPrice, ""},
                     {"01.02.03.0020", "", "1", "St", "100", ""}});
        auto lines = crlfLines(f.p84());
        EXPECT_EQ(countOf(lines, c.ep), 1) << c.unitPrice;
        if (*c.gb) {
            EXPECT_EQ(countOf(lines, c.gb), 1) << c.unitPrice;
        } else {
            // Only the second position carries a total.
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("[GB]"); }),
                      1)
                << c.unitPrice;
        }
    }
}

TEST(P84Writer, TextsOfAPositionAndWhatIsLeftOut)
{
    BidFixture f;
    f.positions({
        {"01.01", "LV-Bereich 01 Rohbau", "", "", "", ""},
        {"01.01.01.0010", "*** Normalposition, Typ NNN", "2,000", "m3", "100,00", "200,00"},
        {"", "  Beton [C20/25] ", "", "", "", ""},
        {"", "*** Grundposition, Typ GNN", "", "", "", ""},
        {"", "bis [end] eingebaut", "", "", "", ""},
        {"01.01.01.0020", "", "", "", "", ""},  // a number with nothing beside it is no position
        {"01.01.01.0030", std::string(60, 'k'), "1,000", "St", "5,00", "5,00"},
    });
    // Row "01.01" opens the single area; 0010 and 0030 become positions, 0020 does not. Rows
    // without a number continue the position above as long text, trimmed of outer blanks. The two
    // texts starting with "***" appear in neither short nor long text, and the last long-text line
    // carries [end].
    auto lines = crlfLines(f.p84());
    EXPECT_EQ(countOf(lines, "#begin[LVBereich]"), 1);
    EXPECT_EQ(countOf(lines, "#begin[Position]"), 2);
    EXPECT_EQ(countOf(lines, "[OZ]010101000020[end]"), 0);
    auto first = between(lines, "#begin[Beschreibung]", "#end[Beschreibung]");
    const std::vector<std::string> expected = {"#begin[Beschreibung]", "[Langtext]", "Beton &#91;C20/25&#93;",
                                               "bis &#91;end&#93; eingebaut[end]", "#end[Beschreibung]"};
    EXPECT_EQ(first, expected);
    // A short text over 55 characters is cut in [Kurztext] and kept whole in [Langtext].
    EXPECT_EQ(countOf(lines, "[Kurztext]" + std::string(55, 'k') + "[end]"), 1);
    EXPECT_EQ(countOf(lines, std::string(60, 'k') + "[end]"), 1);
}

