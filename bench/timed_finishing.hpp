// What the reader benchmarks time alike after the reader: the finishing and the saving as
// .xlsx, and libxlsxwriter alone writing the same cells as the lower bound's write.
//
//     converter::RunSetup setup(locale, ui, kind, converter::ConversionOptions::allSetTo(true));
//     ... the reader, timed by the benchmark ...
//     bench::finishAndSave(setup, ui, folder + "/converted.xlsx", start, m);
//     m.readSeconds = bench::timeReadingLines(source);
//     bench::timeLowerBoundWrite(setup.book(), folder + "/lower-bound.xlsx", m);
#pragma once

#include "bench_clock.hpp"
#include "lower_bound_copy.hpp"

#include "common/host/xlsx/xlsx_writer.hpp"
#include "common/ui.hpp"
#include "converter/finishing.hpp"
#include "converter/run_setup.hpp"

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench {

/// Each bill is measured this often, each time in a fresh child; the fastest counts. On
/// this shared machine a slow spell can outlast three runs of a bill.
inline constexpr int kReaderRounds = 5;

/// What a reader benchmark's child hands back: the conversion with its parts, the lower
/// bound with its parts, and what tells a fault.
struct ReaderMeasurement {
    double conversionSeconds = 0, checkSeconds = 0, readerSeconds = 0, finishingSeconds = 0, savingSeconds = 0;
    double readSeconds = 0, writeSeconds = 0;  ///< the lower bound: reading the source, libxlsxwriter
    long rows = 0, cells = 0, messages = 0, peakKb = 0;
    int readerEnd = 0;
};

/// Of two runs of the same bill, the faster conversion with its parts, the faster lower
/// bound with its parts, and the larger peak, message count and reader end.
inline void keepFastest(ReaderMeasurement& best, const ReaderMeasurement& next)
{
    if (next.conversionSeconds < best.conversionSeconds) {
        best.conversionSeconds = next.conversionSeconds;
        best.checkSeconds = next.checkSeconds;
        best.readerSeconds = next.readerSeconds;
        best.finishingSeconds = next.finishingSeconds;
        best.savingSeconds = next.savingSeconds;
    }
    if (next.readSeconds + next.writeSeconds < best.readSeconds + best.writeSeconds) {
        best.readSeconds = next.readSeconds;
        best.writeSeconds = next.writeSeconds;
    }
    best.peakKb = std::max(best.peakKb, next.peakKb);
    best.messages = std::max(best.messages, next.messages);
    best.readerEnd = std::max(best.readerEnd, next.readerEnd);
}

/// After the reader: the finishing and the saving, each in CPU seconds, the conversion's
/// total since `start`, and its messages: the frame, not the finishing, tells the user the
/// run is done, so any message is a fault.
inline void finishAndSave(converter::RunSetup& setup, const common::RecordingUi& ui, const std::string& path,
                          double start, ReaderMeasurement& m)
{
    double step = cpuSeconds();
    converter::Finishing finishing(setup.layout());
    finishing.run();
    m.finishingSeconds = cpuSeconds() - step;
    step = cpuSeconds();
    host::writeXlsx(setup.book(), path);
    m.savingSeconds = cpuSeconds() - step;
    m.conversionSeconds = cpuSeconds() - start;
    m.messages = static_cast<long>(ui.messages.size());
}

/// The lower bound's first part for a keyword or fixed-width file: reading its lines,
/// in CPU seconds. Exits the child when the file cannot be read or holds no line.
inline double timeReadingLines(const std::string& source)
{
    const double start = cpuSeconds();
    std::FILE* f = std::fopen(source.c_str(), "rb");
    if (!f) std::exit(2);
    char line[4096];
    long lines = 0;
    while (std::fgets(line, sizeof line, f)) ++lines;
    std::fclose(f);
    if (lines == 0) std::exit(2);
    return cpuSeconds() - start;
}

/// libxlsxwriter alone writing every cell of `book` with its format, from plain arrays
/// prepared outside the clock: its CPU seconds and the cells it wrote go into `m`.
inline void timeLowerBoundWrite(const host::Workbook& book, const std::string& path, ReaderMeasurement& m)
{
    std::vector<PlainSheet> sheets = plainCopy(book);
    m.cells = 0;
    for (const PlainSheet& s : sheets) m.cells += static_cast<long>(s.cells.size());
    // The memory the conversion freed goes back to the system first: a program of its own
    // would get its pages fresh, as the conversion did, not already in place.
    malloc_trim(0);
    const double start = cpuSeconds();
    writeWithLibxlsxwriter(book, sheets, path);
    m.writeSeconds = cpuSeconds() - start;
}

}  // namespace bench
