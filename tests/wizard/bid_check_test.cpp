// The bid check: each way a bid used to go out wrong gives the right bid, the right
// finding or the right stop. The small sheets here are what a bidder's workbook holds;
// the sample tests below take converted tenders changed as a bidder would change them.
#include "bid_fixture.hpp"
#include "round_trip.hpp"

#include "wizard/batch_run.hpp"
#include "wizard/priced_workbook.hpp"

#include "common/host/workbook_files.hpp"
#include "support/test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace wizardtest;
using wizard::BidFormat;

struct CheckCase {
    const char* name;
    std::vector<Row> rows;
    BidFormat format;
    std::vector<std::string> findings;  ///< every finding, as batch mode prints it
    std::string fileHolds;              ///< a line the file holds; "" when nothing may be written
    common::LocaleSettings locale = common::LocaleSettings::german();
};

std::string blanks(std::size_t n) { return std::string(n, ' '); }

const CheckCase kCases[] = {
    {"ThirdDecimalCounts",
     {{"01.0010", "", "125,5", "m2", "12,345", "1.549,30"}},
     BidFormat::D84,
     {},
     "23010010    00000012345 000000154930"},
    {"FourthDecimalIsRoundedAndSaid",
     {{"01.0010", "", "2", "m2", "12,3456", ""}},
     BidFormat::D84,
     {"Zeile 8, OZ 01.0010: Hinweis: Der E-Preis 12,3456 hat mehr als drei Nachkommastellen und geht gerundet als "
      "12,346 ins Angebot."},
     "23010010    00000012346 000000002469"},
    {"TotalOfTheSheetDiffers",
     {{"01.0010", "", "3", "St", "10", "31"}},
     BidFormat::D84,
     {"Zeile 8, OZ 01.0010: Hinweis: Der G-Preis der Tabelle (31) weicht vom Gesamtpreis des Angebots ab: 10,000 × "
      "3 = 30,00."},
     "23010010    00000010000 000000003000"},
    {"TextPriceGerman",
     {{"01.0010", "", "1", "St", "'12,5", ""}},
     BidFormat::D84,
     {"Zeile 8, OZ 01.0010: Fehler: In der Spalte E-Preis steht der Text „12,5“, keine Zahl. Bitte eine Zahl "
      "eintragen oder die Zelle leeren."},
     ""},
    {"TextPriceEnglish",
     {{"01.0010", "", "1", "St", "'12.5", ""}},
     BidFormat::D84,
     {"Zeile 8, OZ 01.0010: Fehler: In der Spalte E-Preis steht der Text „12.5“, keine Zahl. Bitte eine Zahl "
      "eintragen oder die Zelle leeren."},
     "",
     common::LocaleSettings::english()},
    {"WordsInThePrice",
     {{"01.0010", "", "1", "St", "auf Anfrage", "500"}},
     BidFormat::P84,
     {"Zeile 8, OZ 01.0010: Fehler: In der Spalte E-Preis steht der Text „auf Anfrage“, keine Zahl. Bitte eine "
      "Zahl eintragen oder die Zelle leeren."},
     ""},
    {"ErrorValue",
     {{"01.0010", "", "1", "St", "#DIV/0!", ""}},
     BidFormat::D84,
     {"Zeile 8, OZ 01.0010: Fehler: Die Spalte E-Preis zeigt den Fehlerwert #DIV/0!."},
     ""},
    {"NegativePriceKeepsItsSign",
     {{"01.0010", "", "1", "St", "-10", ""}, {"01.0020", "", "1", "St", "100", ""}},
     BidFormat::D84,
     {"Zeile 8, OZ 01.0010: Hinweis: negativer Preis: -10,000."},
     "23010010   -00000010000-000000001000"},
    {"TotalBeyondTheFormat",
     {{"01.02.03.0010", "", "100000000", "St", "1000000000", ""}},
     BidFormat::P84,
     {"Zeile 8, OZ 01.02.03.0010: Fehler: Der Gesamtpreis 1.000.000.000,000 × 100000000 hat mehr Stellen, als die "
      "Angebotsdatei fasst (16 vor dem Komma)."},
     ""},
    {"FormulaWithoutResult",
     {{"01.0010", "", "1", "St", "=VLOOKUP(A8,B:C,2,FALSE)", ""}},
     BidFormat::D84,
     {"Zeile 8, OZ 01.0010: Fehler: In der Spalte E-Preis steht die Formel =VLOOKUP(A8,B:C,2,FALSE), deren "
      "Ergebnis nicht vorliegt. Bitte die Arbeitsmappe im Tabellenprogramm neu berechnen und speichern."},
     ""},
    {"FifthLevelNeedsAP84",
     {{"1.1.1.1.1.01", "", "1", "St", "10", ""}},
     BidFormat::D84,
     {"Zeile 8, OZ 1.1.1.1.1.01: Fehler: Die Ordnungszahl hat mehr als 9 Stellen oder mehr als vier Stufen und "
      "passt nicht in eine D84-Datei; sie verlangt eine P84-Datei (GAEB 2000)."},
     ""},
    {"FifthLevelInAP84",
     {{"1.1.1.1.1.01", "", "1", "St", "10", ""}},
     BidFormat::P84,
     {},
     "[OZ]1111101[end]"},
    {"SameNumberTwice",
     {{"01.0010", "", "1", "St", "10", ""}, {"01.0010", "", "1", "St", "10", ""}},
     BidFormat::P84,
     {"Zeile 9, OZ 01.0010: Fehler: Die Ordnungszahl steht schon in der Zeile 8. Jede Position darf nur einmal im "
      "Angebot stehen."},
     ""},
    {"PricedWithoutQuantity",
     {{"01.0010", "*** Normalposition", "", "m", "50", "=C8*E8"}},
     BidFormat::D84,
     {"Zeile 8, OZ 01.0010: Hinweis: bepreist, aber ohne Menge: geht mit dem Einheitspreis und ohne Gesamtpreis "
      "ins Angebot."},
     "23010010    00000050000" + blanks(13)},
    {"PricedWithoutQuantityInAP84",
     {{"01.02.03.0010", "*** Normalposition", "", "m", "50", "=C8*E8"}},
     BidFormat::P84,
     {"Zeile 8, OZ 01.02.03.0010: Hinweis: bepreist, aber ohne Menge: geht mit dem Einheitspreis und ohne "
      "Gesamtpreis ins Angebot."},
     "[EP]00000050,000[end]"},
    {"AlternativeCarriesNoTotal",
     {{"01.0010", "*** Alternativposition, Typ ANN", "2", "St", "10", "=C8*E8"},
      {"01.0020", "", "1", "St", "5", ""}},
     BidFormat::D84,
     {"Zeile 8, OZ 01.0010: Hinweis: Der G-Preis 20 geht nicht ins Angebot: eine Alternativposition trägt keinen "
      "Gesamtpreis und zählt in keiner Summe."},
     "99000000000595       1900000000000500"},
    {"UnpricedGoesOutAtZeroWithANote",
     {{"01.0010", "", "1", "St", "", ""}, {"01.0020", "", "1", "St", "0", ""}},
     BidFormat::D84,
     {"Zeile 8, OZ 01.0010: Hinweis: ohne Einheitspreis: geht mit dem Preis 0 ins Angebot.",
      "Zeile 9, OZ 01.0020: Hinweis: ohne Einheitspreis: geht mit dem Preis 0 ins Angebot."},
     "23010020    00000000000 000000000000"},
    {"UnpricedAlternativeStaysOut",
     {{"01.0010", "", "1", "St", "7", ""}, {"01.0020", "*** Alternativposition, Typ ANN", "1", "St", "", ""}},
     BidFormat::D84,
     {"Zeile 9, OZ 01.0020: Hinweis: Alternativposition ohne Einheitspreis: geht nicht ins Angebot."},
     "99000000000833       1900000000000700"},
    {"PricedRowWithoutNumber",
     {{"01.0010", "", "1", "St", "7", ""}, {"", "Mehrleistung", "2", "St", "3", ""}},
     BidFormat::D84,
     {"Zeile 9: Fehler: Die Zeile hat Menge, Mengeneinheit und E-Preis, aber keine Ordnungszahl (Spalte A)."},
     ""},
    {"PositionNrInATextRowIsJustText",
     {{"01.0010", "", "1", "St", "7", ""}, {"", "Position-Nr. siehe Plan", "", "", "", ""},
      {"01.0020", "", "1", "St", "8", ""}},
     BidFormat::D84,
     {},
     "26   Position-Nr. siehe Plan"},
    {"SortedSheetTextsAreReported",
     {{"01.0010", "", "1", "St", "7", ""}, {"01.0020", "", "1", "St", "8", ""}, {"01.0030", "", "1", "St", "9", ""},
      {"", "LV-Gruppe 01 Erdarbeiten", "", "", "", ""}, {"", "Oberboden abtragen", "", "", "", ""},
      {"", "Baugrube ausheben", "", "", "", ""}},
     BidFormat::D84,
     {"Zeile 11: Hinweis: 3 Textzeilen (Zeile 11 bis 13) stehen unter keiner Position, sondern alle unter der "
      "letzten; ist die Tabelle sortiert worden? Sie gehen nicht ins Angebot."},
     "99000000002856       1900000000002400"},
    {"RowsOutOfOrder",
     {{"01.0020", "", "1", "St", "7", ""}, {"01.0010", "", "1", "St", "8", ""}},
     BidFormat::D84,
     {"Zeile 9, OZ 01.0010: Hinweis: steht nach 01.0020 (Zeile 8), obwohl ihre Ordnungszahl kleiner ist: die "
      "Zeilen sind nicht in der Reihenfolge des LV."},
     "23010010    00000008000 000000000800"},
};

