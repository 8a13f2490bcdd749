// Saving a large converted bill: the host against libxlsxwriter alone.
//
// Builds a workbook of one million cells shaped like a converted bill (columns A-H: OZ
// text, short text, quantity, unit, unit-price and total formulas, the two calculation
// inputs) with the formats a conversion sets, then measures in the same run
//   (a) the host saving it (formula values computed on the way, as after a conversion),
//   (b) libxlsxwriter alone writing the same cells, values and formats from plain arrays,
// and prints the ratio of their CPU times (goal: at most 1.3; the wall-clock ratio is shown
// too) and the host's memory per cell without the bytes of the texts themselves (goal:
// under 120 bytes).
//
//     benchmark_host_write [CELLS] [FOLDER]      # defaults: 1000000, a private temp folder
#include "bench_clock.hpp"
#include "common/host/model/workbook.hpp"
#include "common/host/xlsx/xlsx_writer.hpp"

#include <xlsxwriter.h>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Position rows start at row 8, under the heading row 7; libxlsxwriter counts rows from zero, so
// it writes position i at kFirstRow - 1 + i.
constexpr int kFirstRow = 8;
// Columns A to H; the CELLS argument divided by this gives the number of position rows.
constexpr int kColumns = 8;

// Wall-clock seconds since `since`, on the steady clock, so changes of the system time do not
// disturb it.
double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

/// CPU time of the process: steadier than the clock on a machine that runs other work.
std::size_t heapInUse() { return mallinfo2().uordblks; }

/// The values of one position row, generated the same way for both writers.
struct PositionRow {
    // The strings are owned copies, so the row stays valid after makeRow returns and can be kept
    // in the plain array for libxlsxwriter.
    std::string oz, text, unit, unitFormula, totalFormula;
    double quantity, basePrice, factor;
    // Computed beforehand because libxlsxwriter stores formula results only when it is handed
    // them; the host computes its own while saving.
    double unitPrice, total;  // what the formulas give
};

const char* const kUnits[] = {"m2", "m3", "St", "t", "m", "psch"};
const char* const kTexts[] = {"*** Normalposition, Typ NNN", "Oberboden abtragen und seitlich lagern",
                              "Streifenfundament C25/30", "Betonstahl liefern und verlegen"};

// Derives every value from `index` alone, so the host model and the plain array hold identical
// cells. Example, index 1000: row 1008, OZ "00.01.0000", quantity 3 * 1.25 + 0.5 = 4.25, base
// price 61 * 0.37 + 1 = 23.57, unit price 23.57, total 4.25 * 23.57 = 100.1725, rounded to 100.17.
PositionRow makeRow(int index)
{
    PositionRow p;
    int row = kFirstRow + index;
    char oz[32];
    // For index 123456 the three parts are 1, 23 and 4560, giving "01.23.4560".
    std::snprintf(oz, sizeof oz, "%02d.%02d.%04d", index / 100000 % 100, index / 1000 % 100, index % 1000 * 10);
    p.oz = oz;
    p.text = kTexts[index % 4];
    p.unit = kUnits[index % 6];
    std::string n = std::to_string(row);
    p.unitFormula = "=ROUND($G$" + n + "*$H$" + n + ",2)";
    p.totalFormula = "=ROUND($C$" + n + "*$E$" + n + ",2)";
    p.quantity = (index % 997) * 1.25 + 0.5;
    p.basePrice = (index % 313) * 0.37 + 1;
    p.factor = 1;
    // Mirrors the formulas: E is ROUND(G*H,2) and F is ROUND(C*E,2), so the total uses the already
    // rounded unit price.
    p.unitPrice = common::roundHalfAwayFromZero(p.basePrice * p.factor, 2);
    p.total = common::roundHalfAwayFromZero(p.quantity * p.unitPrice, 2);
    return p;
}

// ---------------------------------------------------------------- (a) the host

