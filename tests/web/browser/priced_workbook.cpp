// The priced workbook the browser test uploads: a tender converted as the wizard's tests
// convert it, every position priced but the first, which keeps the price 0 so that the
// bid check has a note to show and the page must offer "Trotzdem erstellen".
//
//     web_priced_workbook TENDER FOLDER bepreist.xlsx
#include "round_trip.hpp"

#include "common/host/workbook_files.hpp"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "Aufruf: web_priced_workbook AUSSCHREIBUNG ORDNER ZIEL.xlsx\n");
        return 2;
    }
    try {
        const common::LocaleSettings locale = common::LocaleSettings::german();
        const std::filesystem::path converted = wizardtest::convert(argv[1], argv[2], locale);
        if (converted.empty()) {
            std::fprintf(stderr, "%s: nicht umgewandelt\n", argv[1]);
            return 1;
        }
        const std::filesystem::path allPriced = std::filesystem::path(argv[2]) / "alle-bepreist.xlsx";
        const int firstRow = wizardtest::priceEveryPosition(converted, allPriced, locale);
        if (firstRow == 0) {
            std::fprintf(stderr, "%s: keine Position\n", argv[1]);
            return 1;
        }
        host::Application app(locale);
        host::Workbook& book = host::openWorkbook(app, allPriced.string());
        book.sheet("Positionsteil").cells(firstRow, 5).setValue(0.0);
        host::saveWorkbookAs(book, argv[3]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