class BidCheck : public testing::TestWithParam<CheckCase> {};

TEST_P(BidCheck, GivesTheRightBidOrFinding)
{
    const CheckCase& c = GetParam();
    BidFixture f;
    f.settings.locale = c.locale;
    f.positions(c.rows);
    std::string file = c.format == BidFormat::D84 ? f.d84() : f.p84();
    EXPECT_EQ(f.findingLines(), c.findings);
    if (c.fileHolds.empty()) {
        EXPECT_TRUE(file.empty());
        EXPECT_TRUE(f.bid.hasErrors());
    } else {
        EXPECT_NE(file.find(c.fileHolds), std::string::npos) << file;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BidCheck, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

TEST(BidCheck, AFifthLevelAnywhereFromTheFirstRowChoosesTheP84)
{
    BidFixture f;
    f.positions({{"01.0010", "", "1", "St", "7", ""}, {"1.1.1.1.1.01", "", "1", "St", "8", ""}});
    fs::path folder = testsupport::scratchDir();
    host::saveWorkbookAs(f.sheet->workbook(), (folder / "fuenf.xlsx").string());
    wizard::PricedWorkbook book((folder / "fuenf.xlsx").string(), f.settings.locale);
    wizard::FirstRowCheck check = book.checkFirstRow(8);
    EXPECT_TRUE(check.passed);
    EXPECT_TRUE(check.hasLongOz);
    EXPECT_EQ(check.longOzRow, 9);
    EXPECT_EQ(check.longOz, "1.1.1.1.1.01");

    // Batch mode names the number and its row when the ending is the other one.
    wizard::BatchRequest request;
    request.workbookPath = (folder / "fuenf.xlsx").string();
    request.outputPath = (folder / "fuenf.d84").string();
    request.data = f.data;
    common::RecordingUi ui;
    EXPECT_EQ(wizard::runBatchBid(request, f.settings, ui), wizard::ExitUsageError);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_NE(ui.messages.back().text.find("Die Ordnungszahl 1.1.1.1.1.01 in der Zeile 9"), std::string::npos)
        << ui.messages.back().text;
    EXPECT_FALSE(fs::exists(folder / "fuenf.d84"));
}

TEST(BidCheck, AgainstTheTenderNamesWhatIsMissingChangedOrUnknown)
{
    BidFixture f;
    f.positions({{"01.0010", "", "2", "m2", "7", ""}, {"01.0020", "", "1", "St", "8", ""},
                 {"01.0040", "", "1", "St", "9", ""}});
    const std::vector<wizard::TenderPosition> tender = {
        {"01.0010", 2.5, "m2"}, {"01.0020", 1.0, "m"}, {"01.0030", 4.0, "St"}};
    f.check(BidFormat::D84, &tender);
    const std::vector<std::string> expected = {
        "OZ 01.0030: Hinweis: Diese Position der Ausschreibung fehlt in der Arbeitsmappe.",
        "Zeile 8, OZ 01.0010: Hinweis: Die Menge wurde geändert: in der Ausschreibung 2,5, in der Arbeitsmappe 2.",
        "Zeile 9, OZ 01.0020: Hinweis: Die Mengeneinheit wurde geändert: in der Ausschreibung „m“, in der "
        "Arbeitsmappe „St“.",
        "Zeile 10, OZ 01.0040: Hinweis: Diese Position steht nicht in der Ausschreibung."};
    EXPECT_EQ(f.findingLines(), expected);
}

// Converted tenders, priced with three decimals and then changed as a bidder would.
struct SampleCase {
    const char* name;
    void (*change)(host::Worksheet& sheet);
    int firstRow;
    std::vector<std::string> findingsHold;  ///< each is part of some finding
    bool written;
};

constexpr const char* kSchuppen = "gaeb90/geraeteschuppen.d83";

const SampleCase kSampleCases[] = {
    {"ThirdDecimalShownWithTwo",
     [](host::Worksheet& s) { s.cells(9, 5).setValue(12.345); },  // 01.0010, 125,5 m2; shown as 12,35
     9,
     {},
     true},
    {"PositionsAboveTheFirstRow", [](host::Worksheet&) {}, 21,
     {"Zeile 9, OZ 01.0010: Hinweis: steht über der ersten Angebotsposition (Zeile 21)",
      "Zeile 14, OZ 01.0020: Hinweis: steht über", "Zeile 18, OZ 01.0030: Hinweis: steht über"},
     true},
    {"PositionNrBelowTheFirstPosition",
     [](host::Worksheet& s) { s.cells(10, 2).setValue("Position-Nr. 01.0010 gilt für beide Gruppen"); }, 9, {}, true},
    {"UnitPriceAsText", [](host::Worksheet& s) { s.cells(14, 5).setValue("auf Anfrage"); }, 9,
     {"Zeile 14, OZ 01.0020: Fehler: In der Spalte E-Preis steht der Text „auf Anfrage“"}, false},
    {"NegativeWithoutMinusInItsFormat",
     [](host::Worksheet& s) {
         s.cells(32, 5).setValue(-10.0);
         s.cells(32, 5).setNumberFormat("#.##0,00;[Rot]#.##0,00");
     },
     9, {"Zeile 32, OZ 02.0030: Hinweis: negativer Preis: -10,000."}, true},
};

class BidCheckOnSamples : public testing::TestWithParam<SampleCase> {};

TEST_P(BidCheckOnSamples, ABidderChangedTheWorkbook)
{
    REQUIRE_SAMPLES();
    const SampleCase& c = GetParam();
    const common::LocaleSettings locale = common::LocaleSettings::german();
    fs::path source = testsupport::sample(kSchuppen);
    if (source.empty()) GTEST_SKIP();
    fs::path folder = testsupport::scratchDir();
    fs::path priced = folder / "priced.xlsx";
    ASSERT_EQ(priceEveryPosition(convert(source, folder, locale), priced, locale), 9);
    {
        host::Application app(locale);
        host::Workbook& book = host::openWorkbook(app, priced.string());
        c.change(book.sheet("Positionsteil"));
        host::saveWorkbookAs(book, priced.string());
    }
    const PricedPositions prices = pricedPositions(priced, locale);
    wizard::PricedWorkbook book(priced.string(), locale);
    wizard::BidData data;
    data.tenderName = "Geräteschuppen";
    data.clientName = "Gemeinde";
    data.bidderName = "Bau GmbH";
    data.firstPositionRow = c.firstRow;
    data.tenderPath = source.string();
    wizard::WriterSettings settings;
    common::RecordingUi ui;
    AcceptNotes review;
    const fs::path bid = folder / "angebot.d84";
    wizard::BidOutcome outcome = wizard::writeBidFile(book, data, BidFormat::D84, bid.string(), settings, ui, review);
    EXPECT_EQ(outcome.written(), c.written) << (ui.messages.empty() ? "" : ui.messages.back().text);
    std::vector<std::string> lines;
    for (const wizard::BidFinding& finding : outcome.findings) lines.push_back(wizard::findingLine(finding));
    for (const std::string& part : c.findingsHold)
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) == 0; }))
            << part;
    if (c.findingsHold.empty()) {
        EXPECT_TRUE(lines.empty()) << lines.front();
    }
    EXPECT_EQ(fs::exists(bid), c.written);
    if (!c.written) return;

    // Read back: every position from the first row on with its prices; the alternative
    // 02.0020 and the provisional 01.0030 without a total count in no sum.
    int status = -1;
    fs::create_directories(folder / "back");
    fs::path back = convert(bid, folder / "back", locale, &status);
    EXPECT_EQ(status, 0);
    PricedPositions fromRow;
    for (const auto& [oz, p] : prices)
        if (c.firstRow <= 9 || oz >= "2.10" || oz == "1.40") fromRow[oz] = p;
    expectBidCarriesThePrices(fromRow, BidBack{BidFormat::D84, pricedPositions(back, locale), outcome.summary}, c.name);
}