struct HostBill {
    // The application owns the workbook; `book` only points into it and is valid while `app`
    // lives.
    host::Application app{common::LocaleSettings::german()};
    host::Workbook* book = nullptr;
    // Subtracted from the heap growth so the per-cell figure leaves out the bytes of the texts
    // themselves.
    std::size_t textBytes = 0;  // heap bytes held by cell texts and formula sources
};

// Sets the column-wide formats first, then the headings in row 7, then one row per position. Then
// it sums the heap bytes of the cell texts into `textBytes`.
void buildHostBill(HostBill& bill, int rows)
{
    using namespace host;
    bill.book = &bill.app.addWorkbook();
    Worksheet& sheet = bill.book->sheet(1);
    sheet.setName("Positionsteil");
    const auto& locale = bill.app.locale();
    sheet.range("A:B").setNumberFormat("@");
    sheet.range("A:A").setBold(true);
    const char* headings[] = {"Ordnungszahl", "Positionstext", "Menge",      "ME",
                              "E-Preis",      "G-Preis",       "Basispreis", "Faktor"};
    // Heading texts go into row 7, one per column, in the same order as the libxlsxwriter
    // headings.
    for (int c = 1; c <= kColumns; ++c) sheet.cells(7, c).setValue(headings[c - 1]);
    sheet.range("G:H").setInteriorColorIndex(xl::ColorIndexGrey);
    Range headingRow = sheet.range("A7:H7");
    headingRow.setInteriorColorIndex(xl::ColorIndexLightYellow);
    headingRow.setBold(true);
    headingRow.setHorizontalAlignment(xl::HAlignCenter);
    // Each heading cell gets its own border, matching the hair border on every libxlsxwriter
    // heading format.
    for (int c = 1; c <= kColumns; ++c) sheet.cells(7, c).borderAround(1, 1, 1);
    sheet.range("C:C").setHorizontalAlignment(xl::HAlignRight);
    sheet.range("C:C").setNumberFormat(locale.quantityFormat());
    sheet.range("E:H").setHorizontalAlignment(xl::HAlignRight);
    sheet.columns("E:H").setColumnWidth(10);
    sheet.range("E:H").setNumberFormat(locale.priceFormat());
    for (int i = 0; i < rows; ++i) {
        PositionRow p = makeRow(i);
        int r = kFirstRow + i;
        sheet.cells(r, 1).setValue(p.oz);
        sheet.cells(r, 2).setValue(p.text);
        sheet.cells(r, 3).setValue(p.quantity);
        sheet.cells(r, 4).setValue(p.unit);
        sheet.cells(r, 5).setFormula(p.unitFormula);
        sheet.cells(r, 6).setFormula(p.totalFormula);
        sheet.cells(r, 7).setValue(p.basePrice);
        sheet.cells(r, 8).setValue(p.factor);
        // Only the two input columns G and H carry a per-cell fill and border; libxlsxwriter gives
        // them the same through its `input` format.
        for (int c = 7; c <= 8; ++c) {
            sheet.cells(r, c).setInteriorColorIndex(xl::ColorIndexLightTurquoise);
            sheet.cells(r, c).borderAround(1, 1, 1);
        }
    }
    // The page and view settings mirror the print scale, landscape, repeated row, print area and
    // frozen panes that the libxlsxwriter writer sets.
    sheet.pageSetup().zoom = 70;
    sheet.pageSetup().orientation = xl::Landscape;
    sheet.pageSetup().printTitleRows = "$7:$7";
    sheet.pageSetup().printArea = "$A:$F";
    sheet.view().splitRow = 7;
    sheet.view().freezePanes = true;

    // Counts only strings whose capacity exceeds 15, since shorter ones sit inside the std::string
    // object in libstdc++. Each counted block adds its usable size plus one size_t of allocator
    // bookkeeping.
    for (int r = 1; r <= sheet.lastRow(); ++r)
        for (int c = 1; c <= kColumns; ++c)
            if (const Cell* cell = sheet.cellAt(r, c); cell && cell->text.capacity() > 15)
                bill.textBytes += malloc_usable_size(const_cast<char*>(cell->text.data())) + sizeof(std::size_t);
}

