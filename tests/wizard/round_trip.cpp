/*
 * Carries a bid along its whole road for tests: a GAEB file is converted to a workbook, priced,
 * read back by ordinal key, written as a bid, converted again and compared. writeBidAndConvertBack
 * chains convert and pricedPositions on the bid it writes, and expectBidCarriesThePrices compares
 * the workbook's map with the bid's. convert, priceEveryPosition and pricedPositions each open
 * their own host::Application in the given locale, so nothing but files on disk passes between
 * calls.
 */
#include "round_trip.hpp"

#include "wizard/gaebxml/tender_bill.hpp"
#include "wizard/priced_sheet.hpp"
#include "wizard/priced_workbook.hpp"

#include "common/host/workbook_files.hpp"
#include "common/ui.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>

namespace wizardtest {

namespace fs = std::filesystem;

fs::path convert(const fs::path& source, const fs::path& folder, const common::LocaleSettings& locale, int* status)
{
    host::Application app(locale);
    common::RecordingUi ui;
    converter::ConversionOptions options;
    // Without calculation columns the unit price lands in column E, where priceEveryPosition
    // writes it.
    options.useCalcColumns = false;
    converter::ConversionRun run(app, ui, options, common::CodePages{});
    run.setOutputPath((folder / (source.stem().string() + ".xlsx")).string());
    converter::RunOutcome outcome = run.run(source.string());
    // status is written only when a pointer is given; callers treat an empty saved path as a
    // failed conversion.
    if (status) *status = outcome.exitStatus();
    return outcome.savedPath;
}

int priceEveryPosition(const fs::path& workbook, const fs::path& target, const common::LocaleSettings& locale)
{
    host::Application app(locale);
    host::Workbook& book = host::openWorkbook(app, workbook.string());
    host::Worksheet& sheet = book.sheet("Positionsteil");
    const wizard::PricedSheet read = wizard::readPricedSheet(sheet, 8);
    for (const wizard::BidPosition& p : read.positions) {
        // Three decimals, some prices at 100,000 and more.
        const int row = p.sheetRow;
        // Row 8 gets 0.371 × 8 + 12.345 = 15.313, while rows divisible by 7, such as 14, get 5.194
        // + 123456.789 = 123461.983, so six-figure prices are covered; rounding to three decimals
        // fixes the stored value.
        double price = 0.371 * row + (row % 7 == 0 ? 123456.789 : 12.345);
        sheet.cells(row, 5).setValue(common::roundHalfAwayFromZero(price, 3));
        // An empty unit is filled with "psch", so every priced position has a unit in column D.
        if (p.unit.empty()) sheet.cells(row, 4).setValue("psch");
    }
    host::saveWorkbookAs(book, target.string());
    // A return of 0 means no position was found; callers assert a positive row.
    return read.positions.empty() ? 0 : read.positions.front().sheetRow;
}

PricedPositions pricedPositions(const fs::path& workbook, const common::LocaleSettings& locale)
{
    host::Application app(locale);
    host::Worksheet& sheet = host::openWorkbook(app, workbook.string()).sheet("Positionsteil");
    PricedPositions out;
    for (const wizard::BidPosition& p : wizard::readPricedSheet(sheet, 8).positions) {
        // The readers show an index one with a dot before it ("0020.A"), one without.
        std::string key = wizard::gaebxml::ozKey(p.oz);
        // An index such as "A" in "0020.A" follows a dot at the second-to-last place; dropping
        // that dot gives "0020A", as the other reader shows it, while a dot before a digit stays.
        if (key.size() > 2 && key[key.size() - 2] == '.' && !std::isdigit(static_cast<unsigned char>(key.back())))
            key.erase(key.size() - 2, 1);
        PricedPosition& position = out[key];
        position.unitPrice = p.unitPrice.value;
        if (p.total.isNumber()) position.total = p.total.value;
        if (p.quantity.isNumber()) position.quantity = p.quantity.value;
        position.carriesTotal = p.carriesTotal();
    }
    return out;
}

BidBack writeBidAndConvertBack(const fs::path& priced, int firstRow, const fs::path& folder,
                               const common::LocaleSettings& locale, std::optional<wizard::BidFormat> format)
{
    BidBack result;
    wizard::PricedWorkbook book(priced.string(), locale);
    result.format =
        format ? *format : book.checkFirstRow(firstRow).hasLongOz ? wizard::BidFormat::P84 : wizard::BidFormat::D84;
    fs::path bid = folder / (priced.stem().string() + "." + wizard::fileEnding(result.format));
    wizard::BidData data;
    data.tenderName = "Angebot";
    data.clientName = "Auftraggeber";
    data.bidderName = "Bieter";
    data.firstPositionRow = firstRow;
    wizard::WriterSettings settings;
    settings.locale = locale;
    settings.now = wizard::WriterSettings::currentTime();
    common::RecordingUi ui;
    AcceptNotes review;
    wizard::BidOutcome outcome = wizard::writeBidFile(book, data, result.format, bid.string(), settings, ui, review);
    EXPECT_TRUE(outcome.written()) << priced << ": " << (ui.messages.empty() ? "" : ui.messages[0].text);
    // After a failed write the result keeps empty positions, so the comparison reports every
    // workbook position as missing.
    if (!outcome.written()) return result;
    result.summary = outcome.summary;
    int status = -1;
    fs::path back = convert(bid, folder, locale, &status);
    EXPECT_EQ(status, 0) << bid;
    if (!back.empty()) result.positions = pricedPositions(back, locale);
    return result;
}

void expectBidCarriesThePrices(const PricedPositions& priced, const BidBack& back, const std::string& what)
{
    for (const auto& [oz, prices] : back.positions)
        if (!priced.count(oz)) ADD_FAILURE() << what << ": " << oz << " steht im Angebot, aber nicht in der Mappe";
    double net = 0;
    for (const auto& [oz, prices] : priced) {
        auto it = back.positions.find(oz);
        if (it == back.positions.end()) {
            ADD_FAILURE() << what << ": " << oz << " fehlt im Angebot";
            continue;
        }
        // Prices are compared after rounding to three decimals. A total is that price times the
        // quantity rounded to the cent, e.g. 15.313 × 2 = 30.626 gives 30.63, and only such totals
        // add up to the expected net.
        const double unitPrice = common::roundHalfAwayFromZero(prices.unitPrice, 3);
        EXPECT_NEAR(it->second.unitPrice, unitPrice, 1e-9) << what << " " << oz;
        if (!prices.carriesTotal || !prices.quantity) continue;
        const double total = common::roundHalfAwayFromZero(unitPrice * *prices.quantity, 2);
        net += total;
        // A missing total ends the whole comparison, since ASSERT returns from this function and
        // the net check is not reached.
        ASSERT_TRUE(it->second.total.has_value()) << what << " " << oz;
        EXPECT_NEAR(*it->second.total, total, 0.001) << what << " " << oz;
    }
    // The net is compared in whole currency from netCents, with half a cent of leeway widened
    // slightly by the number of positions.
    EXPECT_NEAR(static_cast<double>(back.summary.netCents) / 100.0, net, 0.005 * (1 + priced.size() * 1e-6)) << what;
}

}  // namespace wizardtest
