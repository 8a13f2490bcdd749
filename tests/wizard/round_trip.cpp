#include "round_trip.hpp"

#include "wizard/priced_workbook.hpp"

#include "common/host/workbook_files.hpp"
#include "common/ui.hpp"

#include <gtest/gtest.h>

namespace wizardtest {

namespace fs = std::filesystem;

fs::path convert(const fs::path& source, const fs::path& folder, const common::LocaleSettings& locale, int* status)
{
    host::Application app(locale);
    common::RecordingUi ui;
    converter::ConversionOptions options;
    options.useCalcColumns = false;
    converter::ConversionRun run(app, ui, options, common::CodePages{});
    run.setOutputPath((folder / (source.stem().string() + ".xlsx")).string());
    converter::RunOutcome outcome = run.run(source.string());
    if (status) *status = outcome.exitStatus();
    return outcome.savedPath;
}

int priceEveryPosition(const fs::path& workbook, const fs::path& target, const common::LocaleSettings& locale)
{
    host::Application app(locale);
    host::Workbook& book = host::openWorkbook(app, workbook.string());
    host::Worksheet& sheet = book.sheet("Positionsteil");
    int first = 0;
    for (int row = 8; row <= sheet.lastRow(); ++row) {
        if (sheet.displayText(row, 1).empty() || sheet.displayText(row, 3).empty()) continue;
        if (!first) first = row;
        // Prices with cents and thousands, some of them at 100,000 and more.
        double price = 0.37 * row + (row % 7 == 0 ? 123456.78 : 12.5);
        sheet.cells(row, 5).setValue(common::roundHalfAwayFromZero(price, 2));
        if (sheet.displayText(row, 4).empty()) sheet.cells(row, 4).setValue("psch");
    }
    host::saveWorkbookAs(book, target.string());
    return first;
}

PricedPositions pricedPositions(const fs::path& workbook, const common::LocaleSettings& locale)
{
    host::Application app(locale);
    host::Worksheet& sheet = host::openWorkbook(app, workbook.string()).sheet("Positionsteil");
    PricedPositions out;
    for (int row = 8; row <= sheet.lastRow(); ++row) {
        std::string oz = sheet.displayText(row, 1);
        if (oz.empty() || sheet.displayText(row, 3).empty()) continue;
        // The readers show an index one with a dot before it ("0020.A"), one without.
        if (oz.size() > 2 && oz[oz.size() - 2] == '.') oz.erase(oz.size() - 2, 1);
        out[oz] = {sheet.displayText(row, 5), sheet.displayText(row, 6)};
    }
    return out;
}

BidBack writeBidAndConvertBack(const fs::path& priced, int firstRow, const fs::path& folder,
                               const common::LocaleSettings& locale)
{
    BidBack result;
    wizard::PricedWorkbook book(priced.string(), locale);
    result.format = book.checkFirstRow(firstRow).LongOz ? wizard::BidFormat::P84 : wizard::BidFormat::D84;
    fs::path bid = folder / (priced.stem().string() + "." + wizard::fileEnding(result.format));
    wizard::BidData data;
    data.TenderName = "Angebot";
    data.ClientName = "Auftraggeber";
    data.BidderName = "Bieter";
    data.FirstPositionRow = firstRow;
    wizard::WriterSettings settings;
    settings.locale = locale;
    settings.now = wizard::WriterSettings::currentTime();
    common::RecordingUi ui;
    wizard::BidOutcome outcome = wizard::writeBidFile(book, data, result.format, bid.string(), settings, ui);
    EXPECT_EQ(outcome.end, wizard::BidEnd::Complete)
        << priced << ": " << (ui.messages.empty() ? "" : ui.messages[0].text);
    if (outcome.end != wizard::BidEnd::Complete) return result;
    int status = -1;
    fs::path back = convert(bid, folder, locale, &status);
    EXPECT_EQ(status, 0) << bid;
    if (!back.empty()) result.positions = pricedPositions(back, locale);
    return result;
}

void expectSamePositionPrices(const PricedPositions& priced, const PricedPositions& back, const std::string& what,
                              const common::LocaleSettings& locale)
{
    const std::string zero = std::string("0") + locale.decimalSeparator + "00";
    for (const auto& [oz, prices] : back)
        if (!priced.count(oz)) ADD_FAILURE() << what << ": " << oz << " steht im Angebot, aber nicht in der Mappe";
    for (const auto& [oz, prices] : priced) {
        auto it = back.find(oz);
        if (it == back.end()) {
            ADD_FAILURE() << what << ": " << oz << " fehlt im Angebot";
            continue;
        }
        EXPECT_EQ(it->second.unitPrice, prices.unitPrice) << what << " " << oz;
        EXPECT_EQ(it->second.total, prices.total.empty() ? zero : prices.total) << what << " " << oz;
    }
}

}  // namespace wizardtest
