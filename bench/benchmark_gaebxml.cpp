// Converting large GAEB DA XML bills, from the source to the saved workbook, against the
// least any converter has to do with the same result.
//
// Generates bills of 1,000 to 100,000 items in three area levels (mask 2 2 2 4), each item
// with a short text, a long text of three paragraphs and a text complement, every
// third-level area with a note. For each size it measures, in one child process per size:
//   conversion:  the source check, which reads the file for the reader, the reader with
//                every option on, the finishing, saving as .xlsx;
//   lower bound: pugixml loading the file, plus libxlsxwriter alone writing every cell
//                of the resulting workbook (values, formulas with their results, the
//                cells' formats) from plain arrays prepared beforehand;
// and prints both in CPU seconds (other work on the machine does not inflate them), the
// time per item (it must stay level: linear time), their ratio and the child's peak
// memory. Goals: a ratio of at most 1.5, a peak of at most five times the file plus 100 MB.
//
// Then bills of four items whose long texts are 1, 4 and 16 MB each, one span of words:
// cutting such a text into rows must cost the same per megabyte whatever its length.
// Last, a bill of about 200 MB on a single line must convert within the same memory bound.
//
//     benchmark_gaebxml [MAX_ITEMS] [FOLDER]     # defaults: 100000, a private temp folder
//     benchmark_gaebxml 0                        # the long texts and the 200 MB line only
#include "bench_clock.hpp"
#include "child_measurement.hpp"
#include "timed_finishing.hpp"

#include "common/host/model/workbook.hpp"
#include "common/host/xlsx/xlsx_writer.hpp"
#include "common/ui.hpp"
#include "converter/finishing.hpp"
#include "converter/readers.hpp"
#include "converter/run_setup.hpp"
#include "converter/source_check.hpp"
#include "converter/workbook_layout.hpp"

#include <pugixml.hpp>
#include <xlsxwriter.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

void writeItem(std::string& out, long n, int rno)
{
    const std::string num = std::to_string(n);
    out += "<Item ID=\"i" + num + "\" RNoPart=\"" + std::to_string(rno) + "\">";
    out += "<Qty>" + std::to_string(n % 97 + 1) + ".500</Qty><QU>m2</QU>";
    if (n % 7 == 0) out += "<Provis>WithTotal</Provis>";
    out += "<Description><CompleteText><DetailTxt><Text>";
    out += "<p><span>Mauerwerk aus Kalksandsteinen DIN 106, Wanddicke 17,5 cm, Steinfestigkeitsklasse 12, "
           "Rohdichteklasse 2,0, Mauermörtel MG IIa, Ausführung nach Angabe der Bauleitung, Höhe bis 3,00 m, "
           "einschließlich aller Nebenarbeiten.</span></p>";
    out += "<p><span>Ausführung nach Angabe der Bauleitung.</span><span>Position " + num + ".</span></p>";
    out += "<p><span>Abrechnung nach Fläche.</span></p></Text>";
    out += "<TextComplement Kind=\"Bidder\"><ComplCaption><span>Fabrikat:</span></ComplCaption>"
           "<ComplBody><span>'...'</span></ComplBody></TextComplement>";
    out += "</DetailTxt><OutlineText><OutlTxt><TextOutlTxt><p><span>Position " + num +
           " Mauerwerk herstellen</span></p></TextOutlTxt></OutlTxt></OutlineText></CompleteText></Description></Item>";
}

std::string area(int rno, const std::string& title, const std::string& content)
{
    return "<BoQCtgy ID=\"c" + title + "\" RNoPart=\"" + std::to_string(rno) + "\"><LblTx><p><span>" + title +
           "</span></p></LblTx><BoQBody>" + content + "</BoQBody></BoQCtgy>";
}