// ---------------------------------------------------------------- (b) libxlsxwriter alone

struct LxwFormats {
    // One heading format per column, because the headings differ in number format and alignment.
    lxw_format *ozText, *text, *quantity, *price, *input, *heading[kColumns];
};

LxwFormats makeFormats(lxw_workbook* wb)
{
    // A null number format or an alignment of 0 leaves that property at libxlsxwriter's default.
    auto add = [&](const char* numFormat, bool bold, int align) {
        lxw_format* f = workbook_add_format(wb);
        if (numFormat) format_set_num_format(f, numFormat);
        if (bold) format_set_bold(f);
        if (align) format_set_align(f, static_cast<std::uint8_t>(align));
        return f;
    };
    LxwFormats f{};
    f.ozText = add("@", true, 0);
    f.text = add("@", false, 0);
    // The number formats are literal strings here, where the host takes them from the locale
    // settings.
    f.quantity = add("#######0.000", false, LXW_ALIGN_RIGHT);
    f.price = add("#,###,##0.00", false, LXW_ALIGN_RIGHT);
    f.input = add("#,###,##0.00", false, LXW_ALIGN_RIGHT);
    format_set_pattern(f.input, LXW_PATTERN_SOLID);
    format_set_bg_color(f.input, 0xCCFFFF);
    format_set_border(f.input, LXW_BORDER_HAIR);
    const char* headingFormats[kColumns] = {
        "@", "@", "#######0.000", nullptr, "#,###,##0.00", "#,###,##0.00", "#,###,##0.00", "#,###,##0.00"};
    for (int c = 0; c < kColumns; ++c) {
        // Column index 2 (C) and indexes 4 to 7 (E to H) are right-aligned; A, B and D are
        // centered.
        f.heading[c] = add(headingFormats[c], true, c == 2 || c >= 4 ? LXW_ALIGN_RIGHT : LXW_ALIGN_CENTER);
        format_set_pattern(f.heading[c], LXW_PATTERN_SOLID);
        format_set_bg_color(f.heading[c], 0xFFFF99);
        format_set_border(f.heading[c], LXW_BORDER_HAIR);
    }
    return f;
}

// Writes the heading row first and then the positions in ascending rows. libxlsxwriter's
// constant-memory mode needs exactly this order, because it flushes each row once a later row is
// written.
void writeWithLibxlsxwriter(const std::vector<PositionRow>& rows, const std::string& path, bool constantMemory)
{
    lxw_workbook_options options{};
    options.constant_memory = constantMemory;
    // The trailing comment gives the reason: the host does not write ZIP64 either, so both files
    // use the same container.
    options.use_zip64 = LXW_FALSE;  // as the host writes
    lxw_workbook* wb = workbook_new_opt(path.c_str(), &options);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Positionsteil");
    LxwFormats f = makeFormats(wb);
    lxw_format* grey = workbook_add_format(wb);
    format_set_num_format(grey, "#,###,##0.00");
    format_set_align(grey, LXW_ALIGN_RIGHT);
    format_set_pattern(grey, LXW_PATTERN_SOLID);
    format_set_bg_color(grey, 0xC0C0C0);
    // The column formats stand for the host's range formats on A:A, B:B, C:C, E:H and G:H; D has
    // none.
    worksheet_set_column(ws, 0, 0, LXW_DEF_COL_WIDTH, f.ozText);
    worksheet_set_column(ws, 1, 1, LXW_DEF_COL_WIDTH, f.text);
    worksheet_set_column(ws, 2, 2, LXW_DEF_COL_WIDTH, f.quantity);
    worksheet_set_column(ws, 4, 5, 10, f.price);
    worksheet_set_column(ws, 6, 7, 10, grey);
    const char* headings[] = {"Ordnungszahl", "Positionstext", "Menge",      "ME",
                              "E-Preis",      "G-Preis",       "Basispreis", "Faktor"};
    for (int c = 0; c < kColumns; ++c)
        worksheet_write_string(ws, 6, static_cast<lxw_col_t>(c), headings[c], f.heading[c]);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const PositionRow& p = rows[i];
        auto r = static_cast<lxw_row_t>(kFirstRow - 1 + i);
        worksheet_write_string(ws, r, 0, p.oz.c_str(), f.ozText);
        worksheet_write_string(ws, r, 1, p.text.c_str(), f.text);
        worksheet_write_number(ws, r, 2, p.quantity, f.quantity);
        // The unit cell has no format, as column D carries none in the host model.
        worksheet_write_string(ws, r, 3, p.unit.c_str(), nullptr);
        // Passes the precomputed result so the file holds the same cached value the host writes.
        worksheet_write_formula_num(ws, r, 4, p.unitFormula.c_str(), f.price, p.unitPrice);
        worksheet_write_formula_num(ws, r, 5, p.totalFormula.c_str(), f.price, p.total);
        worksheet_write_number(ws, r, 6, p.basePrice, f.input);
        worksheet_write_number(ws, r, 7, p.factor, f.input);
    }
    worksheet_set_print_scale(ws, 70);
    worksheet_set_landscape(ws);
    worksheet_repeat_rows(ws, 6, 6);
    // Rows 0 to the last row of a sheet over columns 0 to 5, which is the host's "$A:$F".
    worksheet_print_area(ws, 0, 0, LXW_ROW_MAX - 1, 5);
    worksheet_freeze_panes(ws, 7, 0);
    // The file is only written on close, so this is where a write error shows up; the benchmark
    // stops with status 1.
    if (workbook_close(wb) != LXW_NO_ERROR) {
        std::fprintf(stderr, "libxlsxwriter could not write %s\n", path.c_str());
        std::exit(1);
    }
}

