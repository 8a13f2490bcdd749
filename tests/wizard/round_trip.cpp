#include "round_trip.hpp"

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
    converter::ConversionRun run(app, ui, options, locale, common::CodePages{});
    run.setOutputPath((folder / (source.stem().string() + ".xlsx")).string());
    converter::RunOutcome outcome = run.run(source.string());
    if (status) *status = outcome.exitStatus();
    return outcome.savedPath;
}

int priceEveryPosition(const fs::path& workbook, const fs::path& target, const common::LocaleSettings& locale)
{
    host::Application app(locale);
    host::Workbook& book = app.openWorkbook(workbook.string());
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
    book.saveAs(target.string());
    return first;
}

PricedPositions pricedPositions(const fs::path& workbook, const common::LocaleSettings& locale)
{
    host::Application app(locale);
    host::Worksheet& sheet = app.openWorkbook(workbook.string()).sheet("Positionsteil");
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

}  // namespace wizardtest
