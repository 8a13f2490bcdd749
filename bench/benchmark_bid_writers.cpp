// Writing large bids: from opening the priced workbook to the finished bid file, for each
// format, against the least any bid run has to do first.
//
// For 10,000, 50,000 and 100,000 positions in the converter's layout (see priced_bill.hpp;
// numbers of 8 characters for the D84, of 11 for the P84) it saves the workbook as .xlsx,
// then measures in CPU time the fastest of three runs of each, every run in its own child
// process, the lower bound and the bid taking turns:
//   lower bound:  opening the workbook and exporting its sheet into the writers' table
//                 (wizard::PricedWorkbook, wizard::exportPositionsTable);
//   D84 and P84:  opening the workbook and wizard::writeBidFile, which exports the sheet,
//                 runs the writer with all texts and moves the file into place;
// and prints each, its ratio to the lower bound (goal: at most 1.5 at every size), the cost
// per position (goal: the same at every size, so linear) and the peak memory of each.
//
//     benchmark_bid_writers [MAX_POSITIONS] [FOLDER]   # defaults: 100000, a private temp folder
#include "priced_bill.hpp"

#include "wizard/bid_file.hpp"
#include "wizard/priced_workbook.hpp"
#include "wizard/sheet_export.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int kRounds = 3;

wizard::BidData bidData(int firstRow)
{
    wizard::BidData data;
    data.TenderName = "Benchmark Neubau";
    data.ClientName = "Stadt Musterhausen";
    data.BidderName = "Bau GmbH";
    data.FirstPositionRow = firstRow;
    data.TransferAllTexts = true;
    return data;
}

// Whether the bid holds every position: a D84 has its six header records, per position a
// record 23 and one record 26 for each of its two text rows, and record 99, each 82 bytes;
// a P84 has one "[OZ]" per position and one for its area.
bool wholeBid(const fs::path& bid, wizard::BidFormat format, long positions)
{
    std::ifstream in(bid, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (format == wizard::BidFormat::D84) return text.size() == static_cast<std::size_t>(6 + 3 * positions + 1) * 82;
    long numbers = 0;
    for (std::size_t at = text.find("[OZ]"); at != std::string::npos; at = text.find("[OZ]", at + 4)) ++numbers;
    return numbers == positions + 1;
}

}  // namespace

int main(int argc, char** argv)
{
    const long maxPositions = argc > 1 ? std::atol(argv[1]) : 100000;
    const bool ownFolder = argc <= 2;
    const fs::path folder = ownFolder ? pricedbill::privateFolder("benchmark-bid-writers") : fs::path(argv[2]);
    const common::LocaleSettings locale = common::LocaleSettings::german();
    wizard::WriterSettings settings;
    settings.locale = locale;
    settings.now.tm_year = 2026 - 1900;
    settings.now.tm_mon = 2;
    settings.now.tm_mday = 14;

    std::printf("%6s %10s %13s %10s %7s %12s %9s %15s\n", "format", "positions", "lower bound s", "bid s", "ratio",
                "us/pos bid", "vs first", "peak MiB l/bid");
    int status = 0;
    for (wizard::BidFormat format : {wizard::BidFormat::D84, wizard::BidFormat::P84}) {
        const pricedbill::Numbers shape =
            format == wizard::BidFormat::D84 ? pricedbill::Numbers::Short : pricedbill::Numbers::Long;
        double firstPerPosition = 0;
        for (long positions : {maxPositions / 10, maxPositions / 2, maxPositions}) {
            if (positions < 1) continue;
            const std::string stem = "bill-" + std::to_string(positions) + "-" + wizard::fileEnding(format);
            const pricedbill::Bill bill = pricedbill::save(folder / (stem + ".xlsx"), positions, shape);
            const std::string path = bill.path.string();
            const fs::path bid = folder / (stem + "." + wizard::fileEnding(format));

            auto openAndExport = [&] {
                const double start = bench::cpuSeconds();
                wizard::PricedWorkbook book(path, locale);
                wizard::PositionsTable table = wizard::exportPositionsTable(book.PositionsSheet(), locale);
                const double used = bench::cpuSeconds() - start;
                return table.table.rowCount() == bill.rows ? used : -1.0;
            };
            auto openAndWrite = [&] {
                pricedbill::QuietUi ui;
                const double start = bench::cpuSeconds();
                wizard::PricedWorkbook book(path, locale);
                wizard::BidOutcome outcome =
                    wizard::writeBidFile(book, bidData(bill.firstPositionRow), format, bid.string(), settings, ui);
                const double used = bench::cpuSeconds() - start;
                if (outcome.end != wizard::BidEnd::Complete) {
                    std::fprintf(stderr, "%s\n", ui.first.c_str());
                    return -1.0;
                }
                return wholeBid(bid, format, positions) ? used : -1.0;
            };
            auto [lower, written] = pricedbill::fastestOfEach(kRounds, openAndExport, openAndWrite);
            if (!lower.ok || !written.ok) {
                std::fprintf(stderr, "Messung %s für %ld Positionen fehlgeschlagen\n", wizard::fileEnding(format),
                             positions);
                return 2;
            }
            const double ratio = written.cpuSeconds / lower.cpuSeconds;
            const double perPosition = written.cpuSeconds / static_cast<double>(positions) * 1e6;
            if (firstPerPosition == 0) firstPerPosition = perPosition;
            std::printf("%6s %10ld %13.3f %10.3f %7.2f %12.2f %9.2f %7.0f/%-7.0f\n", wizard::fileEnding(format),
                        positions, lower.cpuSeconds, written.cpuSeconds, ratio, perPosition,
                        perPosition / firstPerPosition, static_cast<double>(lower.peakKb) / 1024.0,
                        static_cast<double>(written.peakKb) / 1024.0);
            if (ratio > 1.5) status = 1;
            fs::remove(bill.path);
            fs::remove(bid);
        }
    }
    std::printf(
        "goal: each bid at most 1.5 x the lower bound (open + export) at every size (CPU time, fastest of %d);\n"
        "      us/pos the same at every size (\"vs first\" near 1.00), so linear\n",
        kRounds);
    std::printf("RESULT %s\n", status == 0 ? "ok" : "MISSED");
    if (ownFolder) fs::remove_all(folder);
    return status;
}