/// Drops the cached formula results, as every change of the workbook does.
void invalidateFormulaCache(host::Workbook& book) { book.touch(); }

}  // namespace

int main(int argc, char** argv)
{
    // A non-numeric argument yields 0 from atol, which max turns into one row. The default gives
    // 1000000 / 8 = 125000 rows.
    long cells = argc > 1 ? std::atol(argv[1]) : 1000000;
    int rows = static_cast<int>(std::max(1L, cells / kColumns));
    fs::path folder;
    if (argc > 2) {
        folder = argv[2];
    } else {
        std::string pattern = (fs::temp_directory_path() / "host-write-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so it needs the string's writable buffer.
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            return 1;
        }
        folder = pattern;
    }
    std::printf("%d position rows, %d cells, files in %s\n", rows, rows * kColumns, folder.c_str());

    // Memory of the model: heap growth while the bill is built, without the texts' own bytes.
    std::size_t heapBefore = heapInUse();
    auto buildStart = std::chrono::steady_clock::now();
    HostBill bill;
    buildHostBill(bill, rows);
    double buildSeconds = seconds(buildStart);
    // Heap growth while the bill is built. It includes the application's own allocations, not only
    // the cells.
    std::size_t modelBytes = heapInUse() - heapBefore;
    // Counts every non-empty cell, including the headings. 125000 rows give 8 + 8 * 125000 =
    // 1000008 cells.
    long modelCells = 0;
    const host::Worksheet& sheet = bill.book->sheet(1);
    for (int r = 1; r <= sheet.lastRow(); ++r)
        for (int c = 1; c <= kColumns; ++c)
            if (const host::Cell* cell = sheet.cellAt(r, c); cell && cell->kind != host::CellKind::Empty) ++modelCells;
    double bytesPerCell = static_cast<double>(modelBytes - bill.textBytes) / static_cast<double>(modelCells);

    // The plain arrays are built outside any timed section, so libxlsxwriter is timed writing
    // only.
    std::vector<PositionRow> plain;
    plain.reserve(rows);
    for (int i = 0; i < rows; ++i) plain.push_back(makeRow(i));

    // The fields start at 1e9 so that the first std::min takes the measured value; each field
    // keeps the fastest of the rounds.
    struct Timing {
        double host = 1e9, hostWarm = 1e9, lxw = 1e9;           // wall clock
        double hostCpu = 1e9, hostWarmCpu = 1e9, lxwCpu = 1e9;  // CPU
    };
    Timing modes[2];  // [0] in memory, [1] constant memory
    const int rounds = 2;
    for (int round = 0; round < rounds; ++round)
        for (int mode : {1, 0}) {
            host::XlsxWriteOptions options;
            options.constantMemory = mode == 1;
            std::string hostPath = (folder / "host.xlsx").string();
            std::string lxwPath = (folder / "libxlsxwriter.xlsx").string();

            Timing& m = modes[mode];
            auto t = std::chrono::steady_clock::now();
            double cpu = bench::cpuSeconds();
            writeWithLibxlsxwriter(plain, lxwPath, options.constantMemory);
            m.lxw = std::min(m.lxw, seconds(t));
            m.lxwCpu = std::min(m.lxwCpu, bench::cpuSeconds() - cpu);

            // Drops the cached formula results so this first host write computes every formula, as
            // a save right after a conversion does.
            invalidateFormulaCache(*bill.book);
            t = std::chrono::steady_clock::now();
            cpu = bench::cpuSeconds();
            host::writeXlsx(*bill.book, hostPath, options);
            m.host = std::min(m.host, seconds(t));
            m.hostCpu = std::min(m.hostCpu, bench::cpuSeconds() - cpu);

            // The write just before left the formula results cached, so this run times saving
            // without computing them.
            t = std::chrono::steady_clock::now();  // formula results now cached
            cpu = bench::cpuSeconds();
            host::writeXlsx(*bill.book, hostPath, options);
            m.hostWarm = std::min(m.hostWarm, seconds(t));
            m.hostWarmCpu = std::min(m.hostWarmCpu, bench::cpuSeconds() - cpu);
        }

    std::printf("model built in %.2f s; heap %.1f MB, of which texts %.1f MB\n", buildSeconds, modelBytes / 1e6,
                bill.textBytes / 1e6);
    for (int mode : {1, 0}) {
        const Timing& m = modes[mode];
        std::printf("%-15s wall: libxlsxwriter alone %.3f s | host %.3f s (formulas cached %.3f s) | ratio %.2f\n",
                    mode ? "constant memory" : "in memory", m.lxw, m.host, m.hostWarm, m.host / m.lxw);
        std::printf("%-15s CPU:  libxlsxwriter alone %.3f s | host %.3f s (formulas cached %.3f s) | ratio %.2f\n", "",
                    m.lxwCpu, m.hostCpu, m.hostWarmCpu, m.hostCpu / m.lxwCpu);
    }
    // The host's default mode against libxlsxwriter in its faster mode.
    const Timing& chosen = modes[host::XlsxWriteOptions{}.constantMemory ? 1 : 0];
    // Compares the host against whichever libxlsxwriter mode was faster, by wall clock and by CPU
    // separately.
    double ratio = chosen.host / std::min(modes[0].lxw, modes[1].lxw);
    double cpuRatio = chosen.hostCpu / std::min(modes[0].lxwCpu, modes[1].lxwCpu);
    // The CPU time decides: on a machine busy with other work the clock measures the others too.
    double load[1] = {0};
    // Fills the one-minute load average; if the call fails, the printed load stays 0.
    getloadavg(load, 1);
    std::printf("RESULT host save / libxlsxwriter alone: CPU %.2f  (goal <= 1.30) %s; wall %.2f at load %.1f\n",
                cpuRatio, cpuRatio <= 1.3 ? "ok" : "MISSED", ratio, load[0]);
    std::printf("RESULT host memory per cell without text: %.1f bytes  (goal < 120) %s\n", bytesPerCell,
                bytesPerCell < 120 ? "ok" : "MISSED");
    std::printf("peak resident memory of the whole run: %.1f MB\n", bench::peakRssKb() / 1024.0);
    // Removes the folder only when the program created it itself, not when one was given on the
    // command line.
    if (argc <= 2) fs::remove_all(folder);
    return 0;
}
