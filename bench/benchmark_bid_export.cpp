// The start of every bid run: opening the priced workbook, reading its sheet as typed
// positions and checking the bid, against opening the workbook alone.
//
// For 10,000, 50,000 and 100,000 positions in the converter's layout (see priced_bill.hpp)
// it saves the workbook as .xlsx, then measures in CPU time the fastest of three runs of
// each, every run in its own child process, the two taking turns:
//   open:              host::openWorkbook alone;
//   open+read+check:   wizard::PricedWorkbook, wizard::readPricedSheet and wizard::checkBid
//                      for a D84, the part after opening timed on its own as well;
// and prints both, the part's ratio to opening (goal: reading the sheet and checking the
// bid take at most as long as opening the workbook, a ratio of at most 1.0, at every size),
// the cost per position (goal: the same at every size, so linear) and the peak memory.
//
//     benchmark_bid_export [MAX_POSITIONS] [FOLDER]   # defaults: 100000, a private temp folder
#include "priced_bill.hpp"

#include "common/host/workbook_files.hpp"
#include "wizard/bid_data.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    const pricedbill::Arguments args = pricedbill::arguments(argc, argv, "benchmark-bid-export");
    const long maxPositions = args.maxPositions;
    const fs::path& folder = args.folder;
    const common::LocaleSettings locale = common::LocaleSettings::german();
    using pricedbill::kRounds;

    std::printf("%10s %10s %9s %9s %16s %13s %7s %11s %11s %9s %13s\n", "positions", "rows", "file MiB", "open s",
                "open+read+chk s", "read+chk s", "ratio", "us/pos open", "us/pos r+c", "vs first", "peak MiB o/b");
    int status = 0;
    double firstPerPosition = 0;
    for (long positions : {maxPositions / 10, maxPositions / 2, maxPositions}) {
        if (positions < 1) continue;
        const pricedbill::Bill bill = pricedbill::save(folder / ("bill-" + std::to_string(positions) + ".xlsx"),
                                                       positions, pricedbill::Numbers::Short);
        const std::string path = bill.path.string();
        const wizard::BidData data = pricedbill::bidData(bill);

        auto openAlone = [&] {
            host::Application app(locale);
            const double start = bench::cpuSeconds();
            host::Workbook& book = host::openWorkbook(app, path);
            const double used = bench::cpuSeconds() - start;
            return book.sheet("Positionsteil").lastRow() == bill.rows ? used : -1.0;
        };
        auto openReadAndCheck = [&] {
            return pricedbill::openAndCheckBid(bill, locale, data, wizard::BidFormat::D84, positions);
        };
        auto [open, both] = pricedbill::fastestOfEach(kRounds, openAlone, openReadAndCheck);
        if (!open.ok || !both.ok) {
            std::fprintf(stderr, "Messung für %ld Positionen fehlgeschlagen\n", positions);
            return 2;
        }
        const double ratio = both.partSeconds / open.cpuSeconds;
        const double perPosition = both.partSeconds / static_cast<double>(positions) * 1e6;
        if (firstPerPosition == 0) firstPerPosition = perPosition;
        std::printf("%10ld %10ld %9.1f %9.3f %16.3f %13.3f %7.2f %11.2f %11.2f %9.2f %6.0f/%-6.0f\n", positions,
                    bill.rows, static_cast<double>(fs::file_size(bill.path)) / (1 << 20), open.cpuSeconds,
                    both.cpuSeconds, both.partSeconds, ratio, open.cpuSeconds / static_cast<double>(positions) * 1e6,
                    perPosition, perPosition / firstPerPosition, static_cast<double>(open.peakKb) / 1024.0,
                    static_cast<double>(both.peakKb) / 1024.0);
        if (ratio > 1.0) status = 1;
        fs::remove(bill.path);
    }
    std::printf("goal: read+check (readPricedSheet + checkBid) at most 1.0 x open at every size (CPU time,\n"
                "      fastest of %d); us/pos r+c the same at every size (\"vs first\" near 1.00), so linear\n",
                kRounds);
    std::printf("RESULT %s\n", status == 0 ? "ok" : "MISSED");
    if (args.ownFolder) fs::remove_all(folder);
    return status;
}
