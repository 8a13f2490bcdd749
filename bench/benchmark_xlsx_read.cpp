// Opening a large priced bill: the time to read it against the time the host took to save
// it, and the memory the read takes at its peak.
//
// Builds a workbook of one million cells shaped like a converted bill (columns A-H: OZ
// text, short text, quantity, unit, unit-price and total formulas, the two calculation
// inputs) with the formats a conversion sets, saves it, then reads it back and prints both
// times, their ratio (goal: reading at most 1.5 times the saving) and the peak memory.
//
//     benchmark_xlsx_read [CELLS] [FOLDER]      # defaults: 1000000, a private temp folder
#include "bench_clock.hpp"
#include "common/host/model/workbook.hpp"
#include "common/host/xlsx/xlsx_reader.hpp"
#include "common/host/xlsx/xlsx_writer.hpp"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void buildBill(host::Workbook& book, int rows)
{
    using namespace host;
    const char* const units[] = {"m2", "m3", "St", "t", "m", "psch"};
    const char* const texts[] = {"*** Normalposition, Typ NNN", "Oberboden abtragen und seitlich lagern",
                                 "Streifenfundament C25/30", "Betonstahl liefern und verlegen"};
    Worksheet& sheet = book.sheet(1);
    sheet.setName("Positionsteil");
    const auto& locale = book.locale();
    sheet.range("A:B").setNumberFormat("@");
    sheet.range("A:A").setBold(true);
    sheet.range("C:C").setNumberFormat(locale.quantityFormat());
    sheet.range("E:H").setHorizontalAlignment(xl::HAlignRight);
    sheet.columns("E:H").setColumnWidth(10);
    sheet.range("E:H").setNumberFormat(locale.priceFormat());
    for (int i = 0; i < rows; ++i) {
        int r = 8 + i;
        std::string n = std::to_string(r);
        char oz[32];
        std::snprintf(oz, sizeof oz, "%02d.%02d.%04d", i / 100000 % 100, i / 1000 % 100, i % 1000 * 10);
        sheet.cells(r, 1).setValue(oz);
        sheet.cells(r, 2).setValue(texts[i % 4]);
        sheet.cells(r, 3).setValue((i % 997) * 1.25 + 0.5);
        sheet.cells(r, 4).setValue(units[i % 6]);
        sheet.cells(r, 5).setFormula("=ROUND($G$" + n + "*$H$" + n + ",2)");
        sheet.cells(r, 6).setFormula("=ROUND($C$" + n + "*$E$" + n + ",2)");
        sheet.cells(r, 7).setValue((i % 313) * 0.37 + 1);
        sheet.cells(r, 8).setValue(1);
        for (int c = 7; c <= 8; ++c) {
            sheet.cells(r, c).setInteriorColorIndex(xl::ColorIndexLightTurquoise);
            sheet.cells(r, c).borderAround(1, 1, 1);
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    long cells = argc > 1 ? std::atol(argv[1]) : 1000000;
    int rows = static_cast<int>(std::max(1L, cells / 8));
    fs::path folder = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path();
    std::string pattern = (folder / "xlsx-read-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    fs::path dir = pattern;
    fs::path path = dir / "bill.xlsx";

    host::Application app(common::LocaleSettings::german());
    host::Workbook& book = app.addWorkbook();
    buildBill(book, rows);
    auto start = std::chrono::steady_clock::now();
    host::writeXlsx(book, path.string());
    double saving = seconds(start);
    app.closeWorkbook(book);
    long before = bench::peakRssKb();

    start = std::chrono::steady_clock::now();
    auto read = host::readXlsx(app, path.string());
    double reading = seconds(start);
    long peak = bench::peakRssKb();

    std::printf("cells %ld, file %.1f MiB\n", static_cast<long>(rows) * 8,
                static_cast<double>(fs::file_size(path)) / (1 << 20));
    std::printf("saving  %.2f s\nreading %.2f s\nratio   %.2f (goal: at most 1.5)\n", saving, reading,
                reading / saving);
    std::printf("peak memory %ld MiB (%ld MiB before reading)\n", peak / 1024, before / 1024);
    std::printf("check: F8 shows %s\n", read->sheet(1).cells(8, 6).text().c_str());
    fs::remove_all(dir);
    return 0;
}
