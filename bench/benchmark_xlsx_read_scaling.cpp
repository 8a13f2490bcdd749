// Opening a large priced workbook: how the time and the memory of reading it grow with the
// bill, up to a sheet near the format's 1,048,576 rows.
//
// For 100,000 and 500,000 positions it saves a workbook in the converter's layout (sheet
// "Positionsteil", header block, headings in row 7, per position a row with the ordinal
// number, the kind label, quantity, unit, the unit-price and total formulas and the two
// calculation inputs in A-H, then a long-text row of outline level 1; an area title every
// 200 positions), then reads it with host::readXlsx, the fastest of three runs, each in its
// own child process with its own peak memory (getrusage), and prints CPU time, peak memory
// and memory per position. At 500,000 positions the sheet has 1,002,507 rows.
//
// Goals: reading 500,000 positions takes at most 5.5 times as long as 100,000; its peak
// memory is at most 1.5 GB; its memory per position is no higher than at 100,000.
//
//     benchmark_xlsx_read_scaling [SMALL LARGE] [FOLDER]   # defaults: 100000 500000, a private temp folder
#include "bench_clock.hpp"
#include "child_measurement.hpp"
#include "common/host/model/workbook.hpp"
#include "common/host/xlsx/xlsx_reader.hpp"
#include "common/host/xlsx/xlsx_writer.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int kPositionsPerArea = 200;
constexpr int kRounds = 3;
constexpr int kFirstRow = 8;
constexpr double kMemoryGoalBytes = 1.5e9;
/// Reading may grow a tenth faster than the bill: 5.5 for five times the positions.
constexpr double kTimeGrowthGoal = 1.1;

std::string ordinalNumber(long i)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02ld.%02ld.%04ld", i / kPositionsPerArea / 99 % 100 + 1,
                  i / kPositionsPerArea % 99 + 1, (i % kPositionsPerArea + 1) * 10);
    return text;
}

long rowsOf(long positions)
{
    return kFirstRow - 1 + 2 * positions + (positions + kPositionsPerArea - 1) / kPositionsPerArea;
}

/// The row of position `i` (from 0).
long rowOf(long i) { return kFirstRow + 2 * i + i / kPositionsPerArea + 1; }

void build(host::Workbook& book, long positions)
{
    const char* const units[] = {"m2", "m3", "St", "t", "m", "psch"};
    const char* const kinds[] = {"*** Normalposition, Typ NNN", "*** Bedarfsposition, Typ BNN"};
    host::Worksheet& sheet = book.sheet(1);
    sheet.setName("Positionsteil");
    const common::LocaleSettings& locale = book.locale();
    sheet.range("A:B").setNumberFormat("@");
    sheet.range("A:A").setBold(true);
    sheet.range("C:C").setNumberFormat(locale.quantityFormat());
    sheet.range("E:H").setNumberFormat(locale.priceFormat());
    sheet.range("E:H").setHorizontalAlignment(host::xl::HAlignRight);
    sheet.columns("A:A").setColumnWidth(20);
    sheet.columns("B:B").setColumnWidth(100);
    sheet.columns("E:H").setColumnWidth(10);
    const char* const header[] = {"Projektname:", "LV-Bezeichnung:", "LV-Datum:", "Auftraggeber:", "OZ-Maske:"};
    for (int r = 1; r <= 5; ++r) sheet.cells(r, 1).setValue(header[r - 1]);
    sheet.cells(5, 2).setValue("1122PPPP");
    const char* const headings[] = {"Ordnungszahl", "Positionstext", "Menge",      "ME",
                                    "E-Preis",      "G-Preis",       "Basispreis", "Faktor"};
    for (int c = 1; c <= 8; ++c) {
        sheet.cells(7, c).setValue(headings[c - 1]);
        sheet.cells(7, c).setInteriorColorIndex(host::xl::ColorIndexLightYellow);
        sheet.cells(7, c).borderAround();
    }
    for (long i = 0; i < positions; ++i) {
        const int r = static_cast<int>(rowOf(i));
        if (i % kPositionsPerArea == 0) {
            sheet.cells(r - 1, 2).setValue("LV-Gruppe " + ordinalNumber(i).substr(0, 5) + " - Rohbau");
            sheet.cells(r - 1, 2).setFontColor(host::xl::ColorBlue);
        }
        const std::string n = std::to_string(r);
        sheet.cells(r, 1).setValue(ordinalNumber(i));
        sheet.cells(r, 2).setValue(kinds[i % 7 == 0 ? 1 : 0]);
        sheet.cells(r, 3).setValue(static_cast<double>(i % 97) * 0.5 + 0.125);
        sheet.cells(r, 4).setValue(units[i % 6]);
        sheet.cells(r, 5).setFormula("=ROUND($G$" + n + "*$H$" + n + ",2)");
        sheet.cells(r, 6).setFormula("=ROUND($C$" + n + "*$E$" + n + ",2)");
        sheet.cells(r, 7).setValue(static_cast<double>((i * 7919) % 25000 + 5) / 100.0);
        sheet.cells(r, 8).setValue(1);
        for (int c = 7; c <= 8; ++c) {
            sheet.cells(r, c).setInteriorColorIndex(host::xl::ColorIndexLightTurquoise);
            sheet.cells(r, c).borderAround();
        }
        sheet.cells(r + 1, 2).setValue("Ausführung nach Angabe der Bauleitung, Position " + std::to_string(i + 1) +
                                       ".");
        sheet.setRowOutlineLevel(r + 1, 1);
    }
}

