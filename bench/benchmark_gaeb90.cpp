// Converting large GAEB 90 bills, from the source to the saved workbook, against the
// least any converter has to do with the same result.
//
// For 1,000, 10,000 and 100,000 positions (groups of two levels, short and long texts,
// notes, sub-descriptions, prices) it measures in one child process per size:
//   conversion:  source check with its copy, the reader with every option on but long
//                texts kept, the finishing, saving as .xlsx;
//   lower bound: reading the source's lines, plus libxlsxwriter alone writing every
//                cell of the resulting workbook (values, formulas with their results,
//                the cells' formats) from plain arrays prepared beforehand;
// and prints both times, their ratio (goal: at most 1.5, the same at every size, so
// linear) and the child's peak memory.
//
//     benchmark_gaeb90 [MAX_POSITIONS] [FOLDER]   # defaults: 100000, a private temp folder
#include "child_measurement.hpp"
#include "gaeb90_bill.hpp"
#include "lower_bound_copy.hpp"

#include "common/host/workbook.hpp"
#include "common/host/xlsx_writer.hpp"
#include "common/temp_files.hpp"
#include "common/ui.hpp"
#include "converter/finishing.hpp"
#include "converter/readers.hpp"
#include "converter/run_setup.hpp"
#include "converter/source_check.hpp"
#include "converter/workbook_layout.hpp"

#include <xlsxwriter.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct Measurement {
    double conversionSeconds = 0;
    double checkSeconds = 0, readerSeconds = 0, finishingSeconds = 0, savingSeconds = 0;
    double readSeconds = 0;
    double writeSeconds = 0;
    long cells = 0;
    long peakKb = 0;
    int readerEnd = -1;
};

Measurement measure(const std::string& source, const std::string& folder)
{
    Measurement m;
    common::RecordingUi ui;

    // The conversion as the frame runs it.
    const Clock::time_point start = Clock::now();
    converter::SourceCheck check(ui);
    converter::SourceCheckResult checked = check.run(source, folder);
    m.checkSeconds = secondsSince(start);
    if (!checked.readable()) {
        std::fprintf(stderr, "Die Quelle wurde abgewiesen.\n");
        std::exit(2);
    }
    converter::RunSetup setup(common::LocaleSettings::german(), ui, converter::SourceKind::Gaeb90,
                              converter::ConversionOptions::allSetTo(true));
    host::Workbook& book = setup.book();
    converter::WorkbookLayout& layout = setup.layout();
    converter::ReaderSource reader = checked.takeReaderSource(source);
    Clock::time_point step = Clock::now();
    m.readerEnd = static_cast<int>(converter::readGaeb90(layout, reader));
    checked.copy.reset();
    m.readerSeconds = secondsSince(step);
    step = Clock::now();
    converter::Finishing finishing(layout);
    finishing.run();
    m.finishingSeconds = secondsSince(step);
    step = Clock::now();
    host::writeXlsx(book, folder + "/converted.xlsx");
    m.savingSeconds = secondsSince(step);
    m.conversionSeconds = secondsSince(start);

    // The lower bound, from plain arrays prepared outside the clock.
    std::vector<bench::PlainSheet> sheets = bench::plainCopy(book);
    for (const auto& s : sheets) m.cells += static_cast<long>(s.cells.size());
    Clock::time_point readStart = Clock::now();
    {
        std::FILE* f = std::fopen(source.c_str(), "rb");
        char line[512];
        long lines = 0;
        while (std::fgets(line, sizeof line, f)) ++lines;
        std::fclose(f);
        if (lines == 0) std::exit(2);
    }
    m.readSeconds = secondsSince(readStart);
    Clock::time_point writeStart = Clock::now();
    bench::writeWithLibxlsxwriter(book, sheets, folder + "/lower-bound.xlsx");
    m.writeSeconds = secondsSince(writeStart);

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    m.peakKb = usage.ru_maxrss;
    return m;
}

}  // namespace

int main(int argc, char** argv)
{
    const long maxPositions = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 100000;
    std::string folder;
    std::unique_ptr<fs::path> ownFolder;
    if (argc > 2) {
        folder = argv[2];
    } else {
        std::string pattern = (fs::temp_directory_path() / "benchmark-gaeb90-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return 2;
        folder = pattern;
        ownFolder = std::make_unique<fs::path>(pattern);
    }

    std::printf("%10s %10s %12s %12s %12s %8s %12s %10s\n", "positions", "cells", "conversion", "lower bound",
                "us/position", "ratio", "peak MB", "reader");
    int status = 0;
    for (long positions = 1000; positions <= maxPositions; positions *= 10) {
        const std::string source = folder + "/bill-" + std::to_string(positions) + ".d83";
        {
            const std::string bill = gaeb90bench::tenderBill(positions);
            std::FILE* f = std::fopen(source.c_str(), "wb");
            if (!f) return 2;
            std::fwrite(bill.data(), 1, bill.size(), f);
            std::fclose(f);
        }
        Measurement m;
        if (!bench::measureInChild(m, [&] { return measure(source, folder); })) {
            std::fprintf(stderr, "Messung für %ld Positionen fehlgeschlagen\n", positions);
            return 2;
        }
        const double lower = m.readSeconds + m.writeSeconds;
        const double ratio = m.conversionSeconds / lower;
        std::printf("%10ld %10ld %11.3fs %11.3fs %12.1f %8.2f %12.1f %10s\n", positions, m.cells, m.conversionSeconds,
                    lower, m.conversionSeconds / static_cast<double>(positions) * 1e6, ratio,
                    static_cast<double>(m.peakKb) / 1024.0, m.readerEnd == 0 ? "Finish" : "stopped");
        std::printf("%10s conversion = check %.3fs + reader %.3fs + finishing %.3fs + saving %.3fs; "
                    "lower bound = reading %.3fs + libxlsxwriter %.3fs\n",
                    "", m.checkSeconds, m.readerSeconds, m.finishingSeconds, m.savingSeconds, m.readSeconds,
                    m.writeSeconds);
        if (m.readerEnd != 0) status = 1;
        fs::remove(source);
    }
    std::printf("goal: ratio at most 1.5 at every size\n");
    if (ownFolder) fs::remove_all(*ownFolder);
    return status;
}
