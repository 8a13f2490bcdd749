// Large priced workbooks in the converter's layout for the wizard's benchmarks, the child
// processes that measure them, so that each measurement has its own peak memory, the
// least every bid run does before its writer (reading the sheet and checking the bid),
// and the whole bid run the writers' benchmarks time.
//
// Sheet "Positionsteil" with the header block in rows 1-5 and the headings in row 7;
// every 200 positions an area title; per position a row with the ordinal number in A,
// the kind label in B, quantity, unit, unit price and the total formula in C-F, then a
// short-text row and a long-text row.
//
//     pricedbill::Bill bill = pricedbill::save(folder / "bill.xlsx", 100000, pricedbill::Numbers::Short);
//     pricedbill::Measured m = pricedbill::inChild([&] { ...; return cpuSecondsOfTheStep; });
//     double s = pricedbill::openAndCheckBid(bill, locale, pricedbill::bidData(bill), format, 100000).cpuSeconds;
//     double s = pricedbill::openAndWriteBid(bill, locale, pricedbill::bidData(bill), format, bid, settings);
#pragma once

#include "bench_clock.hpp"

#include "common/host/model/workbook.hpp"
#include "common/host/workbook_files.hpp"
#include "common/ui.hpp"
#include "wizard/bid_check.hpp"
#include "wizard/bid_file.hpp"
#include "wizard/priced_sheet.hpp"
#include "wizard/priced_workbook.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <type_traits>
#include <utility>

namespace pricedbill {

/// The shape of the ordinal numbers: Short has 8 characters besides its dots and goes
/// into a D84, Long has 11 and needs a P84.
enum class Numbers { Short, Long };

inline constexpr int kPositionsPerArea = 200;
/// Each step is measured this often; the fastest run counts.
inline constexpr int kRounds = 3;

/// The ordinal number of position `i` (from 0), unique for up to 990,000 positions.
inline std::string ordinalNumber(long i, Numbers shape)
{
    long area = i / kPositionsPerArea;
    long position = (i % kPositionsPerArea + 1) * 10;
    char text[32];
    if (shape == Numbers::Short)
        std::snprintf(text, sizeof text, "%02ld.%02ld.%04ld", area / 99 % 100 + 1, area % 99 + 1, position);
    else
        std::snprintf(text, sizeof text, "%02ld.%02ld.%03ld.%04ld", area / 99 / 99 % 100 + 1, area / 99 % 99 + 1,
                      area % 99 + 1, position);
    return text;
}

/// A saved bill: where, and the sheet row of its first position.
struct Bill {
    std::filesystem::path path;
    int firstPositionRow = 0;
    long rows = 0;
};

/// Fills sheet 1 of `book` with `positions` priced positions.
inline Bill build(host::Workbook& book, long positions, Numbers shape)
{
    const char* const units[] = {"m2", "m3", "St", "t", "m", "psch"};
    const char* const kinds[] = {"*** Normalposition, Typ NNN", "*** Bedarfsposition, Typ BNN",
                                 "*** Normalposition, Typ NNN", "*** Alternativposition, Typ ANN"};
    const char* const shortTexts[] = {"Oberboden abtragen und seitlich lagern", "Streifenfundament C25/30",
                                      "Betonstahl liefern und verlegen", "Mauerwerk aus Kalksandstein, 17,5 cm"};
    host::Worksheet& sheet = book.sheet(1);
    sheet.setName("Positionsteil");
    const common::LocaleSettings& locale = book.locale();
    sheet.range("A:B").setNumberFormat("@");
    sheet.range("A:A").setBold(true);
    sheet.range("C:C").setNumberFormat(locale.quantityFormat());
    sheet.range("C:C").setHorizontalAlignment(host::xl::HAlignRight);
    sheet.range("E:F").setNumberFormat(locale.priceFormat());
    sheet.range("E:F").setHorizontalAlignment(host::xl::HAlignRight);
    sheet.columns("E:E").setColumnWidth(10);
    sheet.columns("F:F").setColumnWidth(12);
    const char* const header[][2] = {{"Projektname:", "Benchmark Neubau"},
                                     {"LV-Bezeichnung:", "Rohbau"},
                                     {"LV-Datum:", "14.03.26"},
                                     {"Auftraggeber:", "Stadt Musterhausen"},
                                     {"OZ-Maske:", shape == Numbers::Short ? "1122PPPP0" : "112233PPPP"}};
    for (int r = 1; r <= 5; ++r) {
        sheet.cells(r, 1).setValue(header[r - 1][0]);
        sheet.cells(r, 2).setValue(header[r - 1][1]);
    }
    const char* const headings[] = {"Ordnungszahl", "Positionstext", "Menge", "ME", "E-Preis", "G-Preis"};
    for (int c = 1; c <= 6; ++c) {
        sheet.cells(7, c).setValue(headings[c - 1]);
        sheet.cells(7, c).setInteriorColorIndex(36);
        sheet.cells(7, c).borderAround();
    }

    Bill bill;
    int r = 8;
    for (long i = 0; i < positions; ++i) {
        if (i % kPositionsPerArea == 0) {
            std::string number = ordinalNumber(i, shape);
            sheet.cells(r, 2).setValue("LV-Gruppe " + number.substr(0, number.rfind('.')) + " - Rohbau");
            sheet.cells(r, 2).setFontColor(0xFF0000);
            ++r;
        }
        if (!bill.firstPositionRow) bill.firstPositionRow = r;
        const std::string n = std::to_string(r);
        sheet.cells(r, 1).setValue(ordinalNumber(i, shape));
        sheet.cells(r, 2).setValue(kinds[i % 4]);
        sheet.cells(r, 2).setFontColor(0x0000FF);
        sheet.cells(r, 3).setValue(static_cast<double>(i % 97) * 0.5 + 0.125);
        sheet.cells(r, 4).setValue(units[i % 6]);
        // Prices with cents, every tenth with thousands; the gross sum of a million
        // positions still fits the twelve digits of a D84 total.
        sheet.cells(r, 5).setValue(static_cast<double>((i * 7919) % 25000) / 100.0 + (i % 10 == 0 ? 1000.05 : 0.05));
        sheet.cells(r, 5).setInteriorColorIndex(34);
        sheet.cells(r, 5).borderAround();
        sheet.cells(r, 6).setFormula("=ROUND($C$" + n + "*$E$" + n + ",2)");
        sheet.cells(r + 1, 2).setValue(shortTexts[i % 4]);
        sheet.cells(r + 2, 2).setValue("Ausführung nach Angabe der Bauleitung, Position " + std::to_string(i + 1) +
                                       ".");
        sheet.setRowOutlineLevel(r + 1, 1);
        sheet.setRowOutlineLevel(r + 2, 1);
        r += 3;
    }
    bill.rows = r - 1;
    return bill;
}

/// What a step measured in CPU seconds: the whole step, and the part of it after its
/// start (opening the workbook) when the step tells it apart; 0 when it does not.
struct Split {
    double cpuSeconds = 0;
    double partSeconds = 0;
};

/// What a child process measured: the CPU seconds of its step, of the step's part after
/// its start when it has one, and its peak memory.
struct Measured {
    double cpuSeconds = 0;
    double partSeconds = 0;
    long peakKb = 0;
    bool ok = false;
};

/// Runs `step` in a child process; `step` returns its CPU seconds (a double or a Split),
/// negative when it failed. The child's peak memory is the step's and what the process
/// needs anyway.
template <class Step> Measured inChild(Step&& step)
{
    Measured result;
    int fds[2];
    if (pipe(fds) != 0) return result;
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid < 0) return result;
    if (pid == 0) {
        close(fds[0]);
        Measured m;
        if constexpr (std::is_same_v<std::invoke_result_t<Step&>, Split>) {
            Split split = step();
            m.cpuSeconds = split.cpuSeconds;
            m.partSeconds = split.partSeconds;
        } else {
            m.cpuSeconds = step();
        }
        m.peakKb = bench::peakRssKb();
        m.ok = m.cpuSeconds >= 0;
        ssize_t written = write(fds[1], &m, sizeof m);
        std::fflush(stdout);
        _exit(written == static_cast<ssize_t>(sizeof m) ? 0 : 1);
    }
    close(fds[1]);
    ssize_t got = read(fds[0], &result, sizeof result);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (got != static_cast<ssize_t>(sizeof result) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) result.ok = false;
    return result;
}

