// Writing large bids: from opening the priced workbook to the finished bid file, for each
// format, against the least any bid run has to do first.
//
// For 10,000, 50,000 and 100,000 positions in the converter's layout (see priced_bill.hpp;
// numbers of 8 characters for the D84, of 11 for the P84) it saves the workbook as .xlsx,
// then measures in CPU time the fastest of three runs of each, every run in its own child
// process, the lower bound and the bid taking turns:
//   lower bound:  opening the workbook, reading its sheet as positions and checking the
//                 bid (wizard::PricedWorkbook, wizard::readPricedSheet, wizard::checkBid);
//   D84 and P84:  opening the workbook and wizard::writeBidFile, which reads the sheet,
//                 checks the bid, lets the review accept its notes, runs the writer with
//                 all texts and moves the file into place;
// and prints each, its ratio to the lower bound (goal: at most 1.5 at every size), the cost
// per position (goal: the same at every size, so linear) and the peak memory of each.
//
//     benchmark_bid_writers [MAX_POSITIONS] [FOLDER]   # defaults: 100000, a private temp folder
#include "priced_bill.hpp"

#include "wizard/bid_data.hpp"

#include <cstdio>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// Whether the bid holds every position: a D84 has its six header records, per position a
// record 23 and one record 26 for each of its two text rows, and record 99, each 82 bytes;
// a P84 has one "[OZ]" per position and one for its area.
bool wholeBid(const fs::path& bid, wizard::BidFormat format, long positions)
{
    if (format == wizard::BidFormat::D84)
        return fs::file_size(bid) == static_cast<std::uintmax_t>(6 + 3 * positions + 1) * 82;
    return pricedbill::countOf(bid, "[OZ]") == positions + 1;
}

}  // namespace

int main(int argc, char** argv)
{
    const pricedbill::Arguments args = pricedbill::arguments(argc, argv, "benchmark-bid-writers");
    const wizard::WriterSettings settings = pricedbill::writerSettings();
    const common::LocaleSettings& locale = settings.locale;

    std::printf("%6s %10s %13s %10s %7s %12s %9s %15s\n", "format", "positions", "lower bound s", "bid s", "ratio",
                "us/pos bid", "vs first", "peak MiB l/bid");
    int status = 0;
    for (wizard::BidFormat format : {wizard::BidFormat::D84, wizard::BidFormat::P84}) {
        const pricedbill::Numbers shape =
            format == wizard::BidFormat::D84 ? pricedbill::Numbers::Short : pricedbill::Numbers::Long;
        double firstPerPosition = 0;
        for (long positions : {args.maxPositions / 10, args.maxPositions / 2, args.maxPositions}) {
            if (positions < 1) continue;
            const std::string stem = "bill-" + std::to_string(positions) + "-" + wizard::fileEnding(format);
            const pricedbill::Bill bill = pricedbill::save(args.folder / (stem + ".xlsx"), positions, shape);
            const fs::path bid = args.folder / (stem + "." + wizard::fileEnding(format));
            wizard::BidData data = pricedbill::bidData(bill);
            data.transferAllTexts = true;

            auto openReadAndCheck = [&] {
                return pricedbill::openAndCheckBid(bill, locale, data, format, positions).cpuSeconds;
            };
            auto openAndWrite = [&] {
                const double used = pricedbill::openAndWriteBid(bill, locale, data, format, bid, settings);
                return used >= 0 && wholeBid(bid, format, positions) ? used : -1.0;
            };
            auto [lower, written] = pricedbill::fastestOfEach(pricedbill::kRounds, openReadAndCheck, openAndWrite);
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
        "goal: each bid at most 1.5 x the lower bound (open + read + check) at every size (CPU time, fastest of %d);\n"
        "      us/pos the same at every size (\"vs first\" near 1.00), so linear\n",
        pricedbill::kRounds);
    std::printf("RESULT %s\n", status == 0 ? "ok" : "MISSED");
    if (args.ownFolder) fs::remove_all(args.folder);
    return status;
}
