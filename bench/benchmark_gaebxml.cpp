// Converting large GAEB DA XML bills: the reader and the host's save against pugixml
// loading the file and libxlsxwriter writing the same cells alone.
//
// Generates bills of 1,000 to 100,000 items in three area levels (mask 2 2 2 4), each item
// with a short text, a long text of three paragraphs and a text complement, every
// third-level area with a note. For each size it measures in the same run
//   (a) readGaebXml with every option on, then the host saving the workbook as .xlsx;
//   (b) pugixml loading the same file, then libxlsxwriter writing the cells that (a)
//       produced, from plain arrays, without formats;
// and prints the CPU seconds of both, the ratio a/b, the time per item (it must stay
// flat: linear time) and the peak memory of the process after (a) and after (b); the
// sizes run in increasing order, so the first peak is that of the largest conversion.
// Goals: a ratio of at most 1.5, a peak of at most five times the file plus 100 MB.
//
// Then bills of four items whose long texts are 1, 4 and 16 MB each, one span of words:
// cutting such a text into rows must cost the same per megabyte whatever its length.
//
//     benchmark_gaebxml [MAX_ITEMS] [FOLDER]     # defaults: 100000, a private temp folder
#include "bench_clock.hpp"
#include "common/host/workbook.hpp"
#include "common/host/workbook_files.hpp"
#include "common/ui.hpp"
#include "converter/readers.hpp"
#include "converter/run_setup.hpp"
#include "converter/source_check.hpp"
#include "converter/workbook_layout.hpp"

#include <pugixml.hpp>
#include <xlsxwriter.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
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

struct CellCopy {
    int row, column;
    host::CellKind kind;
    std::string text;
    double number;
};

/// (a) The reader and the host's save. Also hands back the cells of the positions sheet.
double convertAndSave(const fs::path& source, const fs::path& target, std::vector<CellCopy>& cells,
                      std::size_t& messages)
{
    const double start = bench::cpuSeconds();
    common::RecordingUi ui;
    converter::ConversionOptions options;
    options.exportNotes = true;
    options.createSubtotals = true;
    options.useCalcColumns = true;
    options.roundPrices = true;
    converter::RunSetup setup(common::LocaleSettings::german(), ui, converter::SourceKind::GaebXml, options);
    host::Application& app = setup.app();
    // The source check reads the file for the reader.
    converter::SourceCheckResult checked =
        converter::SourceCheck(ui).run(source.string(), target.parent_path().string());
    converter::ReaderSource reader = checked.takeReaderSource(source.string());
    converter::readGaebXml(setup.layout(), reader);
    host::saveWorkbookAs(app.activeWorkbook(), target.string());
    const double used = bench::cpuSeconds() - start;
    messages = ui.messages.size();

    host::Worksheet& sheet = app.activeWorkbook().sheet(converter::kPositionsSheet);
    cells.clear();
    for (int r = 1; r <= sheet.lastRow(); ++r)
        for (int c = 1; c <= 8; ++c)
            if (const host::Cell* cell = sheet.cellAt(r, c); cell && cell->kind != host::CellKind::Empty)
                cells.push_back({r, c, cell->kind, cell->text, cell->number});
    return used;
}

/// (b) pugixml loading the file, libxlsxwriter writing the same cells.
double baseline(const fs::path& source, const fs::path& target, const std::vector<CellCopy>& cells)
{
    const double start = bench::cpuSeconds();
    {
        pugi::xml_document doc;
        if (!doc.load_file(source.c_str())) std::fprintf(stderr, "pugixml could not load %s\n", source.c_str());
    }
    lxw_workbook* book = workbook_new(target.c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Positionsteil");
    for (const CellCopy& c : cells) {
        const lxw_row_t r = static_cast<lxw_row_t>(c.row - 1);
        const lxw_col_t col = static_cast<lxw_col_t>(c.column - 1);
        switch (c.kind) {
        case host::CellKind::Text: worksheet_write_string(sheet, r, col, c.text.c_str(), nullptr); break;
        case host::CellKind::Number: worksheet_write_number(sheet, r, col, c.number, nullptr); break;
        case host::CellKind::Formula: worksheet_write_formula(sheet, r, col, c.text.c_str() + 1, nullptr); break;
        default: break;
        }
    }
    workbook_close(book);
    return bench::cpuSeconds() - start;
}

}  // namespace

int main(int argc, char** argv)
{
    const long maxItems = argc > 1 ? std::atol(argv[1]) : 100000;
    const fs::path folder =
        argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / ("bench_gaebxml_" + std::to_string(getpid()));
    fs::create_directories(folder);

    std::printf("%10s %10s %10s %10s %8s %10s %9s %9s\n", "items", "file MB", "reader s", "baseline s", "ratio",
                "us/item", "peak MB", "after b");
    for (long n : {1000L, 10000L, 30000L, 100000L}) {
        if (n > maxItems) break;
        const fs::path source = folder / ("bill_" + std::to_string(n) + ".x83");
        {
            std::ofstream file(source, std::ios::binary);
            file << generateBill(n);
        }
        std::vector<CellCopy> cells;
        std::size_t messages = 0;
        const double reader = convertAndSave(source, folder / "reader.xlsx", cells, messages);
        const long readerPeak = (bench::peakRssKb() / 1024);
        const double base = baseline(source, folder / "baseline.xlsx", cells);
        std::printf("%10ld %10.1f %10.2f %10.2f %8.2f %10.1f %9ld %9ld%s\n", n,
                    static_cast<double>(fs::file_size(source)) / 1e6, reader, base, reader / base,
                    reader / static_cast<double>(n) * 1e6, readerPeak, (bench::peakRssKb() / 1024),
                    messages ? "  (messages shown!)" : "");
        fs::remove(source);
    }

    std::printf("\n%10s %10s %10s %10s\n", "text MB", "file MB", "reader s", "s per MB");
    for (int megabytes : {1, 4, 16}) {
        const fs::path source = folder / ("long_" + std::to_string(megabytes) + ".x83");
        {
            std::ofstream file(source, std::ios::binary);
            file << generateLongTextBill(megabytes);
        }
        std::vector<CellCopy> cells;
        std::size_t messages = 0;
        const double reader = convertAndSave(source, folder / "reader.xlsx", cells, messages);
        const double fileMb = static_cast<double>(fs::file_size(source)) / 1e6;
        std::printf("%10d %10.1f %10.2f %10.3f%s\n", megabytes, fileMb, reader, reader / fileMb,
                    messages ? "  (messages shown!)" : "");
        fs::remove(source);
    }

    std::error_code ec;
    fs::remove_all(folder, ec);
    return 0;
}