INSTANTIATE_TEST_SUITE_P(Cases, BidCheckOnSamples, testing::ValuesIn(kSampleCases),
                         [](const testing::TestParamInfo<SampleCase>& info) { return std::string(info.param.name); });

TEST(BatchBid, NotesGiveStatusOneStrictStopsAndTheEndNamesWhatWasWritten)
{
    BidFixture f;
    f.positions({{"01.0010", "", "2", "m2", "7,5", ""}, {"01.0020", "", "1", "St", "", ""}});
    fs::path folder = testsupport::scratchDir();
    host::saveWorkbookAs(f.sheet->workbook(), (folder / "angebot.xlsx").string());
    wizard::BatchRequest request;
    request.workbookPath = (folder / "angebot.xlsx").string();
    request.outputPath = (folder / "angebot.d84").string();
    request.data = f.data;

    request.strict = true;
    common::RecordingUi strictUi;
    EXPECT_EQ(wizard::runBatchBid(request, f.settings, strictUi), wizard::ExitStopped);
    EXPECT_FALSE(fs::exists(request.outputPath));

    request.strict = false;
    common::RecordingUi ui;
    EXPECT_EQ(wizard::runBatchBid(request, f.settings, ui), wizard::ExitCompleteWithNotes);
    std::vector<std::string> shown;
    for (const auto& m : ui.messages) shown.push_back(m.text);
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[0], "Angebotsprüfung:");
    EXPECT_EQ(shown[1], "Zeile 9, OZ 01.0020: Hinweis: ohne Einheitspreis: geht mit dem Preis 0 ins Angebot.");
    EXPECT_EQ(shown.back(), "Angebotsdatei geschrieben: " + fs::absolute(request.outputPath).lexically_normal().string() +
                                "\n2 Positionen, davon 1 bepreist\nNettosumme: 15,00 Euro\nMehrwertsteuer 19 %: "
                                "2,85 Euro\nBruttosumme: 17,85 Euro\nDie Angebotsprüfung hat einen Hinweis gegeben "
                                "(oben); bitte prüfen.");

    // Priced everywhere, nothing is found and the status is 0.
    f.sheet->cells(9, 5).setValue(4.0);
    host::saveWorkbookAs(f.sheet->workbook(), request.workbookPath);
    request.outputPath = (folder / "ganz.d84").string();
    common::RecordingUi clean;
    EXPECT_EQ(wizard::runBatchBid(request, f.settings, clean), wizard::ExitComplete);
}

}  // namespace
