// Tender in, workbook priced, bid out, bid read back: every position keeps its ordinal
// number and its prices to the cent.
#include "round_trip.hpp"

#include "wizard/entry_checks.hpp"
#include "wizard/priced_workbook.hpp"

#include "common/errors.hpp"
#include "common/host/workbook_files.hpp"
#include "support/test_support.hpp"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using namespace wizardtest;

// Every bid in this file is written with these fixed tender, client and bidder names; `firstRow`
// tells the writer which sheet row holds the first position, for example 8 for the hand-built
// sheet below or whatever priceEveryPosition reported.
wizard::BidData bidData(int firstRow)
{
    wizard::BidData data;
    data.tenderName = "Angebot";
    data.clientName = "Auftraggeber";
    data.bidderName = "Bieter";
    data.firstPositionRow = firstRow;
    return data;
}

}  // namespace

// Each sample goes the whole way: converted into a workbook, every position priced, a bid written
// and converted back, and the read-back prices compared with the workbook's. A sample that is not
// present gives an empty path and is passed over.
TEST(RoundTrip, EveryTenderSampleComesBackAsABidWithItsPrices)
{
    REQUIRE_SAMPLES();
    const common::LocaleSettings locale = common::LocaleSettings::german();
    const char* tenders[] = {
        "gaeb90/geraeteschuppen.d83",
        "gaeb90/request.d83",
        "gaeb90/aus-dem-handbuch_gaeb90.d83",
        "gaeb2000/request.p83",
        "gaeb2000/aus-dem-handbuch_gaeb2000.p83",
        "xml/Musterdatei_2004-001.X83",
        "xml/aus-dem-handbuch_gaebxml31.x83",
    };
    // Which bid format writeBidAndConvertBack chose is recorded per sample; any format other than
    // P84 counts as D84. Together the samples must produce both formats.
    bool sawD84 = false, sawP84 = false;
    for (const char* tender : tenders) {
        fs::path source = testsupport::sample(tender);
        if (source.empty()) continue;
        fs::path folder = testsupport::scratchDir();
        fs::path converted = convert(source, folder, locale);
        ASSERT_FALSE(converted.empty()) << tender;
        fs::path priced = folder / "priced.xlsx";
        // The returned row is where the priced positions begin, and it is passed on to the bid
        // writer; a value of 0 or less means no position was priced, which the next assertion
        // rejects.
        int firstRow = priceEveryPosition(converted, priced, locale);
        ASSERT_GT(firstRow, 0) << tender;
        BidBack back = writeBidAndConvertBack(priced, firstRow, folder, locale);
        (back.format == wizard::BidFormat::P84 ? sawP84 : sawD84) = true;
        // The expected side is read again from the saved priced workbook, so the comparison is
        // file against file rather than against values kept in memory.
        expectBidCarriesThePrices(pricedPositions(priced, locale), back, tender);
    }
    EXPECT_TRUE(sawD84);
    EXPECT_TRUE(sawP84);
}

// P84 is the format that the level check below refuses; the run must stop before anything is
// written and report the offending position by its sheet row and ordinal number.
TEST(RoundTrip, ABillWhoseNumbersChangeTheirLevelsIsRefusedNotMisnumbered)
{
    // boq.x83 has positions 01.02.0010 and 03.0030: without dots, the second would
    // be read back by the first one's lengths as another number.
    REQUIRE_SAMPLES();
    fs::path source = testsupport::sample("xml/boq.x83");
    if (source.empty()) GTEST_SKIP();
    const common::LocaleSettings locale = common::LocaleSettings::german();
    fs::path folder = testsupport::scratchDir();
    fs::path priced = folder / "priced.xlsx";
    int firstRow = priceEveryPosition(convert(source, folder, locale), priced, locale);
    wizard::PricedWorkbook book(priced.string(), locale);
    common::RecordingUi ui;
    AcceptNotes review;
    wizard::BidOutcome outcome = wizard::writeBidFile(book, bidData(firstRow), wizard::BidFormat::P84,
                                                      (folder / "boq.p84").string(), wizard::WriterSettings{}, ui, review);
    EXPECT_EQ(outcome.end, wizard::BidEnd::Stopped);
    ASSERT_FALSE(review.shown.empty());
    // The note's line starts with the sheet row of the first finding, so the expected text is
    // built from `outcome.findings[0]` rather than from a fixed row.
    EXPECT_EQ(wizard::findingLine(review.shown[0]),
              "Zeile " + std::to_string(outcome.findings[0].sheetRow) +
                  ", OZ 03.0030: Fehler: Die Ordnungszahl ist anders gegliedert als die erste (01.02.0010) und "
                  "käme in der Angebotsdatei als andere Nummer an.");
    // A stopped run writes no bid file at all.
    EXPECT_FALSE(fs::exists(folder / "boq.p84"));
}