/// The fastest of `rounds` runs of each step (and of each part), each run in its own child,
/// the two steps taking turns so that both meet the same load of the machine; the largest
/// peak memory.
template <class First, class Second>
std::pair<Measured, Measured> fastestOfEach(int rounds, First&& first, Second&& second)
{
    Measured best[2];
    auto keep = [](Measured& into, const Measured& m) {
        if (!into.ok || m.cpuSeconds < into.cpuSeconds) into.cpuSeconds = m.cpuSeconds;
        if (!into.ok || m.partSeconds < into.partSeconds) into.partSeconds = m.partSeconds;
        if (m.peakKb > into.peakKb) into.peakKb = m.peakKb;
        into.ok = true;
    };
    for (int i = 0; i < rounds; ++i) {
        Measured a = inChild(first);
        if (!a.ok) return {a, best[1]};
        keep(best[0], a);
        Measured b = inChild(second);
        if (!b.ok) return {best[0], b};
        keep(best[1], b);
    }
    return {best[0], best[1]};
}

/// Builds the bill in a child process and saves it as .xlsx at `path`, so that the
/// measuring children start from a small parent.
inline Bill save(const std::filesystem::path& path, long positions, Numbers shape)
{
    Bill bill;
    bill.path = path;
    // The first position row and the row count follow from the layout alone.
    bill.firstPositionRow = 9;
    bill.rows = 7 + positions * 3 + (positions + kPositionsPerArea - 1) / kPositionsPerArea;
    Measured made = inChild([&] {
        host::Application app(common::LocaleSettings::german());
        host::Workbook& book = app.addWorkbook();
        Bill built = build(book, positions, shape);
        host::saveWorkbookAs(book, path.string());
        return built.firstPositionRow == bill.firstPositionRow && built.rows == bill.rows ? 0.0 : -1.0;
    });
    if (!made.ok) {
        std::fprintf(stderr, "%s kann nicht erstellt werden\n", path.c_str());
        std::exit(2);
    }
    return bill;
}

