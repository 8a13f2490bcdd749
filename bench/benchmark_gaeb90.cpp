// Converting large GAEB 90 bills, from the source to the saved workbook, against the
// least any converter has to do with the same result.
//
// For 1,000, 10,000 and 100,000 positions (groups of two levels, short and long texts,
// notes, sub-descriptions, prices) it measures in fresh child processes, the fastest of a
// few runs counting:
//   conversion:  source check, the reader with every option on but long
//                texts kept, the finishing, saving as .xlsx;
//   lower bound: reading the source's lines, plus libxlsxwriter alone writing every
//                cell of the resulting workbook (values, formulas with their results,
//                the cells' formats) from plain arrays prepared beforehand;
// and prints both in CPU seconds, their ratio (goal: at most 1.5, the same at every size, so
// linear) and the child's peak memory.
//
//     benchmark_gaeb90 [MAX_POSITIONS] [FOLDER]   # defaults: 100000, a private temp folder
#include "bench_clock.hpp"
#include "child_measurement.hpp"
#include "gaeb90_bill.hpp"
#include "timed_finishing.hpp"

#include "common/host/model/workbook.hpp"
#include "common/host/xlsx/xlsx_writer.hpp"
#include "common/ui.hpp"
#include "converter/finishing.hpp"
#include "converter/readers.hpp"
#include "converter/run_setup.hpp"
#include "converter/source_check.hpp"
#include "converter/workbook_layout.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Measurement = bench::ReaderMeasurement;

Measurement measure(const std::string& source, const std::string& folder)
{
    Measurement m;
    common::RecordingUi ui;

    // The conversion as the frame runs it.
    const double start = bench::cpuSeconds();
    converter::SourceCheck check(ui);
    converter::SourceCheckResult checked = check.run(source);
    m.checkSeconds = bench::cpuSeconds() - start;
    if (!checked.readable()) {
        std::fprintf(stderr, "Die Quelle wurde abgewiesen.\n");
        std::exit(2);
    }
    converter::RunSetup setup(common::LocaleSettings::german(), ui, converter::SourceKind::Gaeb90,
                              converter::ConversionOptions::allSetTo(true));
    converter::ReaderSource reader = checked.takeReaderSource(source);
    const double step = bench::cpuSeconds();
    m.readerEnd = static_cast<int>(converter::readGaeb90(setup.layout(), reader));
    m.readerSeconds = bench::cpuSeconds() - step;
    bench::finishAndSave(setup, ui, folder + "/converted.xlsx", start, m);

    // The lower bound: reading the source's lines, then libxlsxwriter alone.
    m.readSeconds = bench::timeReadingLines(source);
    bench::timeLowerBoundWrite(setup.book(), folder + "/lower-bound.xlsx", m);
    m.peakKb = bench::peakRssKb();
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
        if (!bench::writeInChild(source, [&] { return gaeb90bench::tenderBill(positions); })) {
            std::fprintf(stderr, "%s kann nicht geschrieben werden\n", source.c_str());
            return 2;
        }
        Measurement m;
        if (!bench::fastestInChildren(bench::kReaderRounds, m, [&] { return measure(source, folder); },
                                      bench::keepFastest)) {
            std::fprintf(stderr, "Messung für %ld Positionen fehlgeschlagen\n", positions);
            return 2;
        }
        const double lower = m.readSeconds + m.writeSeconds;
        const double ratio = m.conversionSeconds / lower;
        std::printf("%10ld %10ld %11.3fs %11.3fs %12.1f %8.2f %12.1f %10s\n", positions, m.cells, m.conversionSeconds,
                    lower, m.conversionSeconds / static_cast<double>(positions) * 1e6, ratio,
                    static_cast<double>(m.peakKb) / 1024.0,
                    m.readerEnd != 0 ? "stopped" : m.messages > 0 ? "messages!" : "Finish");
        std::printf("%10s conversion = check %.3fs + reader %.3fs + finishing %.3fs + saving %.3fs; "
                    "lower bound = reading %.3fs + libxlsxwriter %.3fs\n",
                    "", m.checkSeconds, m.readerSeconds, m.finishingSeconds, m.savingSeconds, m.readSeconds,
                    m.writeSeconds);
        if (m.readerEnd != 0 || m.messages > 0) status = 1;
        fs::remove(source);
    }
    std::printf("goal: ratio at most 1.5 at every size (CPU times: the fastest of %d runs)\n", bench::kReaderRounds);
    if (ownFolder) fs::remove_all(*ownFolder);
    return status;
}
