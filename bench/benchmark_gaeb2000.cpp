// Converting large GAEB 2000 bills, from the source to the saved workbook, against the
// least any converter has to do with the same result.
//
// Generates bills in two shapes, each position with a short text and a three-paragraph
// rich long text:
//   flat:  top-level areas of 50 positions each;
//   deep:  one top-level area holding nested areas of 20 positions each, every nested
//          area with a note (the shape in which a top-level area holds the whole bill).
// For 10,000 to 100,000 positions it measures, in one child process per size:
//   conversion:  the reader with every option on but long texts kept, the finishing,
//                saving as .xlsx;
//   lower bound: reading the source's lines, plus libxlsxwriter alone writing every cell
//                of the resulting workbook (values, formulas with their results, the
//                cells' formats) from plain arrays prepared beforehand;
// and prints both in CPU seconds (other work on the machine does not inflate them), the
// time per position (it must stay level: linear time), their ratio (goal: at most 1.5)
// and the child's peak memory.
//
//     benchmark_gaeb2000 [MAX_POSITIONS] [FOLDER]   # defaults: 100000, a private temp folder
#include "bench_clock.hpp"
#include "child_measurement.hpp"
#include "common/host/model/workbook.hpp"
#include "common/host/xlsx/xlsx_writer.hpp"
#include "common/ui.hpp"
#include "converter/finishing.hpp"
#include "converter/readers.hpp"
#include "converter/run_setup.hpp"
#include "converter/source_check.hpp"
#include "converter/workbook_layout.hpp"
#include "timed_finishing.hpp"

#include <xlsxwriter.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string number(long value, int width)
{
    std::string s = std::to_string(value);
    return std::string(width > static_cast<int>(s.size()) ? width - s.size() : 0, '0') + s;
}

void writePosition(std::string& out, const std::string& oz, long n)
{
    out += "      #begin[Position]\r\n";
    out += "       [OZ]" + oz + "[end]\r\n";
    out += "       [Menge]" + std::to_string(n % 97 + 1) + ",500[end]\r\n";
    out += "       [ME]m2[end]\r\n";
    if (n % 7 == 0) out += "       [Bedarf]E[end]\r\n";
    out += "       #begin[Beschreibung]\r\n";
    out += "        [Kurztext]Position " + std::to_string(n) + " Mauerwerk herstellen[end]\r\n";
    out += "        [Langtext]{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}\r\n";
    out += "        \\f0 Mauerwerk aus Kalksandsteinen DIN 106, Wanddicke 17,5 cm, Steinfestigkeitsklasse 12, "
           "Rohdichteklasse 2,0, Mauerm\\'f6rtel MG IIa.\\par\r\n";
    out += "        Ausf\\u252?hrung nach Angabe der Bauleitung, H\\'f6he bis 3,00 m.\\par\r\n";
    out += "        Position " + std::to_string(n) + ".\\par}\r\n";
    out += "        [end]\r\n";
    out += "       #end[Beschreibung]\r\n";
    out += "      #end[Position]\r\n";
}

/// A bill of `positions` positions; `deep` puts them into nested areas of one top-level area.
std::string generateBill(long positions, bool deep)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(positions) * 700);
    out += "#begin[GAEB]\r\n#begin[PrjInfo]\r\n[Bez]Benchmark[end]\r\n#end[PrjInfo]\r\n#begin[Vergabe]\r\n";
    out += "[DP]83[end]\r\n#begin[AG]\r\n#begin[Adresse]\r\n[Name1]Bauherr[end]\r\n#end[Adresse]\r\n#end[AG]\r\n";
    out += "#begin[LV]\r\n#begin[LVInfo]\r\n[Bez]LV[end]\r\n";
    for (const char* level : {"[Typ]LVStufe[end]\r\n[Laenge]2[end]", "[Typ]LVStufe[end]\r\n[Laenge]3[end]",
                              "[Typ]Position[end]\r\n[Laenge]4[end]"})
        out += std::string("#begin[LVGlied]\r\n") + level + "\r\n#end[LVGlied]\r\n";
    out += "#end[LVInfo]\r\n";
    if (deep) {
        const long perArea = 20;
        out += "  #begin[LVBereich]\r\n  [OZ]01[end]\r\n  [Bez]Alles[end]\r\n";
        for (long a = 0; a * perArea < positions; ++a) {
            const std::string area = "01" + number(a + 1, 3);
            out += "    #begin[LVBereich]\r\n    [OZ]" + area + "[end]\r\n    [Bez]Bereich " + std::to_string(a + 1) +
                   "[end]\r\n";
            out += "    #begin[Hinweis]\r\n    #begin[Beschreibung]\r\n    [Langtext]{\\rtf1 Hinweis zum Bereich " +
                   std::to_string(a + 1) + "\\par}[end]\r\n    #end[Beschreibung]\r\n    #end[Hinweis]\r\n";
            for (long p = a * perArea; p < positions && p < (a + 1) * perArea; ++p)
                writePosition(out, area + number(p - a * perArea + 1, 4), p);
            out += "    #end[LVBereich]\r\n";
        }
        out += "  #end[LVBereich]\r\n";
    } else {
        const long perArea = 50;
        for (long a = 0; a * perArea < positions; ++a) {
            const std::string area = number(a % 100, 2) + number(a / 100, 3);
            out += "  #begin[LVBereich]\r\n  [OZ]" + number(a % 100, 2) + "[end]\r\n  [Bez]Bereich " +
                   std::to_string(a + 1) + "[end]\r\n";
            for (long p = a * perArea; p < positions && p < (a + 1) * perArea; ++p)
                writePosition(out, area + number(p - a * perArea + 1, 4), p);
            out += "  #end[LVBereich]\r\n";
        }
    }
    out += "#end[LV]\r\n#end[Vergabe]\r\n#end[GAEB]\r\n";
    return out;
}