/// Makes a private folder below the temp folder, or exits.
inline std::filesystem::path privateFolder(const char* stem)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::exit(2);
    }
    return pattern;
}

/// What a benchmark is asked for: `benchmark_bid_... [MAX_POSITIONS] [FOLDER]`, by default
/// 100,000 positions and a private folder below the temp folder, named after `stem`, that
/// the benchmark removes at its end (`ownFolder`).
struct Arguments {
    long maxPositions = 100000;
    std::filesystem::path folder;
    bool ownFolder = true;
};

inline Arguments arguments(int argc, char** argv, const char* stem)
{
    Arguments a;
    if (argc > 1) a.maxPositions = std::atol(argv[1]);
    a.ownFolder = argc <= 2;
    a.folder = a.ownFolder ? privateFolder(stem) : std::filesystem::path(argv[2]);
    return a;
}

/// How often `what` stands in `file`: the positions a written bid holds.
inline long countOf(const std::filesystem::path& file, const std::string& what)
{
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    long count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
    return count;
}

/// The entries of step 2 for a saved bill: the names its header gives, the bidder's
/// address an X84 carries, and its first position row.
inline wizard::BidData bidData(const Bill& bill)
{
    wizard::BidData data;
    data.tenderName = "Benchmark Neubau";
    data.clientName = "Stadt Musterhausen";
    data.bidderName = "Bau GmbH";
    data.bidderStreet = "Hauptstraße 1";
    data.bidderPostcode = "12345";
    data.bidderCity = "Musterhausen";
    data.firstPositionRow = bill.firstPositionRow;
    return data;
}

/// The writers' settings of the bid benchmarks: the German locale the bill is saved in and
/// a fixed date, so that every run writes the same bid.
inline wizard::WriterSettings writerSettings()
{
    wizard::WriterSettings settings;
    settings.locale = common::LocaleSettings::german();
    settings.now.tm_year = 2026 - 1900;
    settings.now.tm_mon = 2;
    settings.now.tm_mday = 14;
    return settings;
}

/// A Ui that shows nothing: the progress and status updates of a run cost what the
/// windows make of them, which is not the wizard's work.
class QuietUi : public common::Ui {
public:
    int shown = 0;
    std::string first;
    common::Answer message(const std::string& text, common::Icon, common::Buttons) override
    {
        if (shown++ == 0) first = text;
        return common::Answer::Yes;
    }
};

/// A review that lets every bid without errors be written, as a person who accepts the
/// check's notes does. A bill of the benchmarks has notes (alternatives with a total in
/// the sheet), and the run goes on past them.
class AcceptingReview : public wizard::BidReview {
public:
    bool proceed(const wizard::Bid&) override { return true; }
};

/// Opens the saved bill, reads its sheet as positions and checks the bid for `format`, as
/// every bid run does before its writer; the CPU seconds from opening to the checked bid
/// and of the part after opening, or -1 when the bid has errors or does not hold every
/// one of the `positions` (its first finding then goes to stderr).
inline Split openAndCheckBid(const Bill& bill, const common::LocaleSettings& locale, const wizard::BidData& data,
                             wizard::BidFormat format, long positions)
{
    const double start = bench::cpuSeconds();
    wizard::PricedWorkbook book(bill.path.string(), locale);
    const double opened = bench::cpuSeconds();
    const wizard::PricedSheet sheet = wizard::readPricedSheet(book.positionsSheet(), data.firstPositionRow);
    const wizard::Bid bid = wizard::checkBid(sheet, format, data, locale);
    const double end = bench::cpuSeconds();
    if (bid.hasErrors() || static_cast<long>(bid.lines.size()) != positions) {
        std::fprintf(stderr, "%zu Zeilen im Angebot statt %ld; %s\n", bid.lines.size(), positions,
                     bid.findings.empty() ? "" : wizard::findingLine(bid.findings.front()).c_str());
        return {-1.0, -1.0};
    }
    return {end - start, end - opened};
}

/// Opens the saved bill and writes its bid into `bid` as the wizard does, the check's
/// notes accepted; gives the CPU seconds from opening to the finished file, or -1 when
/// the run wrote no file (its first message then goes to stderr).
inline double openAndWriteBid(const Bill& bill, const common::LocaleSettings& locale, const wizard::BidData& data,
                              wizard::BidFormat format, const std::filesystem::path& bid,
                              const wizard::WriterSettings& settings)
{
    QuietUi ui;
    AcceptingReview review;
    const double start = bench::cpuSeconds();
    wizard::PricedWorkbook book(bill.path.string(), locale);
    wizard::BidOutcome outcome = wizard::writeBidFile(book, data, format, bid.string(), settings, ui, review);
    const double used = bench::cpuSeconds() - start;
    if (!outcome.written()) {
        std::fprintf(stderr, "%s\n", ui.first.c_str());
        return -1.0;
    }
    return used;
}

}  // namespace pricedbill