/// A bill of `items` items: 10 areas per level, 20 items per third-level area.
std::string generateBill(long items)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(items) * 1200);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GAEB xmlns=\"http://www.gaeb.de/GAEB_DA_XML/DA83/3.3\">"
           "<PrjInfo><NamePrj>Benchmark</NamePrj></PrjInfo><Award><DP>83</DP><BoQ><BoQInfo><LblBoQ>LV</LblBoQ>";
    for (const char* b : {"<Type>BoQLevel</Type><Length>2</Length>", "<Type>BoQLevel</Type><Length>2</Length>",
                          "<Type>BoQLevel</Type><Length>2</Length>", "<Type>Item</Type><Length>4</Length>"})
        out += std::string("<BoQBkdn>") + b + "</BoQBkdn>";
    out += "</BoQInfo><BoQBody>";
    const long perArea = 20;
    long written = 0;
    for (int a1 = 1; written < items; ++a1) {
        std::string level1;
        for (int a2 = 1; a2 <= 10 && written < items; ++a2) {
            std::string level2 = "<Remark ID=\"r\"><Description><CompleteText><DetailTxt><Text><p><span>Hinweis zu " +
                                 std::to_string(a1) + "." + std::to_string(a2) +
                                 "</span></p></Text></DetailTxt></CompleteText></Description></Remark>";
            for (int a3 = 1; a3 <= 10 && written < items; ++a3) {
                std::string list = "<Itemlist>";
                for (int i = 1; i <= perArea && written < items; ++i) writeItem(list, ++written, i);
                list += "</Itemlist>";
                level2 +=
                    area(a3, "C" + std::to_string(a1) + "_" + std::to_string(a2) + "_" + std::to_string(a3), list);
            }
            level1 += area(a2, "B" + std::to_string(a1) + "_" + std::to_string(a2), level2);
        }
        out += area(a1, "A" + std::to_string(a1), level1);
    }
    out += "</BoQBody></BoQ></Award></GAEB>\n";
    return out;
}

/// A bill of four items, each with one long-text span of `megabytes` MB of words.
std::string generateLongTextBill(int megabytes)
{
    const std::size_t textBytes = static_cast<std::size_t>(megabytes) << 20;
    std::string text;
    text.reserve(textBytes + 16);
    for (long word = 0; text.size() < textBytes; ++word) text += (word % 23 == 0) ? "Kalksandsteinmauerwerk " : "Wand ";
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GAEB><Award><DP>83</DP><BoQ><BoQInfo>"
                      "<BoQBkdn><Type>Item</Type><Length>4</Length></BoQBkdn></BoQInfo><BoQBody><Itemlist>";
    for (int i = 1; i <= 4; ++i)
        out += "<Item ID=\"t" + std::to_string(i) + "\" RNoPart=\"" + std::to_string(i) +
               "\"><Qty>1</Qty><QU>St</QU><Description><CompleteText><DetailTxt><Text><p><span>" + text +
               "</span></p></Text></DetailTxt></CompleteText></Description></Item>";
    out += "</Itemlist></BoQBody></BoQ></Award></GAEB>\n";
    return out;
}

using Measurement = bench::ReaderMeasurement;

Measurement measure(const std::string& source, const std::string& folder, bool withLowerBound)
{
    Measurement m;
    common::RecordingUi ui;

    // The conversion as the frame runs it for a GAEB DA XML file.
    const double start = bench::cpuSeconds();
    converter::RunSetup setup(common::LocaleSettings::german(), ui, converter::SourceKind::GaebXml,
                              converter::ConversionOptions::allSetTo(true));
    double step = bench::cpuSeconds();
    converter::SourceCheckResult checked = converter::SourceCheck(ui).run(source);
    converter::ReaderSource reader = checked.takeReaderSource(source);
    m.checkSeconds = bench::cpuSeconds() - step;
    step = bench::cpuSeconds();
    m.readerEnd = static_cast<int>(converter::readGaebXml(setup.layout(), reader));
    m.readerSeconds = bench::cpuSeconds() - step;
    bench::finishAndSave(setup, ui, folder + "/converted.xlsx", start, m);
    m.peakKb = bench::peakRssKb();
    if (!withLowerBound) return m;

    // The lower bound: pugixml loading the file, then libxlsxwriter alone.
    step = bench::cpuSeconds();
    {
        pugi::xml_document doc;
        if (!doc.load_file(source.c_str())) std::exit(2);
    }
    m.readSeconds = bench::cpuSeconds() - step;
    bench::timeLowerBoundWrite(setup.book(), folder + "/lower-bound.xlsx", m);
    return m;
}

/// Writes the bill `generate` returns, measures it in fresh children (the fastest of
/// `rounds`) and removes it again; `bytes` receives its size.
template <class Generate>
bool measureBill(const std::string& source, Generate&& generate, const std::string& folder, Measurement& m,
                 std::size_t& bytes, int rounds, bool withLowerBound = true)
{
    std::error_code ec;
    if (!bench::writeInChild(source, generate) || (bytes = fs::file_size(source, ec), ec)) {
        std::fprintf(stderr, "%s kann nicht geschrieben werden\n", source.c_str());
        return false;
    }
    bool measured = bench::fastestInChildren(
        rounds, m, [&] { return measure(source, folder, withLowerBound); }, bench::keepFastest);
    fs::remove(source, ec);
    if (!measured) std::fprintf(stderr, "Messung von %s fehlgeschlagen\n", source.c_str());
    return measured;
}

