// What both bid writers share while they run: the table they read, the person they talk
// to, the progress display, the way a row is named in a message, and the one way to stop.
//
//     wizard::BidRun run(table, removedLineCount, ui);
//     int row = run.findFirstOz("01.02.0010");          // table row, -1 when absent
//     run.writeprogress(row);
//     run.stopAt(row, "Fehlende Positionsnummer in der Zeile ");  // throws BidStop
//
// A writer never shows a stop itself: it throws BidStop, and the bid file's frame shows
// the message, selects the row in the workbook and removes the unfinished file.
#pragma once

#include "wizard/csv_table.hpp"

#include "common/locale_settings.hpp"
#include "common/ui.hpp"

#include <ctime>
#include <exception>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace wizard {

/// A stop through the error routine (`RausNachFehler`): the message the person sees and the
/// sheet row to select in the workbook (0 when no row caused it).
class BidStop : public std::runtime_error {
public:
    explicit BidStop(const std::string& message, int sheetRow = 0) : std::runtime_error(message), sheetRow_(sheetRow) {}
    int sheetRow() const { return sheetRow_; }

private:
    int sheetRow_;
};

/// The settings a writer takes from the system: the locale of the prices in the table,
/// the code pages of the files, and the moment of writing (fixed by tests).
struct WriterSettings {
    common::LocaleSettings locale = common::LocaleSettings::german();
    std::string oemCodePage = "CP850";
    std::string ansiCodePage = "CP1252";
    std::tm now{};

    /// The current local time.
    static std::tm currentTime();
};

class BidRun {
public:
    BidRun(const CsvTable& table, int RemovedLineCount, common::Ui& ui)
        : table_(table), removedLineCount_(RemovedLineCount), ui_(ui)
    {
    }

    const CsvTable& table() const { return table_; }
    common::Ui& ui() const { return ui_; }
    std::string_view cell(int column, int TableRow) const { return table_.cell(column, TableRow); }
    int rowCount() const { return table_.rowCount(); }

    /// A row of a position's text: neither an ordinal number nor a quantity.
    bool isTextRow(int TableRow) const { return cell(0, TableRow).empty() && cell(2, TableRow).empty(); }

    /// The sheet row the person sees for a table row.
    int sheetRow(int TableRow) const { return TableRow + 1 + removedLineCount_; }

    /// The first table row whose column A is exactly `FirstOz`; -1 when none is.
    int findFirstOz(std::string_view FirstOz) const;

    /// `writeprogress`: the row under work against the table's rows.
    void writeprogress(int TableRow) const;
    /// The row under work in the status label ("Bearbeite Zeile").
    void showRow(int TableRow) const;

    /// Stops with `lead` + the sheet row + "\n\nProgrammabbruch!", naming and selecting
    /// the row of `TableRow`.
    [[noreturn]] void stopAt(int TableRow, const std::string& lead) const;

    /// Stops when the number of the position at `TableRow` has another shape than `FirstOz`.
    void checkOzShape(int TableRow, std::string_view FirstOz) const;

    /// Whether the prices of the position at `TableRow` are negative: its unit price
    /// (column E) decides the sign of both amounts. Stops when the total's sign differs,
    /// since one sign serves both, and when a price cell shows an error value ("#DIV/0!"),
    /// which reduced to its digits would read as a price of 0.
    bool negativePrices(int TableRow) const;

    /// Runs `step`; any failure but a stop becomes a stop with `message` at `TableRow`
    /// (or without a row when `TableRow` is negative).
    void stopOnFailure(int TableRow, const std::string& message, const std::function<void()>& step) const;

    /// Runs `step`; a failure is shown as `title` + class + " : " + text and the run goes on.
    /// Returns whether the step succeeded.
    bool reportOnFailure(const std::string& title, const std::function<void()>& step) const;

private:
    const CsvTable& table_;
    int removedLineCount_;
    common::Ui& ui_;
};

/// Whether an ordinal number has the levels of the first one: as many parts between its
/// dots, each as long, or one part more of one character (the index). A bid file keeps its
/// numbers without dots and the reader cuts them by the first number's lengths, so any
/// other shape would come back as another number. A number holding a control character
/// (a line break in the cell) never has the shape.
bool sameOzShape(std::string_view oz, std::string_view FirstOz);

/// Whether a text cell holds one of `markers` anywhere: such a cell is a kind label or
/// an area title that the converter wrote, not text of the bill.
bool holdsMarker(std::string_view text, std::span<const std::string_view> markers);

/// Whether a price cell shows a negative amount: a leading "-", or the amount in
/// parentheses as accounting formats show it.
bool negativeAmount(std::string_view text);

/// A price cell's text reduced to its digits and the locale's decimal separator, so
/// thousands separators, currency signs and the sign go.
std::string cleanAmount(std::string_view text, char decimalSeparator);

/// A cleaned amount in units of 10^-decimals, rounded half away from zero; nothing when
/// nothing is left to read. Throws EConvertError when the text does not read as a number.
std::optional<long long> amountUnits(std::string_view cleaned, const common::LocaleSettings& locale, int decimals);

/// `units` as at least `width` digits, zero-padded on the left (sign not included).
std::string zeroPadded(long long units, int width);

/// The first `count` code points, blank-padded on the right to `count`.
std::string padChars(std::string_view text, std::size_t count);

}  // namespace wizard
