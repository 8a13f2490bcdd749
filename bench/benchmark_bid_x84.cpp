// Writing a large bid as GAEB DA XML: the priced workbook and its tender (X83) become an
// X84, against the least such a run has to do.
//
// For 10,000 and 100,000 positions in the converter's layout (see priced_bill.hpp) it saves
// the workbook as .xlsx and writes the matching tender, about 800 bytes of XML a position
// (some 80 MB for 100,000), then measures in CPU time the fastest of three runs of each,
// every run in its own child process, the two taking turns:
//   lower bound:  opening the workbook (wizard::PricedWorkbook), loading the tender with
//                 pugixml as the writer loads it, and saving it unchanged;
//   X84:          opening the workbook and wizard::writeBidFile, which reads the sheet, reads
//                 the tender's positions and checks the bid against them, lets the review
//                 accept the notes, matches every position, builds the bid for phase 84,
//                 checks it against the official 3.3 schema and moves the file into place;
// and prints each with its ratio (goal: at most 1.5 for the largest bill), the schema check's
// share of the X84
// run, and the peak memory of the X84 run against the tender's size (goal: below 5 x
// tender + 100 MB). Without the shared schemas folder the bid is written unchecked, and
// the benchmark says so.
//
//     benchmark_bid_x84 [MAX_POSITIONS] [FOLDER]   # defaults: 100000, a private temp folder
#include "child_measurement.hpp"
#include "priced_bill.hpp"

#include "wizard/bid_file.hpp"
#include "wizard/gaebxml/schema_check.hpp"
#include "wizard/priced_workbook.hpp"

#include <pugixml.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

// The writer's own options: declaration, comments and the blanks between elements kept.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_declaration | pugi::parse_comments |
                                   pugi::parse_pi | pugi::parse_doctype | pugi::parse_ws_pcdata;

// A long text of a tender position, some 600 characters.
const std::string kLongText =
    "Ausfuehrung nach DIN 18331 und den Angaben der Bauleitung. Die Leistung umfasst das Liefern aller "
    "Baustoffe, das Vorhalten der Geraete und das Herstellen der Bauteile in den Abmessungen nach Plan. "
    "Schalung, Bewehrung und Nachbehandlung sind einzurechnen. Toleranzen nach DIN 18202, Tabelle 3, Zeile 6. "
    "Abrechnung nach Aufmass, Oeffnungen ueber 2,5 m2 werden abgezogen. Anschluesse an angrenzende Bauteile "
    "sind dicht herzustellen; Fugen nach Detailzeichnung. Die Oberflaeche ist sauber abzuziehen und vor "
    "Witterung zu schuetzen. Nebenleistungen nach VOB/C sind einzurechnen.";

// The tender of the priced bill: its areas (two levels of two digits) and per position an
// item with quantity, unit, short and long text.
void writeTender(const fs::path& path, long positions)
{
    std::ofstream out(path, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<GAEB xmlns=\"http://www.gaeb.de/GAEB_DA_XML/DA83/3.3\">\n"
           "<GAEBInfo><Version>3.3</Version><VersDate>2021-05</VersDate><Date>2026-01-05</Date></GAEBInfo>\n"
           "<PrjInfo><NamePrj>Benchmark Neubau</NamePrj></PrjInfo>\n"
           "<Award><DP>83</DP><AwardInfo><Cur>EUR</Cur></AwardInfo>"
           "<OWN><Address><Name1>Stadt Musterhausen</Name1></Address></OWN>\n"
           "<BoQ ID=\"B\"><BoQInfo><Name>LV</Name><LblBoQ>Rohbau</LblBoQ>"
           "<BoQBkdn><Type>BoQLevel</Type><Length>2</Length><Num>Yes</Num></BoQBkdn>"
           "<BoQBkdn><Type>BoQLevel</Type><Length>2</Length><Num>Yes</Num></BoQBkdn>"
           "<BoQBkdn><Type>Item</Type><Length>4</Length><Num>Yes</Num></BoQBkdn></BoQInfo>\n<BoQBody>\n";
    const char* const units[] = {"m2", "m3", "St", "t", "m", "psch"};
    long openFirst = -1;
    for (long i = 0; i < positions; ++i) {
        std::string number = pricedbill::ordinalNumber(i, pricedbill::Numbers::Short);
        if (i % pricedbill::kPositionsPerArea == 0) {
            long first = std::atol(number.substr(0, 2).c_str());
            if (openFirst >= 0) out << "</Itemlist></BoQBody></BoQCtgy>\n";
            if (openFirst != first) {
                if (openFirst >= 0) out << "</BoQBody></BoQCtgy>\n";
                out << "<BoQCtgy ID=\"A" << first << "\" RNoPart=\"" << number.substr(0, 2)
                    << "\"><LblTx><p><span>Rohbau</span></p></LblTx><BoQBody>\n";
                openFirst = first;
            }
            out << "<BoQCtgy ID=\"A" << i << "\" RNoPart=\"" << number.substr(3, 2)
                << "\"><LblTx><p><span>Rohbau</span></p></LblTx><BoQBody><Itemlist>\n";
        }
        out << "<Item ID=\"I" << i << "\" RNoPart=\"" << number.substr(6) << "\">\n  <Qty>"
            << static_cast<double>(i % 97) * 0.5 + 0.125 << "</Qty>\n  <QU>" << units[i % 6]
            << "</QU>\n  <Description><CompleteText><DetailTxt><Text><p><span>" << kLongText
            << "</span></p></Text></DetailTxt><OutlineText><OutlTxt><TextOutlTxt><p><span>Position " << i + 1
            << "</span></p></TextOutlTxt></OutlTxt></OutlineText></CompleteText></Description>\n</Item>\n";
    }
    if (openFirst >= 0) out << "</Itemlist></BoQBody></BoQCtgy>\n</BoQBody></BoQCtgy>\n";
    out << "</BoQBody></BoQ></Award>\n</GAEB>\n";
}

}  // namespace