TEST(BidFile, AStoppedRunLeavesTheChosenNameAsItWasAndNoPrivateFile)
{
    fs::path folder = testsupport::scratchDir();
    host::Application app(common::LocaleSettings::german());
    host::Workbook& book = app.addWorkbook();
    host::Worksheet& sheet = book.sheet(1);
    sheet.setName("Positionsteil");
    // Columns A and B are formatted as text so that an ordinal number such as "01.0010" stays text
    // and keeps its leading zero.
    sheet.range("A:B").setNumberFormat("@");
    // Row 8 is a complete position: quantity 2 (C), unit "m" (D), unit price 3.5 (E) and a total
    // in F of ROUND(2*3.5,2) = 7.00.
    sheet.cells(8, 1).setValue("01.0010");
    sheet.cells(8, 3).setValue(2.0);
    sheet.cells(8, 4).setValue("m");
    sheet.cells(8, 5).setValue(3.5);
    sheet.cells(8, 6).setFormula("=ROUND($C$8*$E$8,2)");
    sheet.cells(9, 1).setValue("01.0020");
    sheet.cells(9, 3).setValue(1.0);  // no unit: the check stops the run at sheet row 9
    sheet.cells(9, 5).setValue(1.0);
    host::saveWorkbookAs(book, (folder / "angebot.xlsx").string());

    const fs::path target = folder / "angebot.d84";
    // The target already exists, empty. The checks below expect a stopped run to leave it at size
    // 0 and to create no other file next to it.
    testsupport::writeFile(target, "");  // step 3 made it empty
    wizard::PricedWorkbook priced((folder / "angebot.xlsx").string(), common::LocaleSettings::german());
    common::RecordingUi ui;
    AcceptNotes review;
    wizard::WriterSettings settings;
    wizard::BidOutcome outcome =
        wizard::writeBidFile(priced, bidData(8), wizard::BidFormat::D84, target.string(), settings, ui, review);
    EXPECT_EQ(outcome.end, wizard::BidEnd::Stopped);
    // The whole refusal arrives as exactly one message: the first finding, then the statement that
    // no bid file was written, then the abort line.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "Die Angebotsprüfung hat Fehler gefunden (zuerst Zeile 9, OZ 01.0020: Fehler: Die Position hat eine "
              "Menge, aber keine Mengeneinheit (Spalte D).).\nEs wurde keine Angebotsdatei geschrieben.\n\n"
              "Programmabbruch!");
    // The stopped run leaves the first faulty row, 9, selected in the positions sheet.
    EXPECT_EQ(priced.positionsSheet().selectedRow(), 9);
    EXPECT_EQ(fs::file_size(target), 0u);
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++files;
    EXPECT_EQ(files, 2);  // the workbook and the empty bid, nothing half-written beside them

    // Priced, the same workbook gives a whole bid under the name.
    sheet.cells(9, 4).setValue("St");
    host::saveWorkbookAs(book, (folder / "angebot.xlsx").string());
    wizard::PricedWorkbook repriced((folder / "angebot.xlsx").string(), common::LocaleSettings::german());
    outcome = wizard::writeBidFile(repriced, bidData(8), wizard::BidFormat::D84, target.string(), settings, ui, review);
    EXPECT_EQ(outcome.end, wizard::BidEnd::Complete);
    // The complete D84 must be exactly 9 * 82 = 738 bytes, that is nine records of 82 bytes each,
    // written under the chosen name.
    EXPECT_EQ(fs::file_size(target), 9u * 82u);
}

// Two kinds of refusal are expected: a real workbook without a "Positionsteil" sheet throws
// EHostError, while a file whose content is plain text throws EFileError.
TEST(PricedWorkbook, RefusesAWorkbookWithoutThePositionsSheetAndAFileThatIsNone)
{
    fs::path folder = testsupport::scratchDir();
    host::Application app(common::LocaleSettings::german());
    host::saveWorkbookAs(app.addWorkbook(), (folder / "fremd.xlsx").string());
    EXPECT_THROW(wizard::PricedWorkbook((folder / "fremd.xlsx").string(), common::LocaleSettings::german()),
                 common::EHostError);
    testsupport::writeFile(folder / "kein.xlsx", "kein Arbeitsblatt");
    EXPECT_THROW(wizard::PricedWorkbook((folder / "kein.xlsx").string(), common::LocaleSettings::german()),
                 common::EFileError);
}
