// Reading large GAEB 2000 bills: the time per position must stay the same from 10,000
// to 100,000 positions (linear time).
//
// Generates bills in two shapes and converts each with all options on but long texts
// kept (notes, subtotals, calculation columns):
//   flat:  top-level areas of 50 positions each;
//   deep:  one top-level area holding nested areas of 20 positions each, every nested
//          area with a note (the shape that makes naive line lists quadratic).
// Each position carries a short text and a three-paragraph rich long text.
//
//     benchmark_gaeb2000 [MAX_POSITIONS] [FOLDER]   # defaults: 100000, a private temp folder
#include "bench_clock.hpp"
#include "common/host/workbook.hpp"
#include "common/ui.hpp"
#include "converter/readers.hpp"
#include "converter/workbook_layout.hpp"

#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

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

double convert(const fs::path& path, long& rows, std::size_t& messages)
{
    host::Application app(common::LocaleSettings::german());
    app.addWorkbook();
    common::RecordingUi ui;
    converter::ConversionContext ctx(app, ui);
    ctx.options.exportNotes = true;
    ctx.options.createSubtotals = true;
    ctx.options.useCalcColumns = true;
    ctx.options.roundPrices = true;
    ctx.options.onlyShortText = false;
    ctx.sourcePath = path.string();
    converter::WorkbookLayout layout(ctx, converter::LayoutVariant::forKind(converter::SourceKind::Gaeb2000));
    const double start = bench::cpuSeconds();
    converter::readGaeb2000(layout, path.string());
    const double used = bench::cpuSeconds() - start;
    rows = layout.positionRow;
    messages = ui.messages.size();
    return used;
}

}  // namespace

int main(int argc, char** argv)
{
    const long maxPositions = argc > 1 ? std::atol(argv[1]) : 100000;
    fs::path folder = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / ("bench_gaeb2000_" + std::to_string(getpid()));
    fs::create_directories(folder);

    std::printf("%-5s %10s %10s %10s %12s %8s\n", "shape", "positions", "rows", "cpu s", "us/position", "ratio");
    for (bool deep : {false, true}) {
        double firstPerPosition = 0;
        for (long n = maxPositions / 10; n <= maxPositions; n *= 2) {
            const fs::path path = folder / ("bill_" + std::to_string(n) + (deep ? "_deep" : "_flat") + ".p83");
            {
                std::ofstream file(path, std::ios::binary);
                file << generateBill(n, deep);
            }
            long rows = 0;
            std::size_t messages = 0;
            const double used = convert(path, rows, messages);
            const double perPosition = used / static_cast<double>(n) * 1e6;
            if (firstPerPosition == 0) firstPerPosition = perPosition;
            std::printf("%-5s %10ld %10ld %10.2f %12.2f %8.2f%s\n", deep ? "deep" : "flat", n, rows, used, perPosition,
                        perPosition / firstPerPosition, messages ? "  (messages shown!)" : "");
            fs::remove(path);
            if (n * 2 > maxPositions && n != maxPositions) n = maxPositions / 2;  // end on the maximum
        }
    }
    fs::remove_all(folder);
    return 0;
}