using Measurement = bench::ReaderMeasurement;

Measurement measure(const std::string& source, const std::string& folder)
{
    Measurement m;
    common::RecordingUi ui;

    // The conversion as the frame runs it for a GAEB 2000 file.
    const double start = bench::cpuSeconds();
    converter::RunSetup setup(common::LocaleSettings::german(), ui, converter::SourceKind::Gaeb2000,
                              converter::ConversionOptions::allSetTo(true));
    converter::WorkbookLayout& layout = setup.layout();
    double step = bench::cpuSeconds();
    // The reader's time includes reading the file, which the source check does for it.
    converter::SourceCheckResult checked = converter::SourceCheck(ui).run(source);
    converter::ReaderSource reader = checked.takeReaderSource(source);
    m.readerEnd = static_cast<int>(converter::readGaeb2000(layout, reader));
    m.rows = layout.positionRow();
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
    const long maxPositions = argc > 1 ? std::atol(argv[1]) : 100000;
    std::string folder;
    bool ownFolder = false;
    if (argc > 2) {
        folder = argv[2];
    } else {
        std::string pattern = (fs::temp_directory_path() / "benchmark-gaeb2000-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return 2;
        folder = pattern;
        ownFolder = true;
    }

    std::printf("%-5s %10s %10s %12s %12s %12s %8s %10s\n", "shape", "positions", "cells", "conversion", "lower bound",
                "us/position", "ratio", "peak MB");
    int status = 0;
    for (bool deep : {false, true}) {
        for (long n = maxPositions / 10; n <= maxPositions; n *= 2) {
            const std::string source = folder + "/bill-" + std::to_string(n) + (deep ? "-deep" : "-flat") + ".p83";
            if (!bench::writeInChild(source, [&] { return generateBill(n, deep); })) {
                std::fprintf(stderr, "%s kann nicht geschrieben werden\n", source.c_str());
                return 2;
            }
            Measurement m;
            if (!bench::fastestInChildren(bench::kReaderRounds, m, [&] { return measure(source, folder); }, bench::keepFastest)) {
                std::fprintf(stderr, "Messung für %ld Positionen fehlgeschlagen\n", n);
                return 2;
            }
            const double lower = m.readSeconds + m.writeSeconds;
            std::printf("%-5s %10ld %10ld %11.3fs %11.3fs %12.1f %8.2f %10.1f%s\n", deep ? "deep" : "flat", n, m.cells,
                        m.conversionSeconds, lower, m.conversionSeconds / static_cast<double>(n) * 1e6,
                        m.conversionSeconds / lower, static_cast<double>(m.peakKb) / 1024.0,
                        m.messages > 0 ? "  (messages shown!)" : "");
            std::printf("%-5s %10s conversion = reader %.3fs + finishing %.3fs + saving %.3fs; "
                        "lower bound = reading %.3fs + libxlsxwriter %.3fs\n",
                        "", "", m.readerSeconds, m.finishingSeconds, m.savingSeconds, m.readSeconds, m.writeSeconds);
            if (m.readerEnd != 0 || m.messages > 0) status = 1;
            std::filesystem::remove(source);
            if (n * 2 > maxPositions && n != maxPositions) n = maxPositions / 2;  // end on the maximum
        }
    }
    std::printf("goal: ratio at most 1.5 at every size, us/position level from the smallest to the largest "
                "(CPU times: the fastest of %d runs)\n",
                bench::kReaderRounds);
    if (ownFolder) fs::remove_all(folder);
    return status;
}