int main(int argc, char** argv)
{
    const pricedbill::Arguments args = pricedbill::arguments(argc, argv, "benchmark-bid-x84");
    wizard::WriterSettings settings = pricedbill::writerSettings();
    const fs::path schemas = LUMVARO_SCHEMAS_DIR;
    std::optional<fs::path> schema;
    if (fs::is_directory(schemas)) {
        settings.schemaFolders = {schemas};
        schema = wizard::gaebxml::findBidSchema("http://www.gaeb.de/GAEB_DA_XML/DA84/3.3", settings.schemaFolders);
    }
    std::printf("schema check: %s\n", schema ? schema->string().c_str() : "none found, the bids are written unchecked");
    const common::LocaleSettings& locale = settings.locale;

    std::printf("%10s %9s %13s %10s %7s %12s %16s %12s %13s\n", "positions", "tender MB", "lower bound s", "x84 s",
                "ratio", "us/pos x84", "peak MiB l/x84", "memory goal", "schema share");
    int status = 0;
    for (long positions : {args.maxPositions / 10, args.maxPositions}) {
        if (positions < 1) continue;
        const std::string stem = "bill-" + std::to_string(positions);
        const pricedbill::Bill bill =
            pricedbill::save(args.folder / (stem + ".xlsx"), positions, pricedbill::Numbers::Short);
        const fs::path tender = args.folder / (stem + ".x83");
        writeTender(tender, positions);
        const double tenderMb = static_cast<double>(fs::file_size(tender)) / 1e6;
        const fs::path copy = args.folder / (stem + "-unverändert.x83");
        const fs::path bid = args.folder / (stem + ".x84");

        auto openLoadAndSave = [&] {
            const double start = bench::cpuSeconds();
            wizard::PricedWorkbook book(bill.path.string(), locale);
            pugi::xml_document doc;
            if (!doc.load_file(tender.c_str(), kParseOptions)) return -1.0;
            if (!doc.save_file(copy.c_str(), "", pugi::format_raw, pugi::encoding_utf8)) return -1.0;
            const double used = bench::cpuSeconds() - start;
            return book.sheetRowCount() > 0 ? used : -1.0;
        };
        wizard::BidData data = pricedbill::bidData(bill);
        data.tenderPath = tender.string();
        auto openAndWrite = [&] {
            return pricedbill::openAndWriteBid(bill, locale, data, wizard::BidFormat::X84, bid, settings);
        };
        auto [lower, written] = pricedbill::fastestOfEach(pricedbill::kRounds, openLoadAndSave, openAndWrite);
        if (!lower.ok || !written.ok || pricedbill::countOf(bid, "<UP>") != positions) {
            std::fprintf(stderr, "Messung für %ld Positionen fehlgeschlagen\n", positions);
            return 2;
        }
        const double ratio = written.cpuSeconds / lower.cpuSeconds;
        // The schema check's part of the X84 run: the finished bid validated once more in a
        // fresh process, so that reading the schema, which a run does once, counts too.
        double schemaShare = 0;
        if (schema) {
            std::ifstream in(bid, std::ios::binary);
            const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            double checkSeconds = -1;
            const bool measured = bench::measureInChild(checkSeconds, [&] {
                const double start = bench::cpuSeconds();
                const bool valid = wizard::gaebxml::validate(xml, *schema).empty();
                return valid ? bench::cpuSeconds() - start : -1.0;
            });
            if (!measured || checkSeconds < 0) status = 1;
            schemaShare = checkSeconds / written.cpuSeconds;
        }
        const double peakMb = static_cast<double>(written.peakKb) / 1024.0;
        const double memoryGoalMb = 5 * tenderMb * 1e6 / (1024.0 * 1024.0) + 100;
        std::printf("%10ld %9.1f %13.3f %10.3f %7.2f %12.2f %7.0f/%-8.0f %12.0f %12.0f%%\n", positions, tenderMb,
                    lower.cpuSeconds, written.cpuSeconds, ratio,
                    written.cpuSeconds / static_cast<double>(positions) * 1e6,
                    static_cast<double>(lower.peakKb) / 1024.0, peakMb, memoryGoalMb, schemaShare * 100);
        // The goal holds for the large bill; on a small one the schema's single reading
        // (some 0.2 s) outweighs the bill itself, and its line shows the trend.
        if ((positions == args.maxPositions && ratio > 1.5) || peakMb >= memoryGoalMb) status = 1;
        for (const fs::path& p : {bill.path, tender, copy, bid}) fs::remove(p);
    }
    std::printf("goal: for the largest bill the X84 at most 1.5 x the lower bound (open workbook + load tender +\n"
                "      save it unchanged), CPU time, fastest of %d; peak memory of every X84 run below\n"
                "      5 x tender + 100 MB; the schema share includes reading the schema\n",
                pricedbill::kRounds);
    std::printf("RESULT %s\n", status == 0 ? "ok" : "MISSED");
    if (args.ownFolder) fs::remove_all(args.folder);
    return status;
}