struct Built {
    bool ok = false;
};

/// Builds and saves the bill in a child, so that the measuring children start from a small parent.
bool save(const fs::path& path, long positions)
{
    Built built;
    bool ran = bench::measureInChild(built, [&] {
        Built result;
        try {
            host::Application app(common::LocaleSettings::german());
            host::Workbook& book = app.addWorkbook();
            build(book, positions);
            host::writeXlsx(book, path.string());
            result.ok = true;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
        }
        return result;
    });
    return ran && built.ok;
}

struct Reading {
    double cpuSeconds = 0;
    long startKb = 0;
    long peakKb = 0;
    bool ok = false;
};

/// Reads the bill and checks its last position, so that a reader which stopped early
/// cannot look fast.
Reading readOnce(const fs::path& path, long positions)
{
    Reading r;
    r.startKb = bench::peakRssKb();
    try {
        host::Application app(common::LocaleSettings::german());
        const double start = bench::cpuSeconds();
        auto book = host::readXlsx(app, path.string());
        r.cpuSeconds = bench::cpuSeconds() - start;
        r.peakKb = bench::peakRssKb();
        const host::Worksheet& sheet = book->sheet(1);
        const int last = static_cast<int>(rowOf(positions - 1));
        const host::Cell* oz = sheet.cellAt(last, 1);
        r.ok =
            sheet.lastRow() == rowsOf(positions) && oz && oz->text == ordinalNumber(positions - 1) &&
            sheet.cellAt(last, 6) &&
            sheet.cellAt(last, 6)->text == "=ROUND($C$" + std::to_string(last) + "*$E$" + std::to_string(last) + ",2)";
        if (!r.ok) std::fprintf(stderr, "%s: die letzte Position ist nicht wie geschrieben\n", path.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    return r;
}

}  // namespace

int main(int argc, char** argv)
{
    long small = 100000, large = 500000;
    int next = 1;
    if (argc >= 3) {
        small = std::atol(argv[1]);
        large = std::atol(argv[2]);
        next = 3;
    }
    if (small < 1 || large < small || rowsOf(large) > 1048576) {
        std::fprintf(stderr, "Aufruf: benchmark_xlsx_read_scaling [KLEIN GROSS] [ORDNER]; GROSS höchstens 520000\n");
        return 3;
    }
    const bool ownFolder = argc <= next;
    fs::path folder = ownFolder ? fs::temp_directory_path() : fs::path(argv[next]);
    if (ownFolder) {
        std::string pattern = (folder / "xlsx-read-scaling-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            return 2;
        }
        folder = pattern;
    }

    std::printf("%10s %9s %9s %10s %10s %10s %12s\n", "positions", "rows", "file MiB", "read s", "start MiB",
                "peak MiB", "bytes/pos");
    Reading measured[2];
    const long sizes[2] = {small, large};
    for (int k = 0; k < 2; ++k) {
        const long positions = sizes[k];
        const fs::path path = folder / ("bill-" + std::to_string(positions) + ".xlsx");
        if (!save(path, positions)) {
            std::fprintf(stderr, "%s kann nicht erstellt werden\n", path.c_str());
            return 2;
        }
        Reading& best = measured[k];
        bool ran = bench::fastestInChildren(
            kRounds, best, [&] { return readOnce(path, positions); },
            [](Reading& into, const Reading& r) {
                into.ok = into.ok && r.ok;
                if (r.cpuSeconds < into.cpuSeconds) into.cpuSeconds = r.cpuSeconds;
                if (r.peakKb > into.peakKb) into.peakKb = r.peakKb;
                if (r.startKb > into.startKb) into.startKb = r.startKb;
            });
        if (!ran || !best.ok) {
            std::fprintf(stderr, "Messung für %ld Positionen fehlgeschlagen\n", positions);
            return 2;
        }
        std::printf("%10ld %9ld %9.1f %10.3f %10.1f %10.1f %12.0f\n", positions, rowsOf(positions),
                    static_cast<double>(fs::file_size(path)) / (1 << 20), best.cpuSeconds,
                    static_cast<double>(best.startKb) / 1024.0, static_cast<double>(best.peakKb) / 1024.0,
                    static_cast<double>(best.peakKb) * 1024.0 / static_cast<double>(positions));
        fs::remove(path);
    }

    const double timeRatio = measured[1].cpuSeconds / measured[0].cpuSeconds;
    const double memoryRatio = static_cast<double>(measured[1].peakKb) / static_cast<double>(measured[0].peakKb);
    const double perPositionSmall = static_cast<double>(measured[0].peakKb) / static_cast<double>(small);
    const double perPositionLarge = static_cast<double>(measured[1].peakKb) / static_cast<double>(large);
    const double peakLarge = static_cast<double>(measured[1].peakKb) * 1024.0;
    const double positionsRatio = static_cast<double>(large) / static_cast<double>(small);
    const double timeGoal = kTimeGrowthGoal * positionsRatio;
    const bool timeOk = timeRatio <= timeGoal;
    const bool memoryOk = peakLarge <= kMemoryGoalBytes;
    const bool perPositionOk = perPositionLarge <= perPositionSmall;
    std::printf("time ratio   %.2f for %.1f times the positions (goal: at most %.2f)   %s\n", timeRatio, positionsRatio,
                timeGoal, timeOk ? "ok" : "MISSED");
    std::printf("memory ratio %.2f for %.1f times the positions\n", memoryRatio, positionsRatio);
    std::printf("peak memory  %.2f GB at %ld positions (goal: at most 1.5 GB)   %s\n", peakLarge / 1e9, large,
                memoryOk ? "ok" : "MISSED");
    std::printf("per position %.0f bytes at %ld, %.0f bytes at %ld (goal: no higher at %ld)   %s\n",
                perPositionLarge * 1024.0, large, perPositionSmall * 1024.0, small, large,
                perPositionOk ? "ok" : "MISSED");
    std::printf("(CPU time, fastest of %d runs; peak memory of the child process that read, the largest of its runs)\n",
                kRounds);
    const bool allOk = timeOk && memoryOk && perPositionOk;
    std::printf("RESULT %s\n", allOk ? "ok" : "MISSED");
    if (ownFolder) fs::remove_all(folder);
    return allOk ? 0 : 1;
}