/// The peak memory goal for a file of `bytes`: five times the file plus 100 MB, in KiB.
double peakBoundKb(std::size_t bytes) { return (5.0 * static_cast<double>(bytes) + 100e6) / 1024.0; }

}  // namespace

int main(int argc, char** argv)
{
    const long maxItems = argc > 1 ? std::atol(argv[1]) : 100000;
    std::string folder;
    bool ownFolder = false;
    if (argc > 2) {
        folder = argv[2];
        fs::create_directories(folder);
    } else {
        std::string pattern = (fs::temp_directory_path() / "benchmark-gaebxml-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return 2;
        folder = pattern;
        ownFolder = true;
    }
    int status = 0;
    auto faulty = [&](const Measurement& m) {
        bool fault = m.readerEnd != 0 || m.messages > 0;
        if (fault) status = 1;
        return fault ? "  (messages shown!)" : "";
    };

    std::printf("%10s %10s %10s %12s %12s %10s %8s %10s %10s\n", "items", "file MB", "cells", "conversion",
                "lower bound", "us/item", "ratio", "peak MB", "bound MB");
    for (long n : {1000L, 10000L, 30000L, 100000L}) {
        if (n > maxItems) break;
        Measurement m;
        std::size_t bytes = 0;
        if (!measureBill(folder + "/bill-" + std::to_string(n) + ".x83", [&] { return generateBill(n); }, folder, m,
                         bytes, bench::kReaderRounds))
            return 2;
        const double lower = m.readSeconds + m.writeSeconds;
        std::printf("%10ld %10.1f %10ld %11.3fs %11.3fs %10.1f %8.2f %10.1f %10.1f%s\n", n,
                    static_cast<double>(bytes) / 1e6, m.cells, m.conversionSeconds, lower,
                    m.conversionSeconds / static_cast<double>(n) * 1e6, m.conversionSeconds / lower,
                    static_cast<double>(m.peakKb) / 1024.0, peakBoundKb(bytes) / 1024.0, faulty(m));
        std::printf("%10s %10s conversion = check %.3fs + reader %.3fs + finishing %.3fs + saving %.3fs; "
                    "lower bound = pugixml %.3fs + libxlsxwriter %.3fs\n",
                    "", "", m.checkSeconds, m.readerSeconds, m.finishingSeconds, m.savingSeconds, m.readSeconds,
                    m.writeSeconds);
    }
    std::printf("goal: ratio at most 1.5 at every size, us/item level, peak MB at most bound MB "
                "(CPU times: the fastest of %d runs)\n",
                bench::kReaderRounds);

    std::printf("\n%10s %10s %12s %10s\n", "text MB", "file MB", "conversion", "s per MB");
    for (int megabytes : {1, 4, 16}) {
        Measurement m;
        std::size_t bytes = 0;
        if (!measureBill(folder + "/long-" + std::to_string(megabytes) + ".x83",
                         [&] { return generateLongTextBill(megabytes); }, folder, m, bytes, bench::kReaderRounds))
            return 2;
        const double fileMb = static_cast<double>(bytes) / 1e6;
        std::printf("%10d %10.1f %11.3fs %10.3f%s\n", megabytes, fileMb, m.conversionSeconds,
                    m.conversionSeconds / fileMb, faulty(m));
    }
    std::printf("goal: s per MB the same for every text length\n");

    {
        // About 200 MB without a line feed: more rows than a sheet holds, so the reader
        // stops once at the sheet's last row and keeps what it read.
        auto oneLine = [] {
            std::string text = generateBill(250000);
            text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
            return text;
        };
        Measurement m;
        std::size_t bytes = 0;
        if (!measureBill(folder + "/one-line.x83", oneLine, folder, m, bytes, 1, false)) return 2;
        std::printf("\n%10s %10s %12s %10s %10s %10s\n", "one line", "file MB", "conversion", "peak MB", "bound MB",
                    "messages");
        std::printf("%10s %10.1f %11.3fs %10.1f %10.1f %10ld %s\n", "", static_cast<double>(bytes) / 1e6,
                    m.conversionSeconds, static_cast<double>(m.peakKb) / 1024.0, peakBoundKb(bytes) / 1024.0,
                    m.messages, m.readerEnd == 0 ? "read to its end" : "reader stopped");
        std::printf("goal: peak MB at most bound MB, one message for the full sheet\n");
    }

    if (ownFolder) fs::remove_all(folder);
    return status;
}
