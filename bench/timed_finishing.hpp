// What the reader benchmarks time alike after the reader: the finishing and the saving as
// .xlsx, and libxlsxwriter alone writing the same cells as the lower bound's write.
//
//     converter::RunSetup setup(locale, ui, kind, converter::ConversionOptions::allSetTo(true));
//     ... the reader, timed by the benchmark ...
//     bench::FinishedAndSaved done = bench::finishAndSave(setup, folder + "/converted.xlsx");
//     bench::LowerBoundWrite lower = bench::timeLowerBoundWrite(setup.book(), folder + "/lower-bound.xlsx");
#pragma once

#include "bench_clock.hpp"
#include "lower_bound_copy.hpp"

#include "common/host/xlsx_writer.hpp"
#include "converter/finishing.hpp"
#include "converter/run_setup.hpp"

#include <string>
#include <vector>

namespace bench {

struct FinishedAndSaved {
    double finishingSeconds = 0, savingSeconds = 0;
};

/// The finishing, then saving the workbook, each in CPU seconds.
inline FinishedAndSaved finishAndSave(converter::RunSetup& setup, const std::string& path)
{
    FinishedAndSaved done;
    double step = cpuSeconds();
    converter::Finishing finishing(setup.layout());
    finishing.run();
    done.finishingSeconds = cpuSeconds() - step;
    step = cpuSeconds();
    host::writeXlsx(setup.book(), path);
    done.savingSeconds = cpuSeconds() - step;
    return done;
}

struct LowerBoundWrite {
    long cells = 0;
    double seconds = 0;
};

/// libxlsxwriter alone writing every cell of `book` with its format, from plain arrays
/// prepared outside the clock.
inline LowerBoundWrite timeLowerBoundWrite(const host::Workbook& book, const std::string& path)
{
    LowerBoundWrite lower;
    std::vector<PlainSheet> sheets = plainCopy(book);
    for (const PlainSheet& s : sheets) lower.cells += static_cast<long>(s.cells.size());
    const double start = cpuSeconds();
    writeWithLibxlsxwriter(book, sheets, path);
    lower.seconds = cpuSeconds() - start;
    return lower;
}

}  // namespace bench
