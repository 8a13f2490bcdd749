// The workbook that every reader fills: the sheets and their order, the header block,
// the heading row, the input cells and the price, quantity and subtotal formulas.
// The readers differ in a few switches, all held in LayoutVariant; each step here is
// one guarded step of a reader, so that the reader can report a failure with its own
// title and go on.
#pragma once

#include "common/positions_sheet.hpp"
#include "converter/conversion.hpp"
#include "converter/position_cells.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace converter {

inline constexpr const char* kPositionsSheet = common::positions_sheet::kSheetName;
inline constexpr const char* kSubtotalsSheet = "Teilsummen";
inline constexpr const char* kNotesSheet = "Hinweistext";
inline constexpr const char* kFaultySheet = "Fehlerhafte Zeilen";
inline constexpr const char* kRulesSheet = "Regelungen";

/// The differences between the readers' workbooks.
struct LayoutVariant {
    SourceKind kind = SourceKind::Gaeb90;
    /// Heading of column B: "Positionstext", the GAEB 2000 reader writes "Positiontext".
    const char* textHeading = "Positionstext";
    /// GAEB 90 sets the price format on the subtotals' column B when it creates the sheet;
    /// the others centre C:E and leave B to the finishing.
    bool subtotalsPriceFormatAtCreation = true;
    /// GAEB 90 widens column F to 12 with the headings.
    bool widenTotalColumn = true;
    /// Bid quantity: "=ROUND($F$n/$E$n,3)", XML writes "=$F$n/$E$n".
    bool roundBidQuantity = true;
    /// Only GAEB 90 creates "Fehlerhafte Zeilen" (when faulty lines are logged).
    bool hasFaultySheet = true;

    static LayoutVariant forKind(SourceKind kind);
};

/// One run's sheets and row cursors. Each cursor is the next row to write; the readers
/// move them only through the layout's operations.
class WorkbookLayout {
public:
    WorkbookLayout(ConversionContext& context, LayoutVariant variant);

    ConversionContext& context() { return ctx_; }
    const LayoutVariant& variant() const { return variant_; }
    const ConversionOptions& options() const { return ctx_.options; }

    // The run's sheets; null while a sheet is not made (the options did not ask for it)
    // or after it was removed.
    host::Worksheet* positionsSheet() const { return positionsSheet_; }
    host::Worksheet* subtotalsSheet() const { return subtotalsSheet_; }
    host::Worksheet* notesSheet() const { return notesSheet_; }
    host::Worksheet* faultySheet() const { return faultySheet_; }
    host::Worksheet* rulesSheet() const { return rulesSheet_; }
    /// Takes a sheet out of the workbook (an empty optional sheet); the layout then has
    /// it no more.
    void removeSheet(host::Worksheet* sheet);

    /// The rows a sheet holds, as in the spreadsheet program.
    static constexpr int kSheetRows = 1048576;

    // The row cursors: each is the next row its sheet takes. They move only through the
    // operations below.
    int positionRow() const { return positionRow_; }  ///< of the positions sheet
    int subtotalRow() const { return subtotalRow_; }  ///< of the subtotals sheet
    int notesRow() const { return notesRow_; }        ///< of the notes sheet
    int faultyRow() const { return faultyRow_; }      ///< of the faulty-lines sheet
    int rulesRow() const { return rulesRow_; }        ///< of the contractual-rules sheet
    /// Whether a cursor has gone past the last row a sheet holds.
    bool rowsBeyondSheet() const;

    /// Exchange phase as read (81 … 84, 80 for XML descriptions); 0 until known.
    int phase() const { return phase_; }
    void setPhase(int phase) { phase_ = phase; }
    /// The OZ mask as the source gives it (header row 5). The finishing widens column A
    /// for a long XML mask; when a reader leaves this empty, B5 is read instead.
    const std::string& ozMask() const { return ozMask_; }
    void setOzMask(std::string mask) { ozMask_ = std::move(mask); }
    /// What the reader noticed about single positions while it read on: one line each,
    /// naming the OZ and the sheet row ("Position 1.10.30.0010 (Zeile 298): keine Menge
    /// angegeben"). The run lists them once, at its end, instead of a box for each.
    const std::vector<std::string>& positionNotes() const { return positionNotes_; }
    void addPositionNote(std::string note) { positionNotes_.push_back(std::move(note)); }

    /// Sheets(1).Name = "Positionsteil". Throws on failure (fatal for every reader).
    void namePositionsSheet();
    /// Adds "Teilsummen", "Hinweistext" and "Fehlerhafte Zeilen" as the options ask,
    /// each before the active sheet, named through Sheets(1) and selected.
    void createOptionalSheets();
    /// Adds "Regelungen" when the first contractual rule is met (GAEB 90).
    void createRulesSheet();
    /// After the phase is accepted: select "Positionsteil", A:B as text, A bold.
    void formatTextColumns();

    /// One row of the header block: label in A, value in B.
    void writeHeaderRow(int row, const std::string& label, const std::string& value);
    /// The value of a header row, as the sheet shows it.
    std::string headerValue(int row) const;

    /// Headings step 1: the texts of row 7 (G and H with the calculation columns, except in a
    /// GAEB 90 bid), and G:H grey when written.
    void writeHeadingTexts();
    /// Headings step 2: alignment, widths and number formats of C and E to H.
    void formatPriceColumns();
    /// Headings step 3: colour, box, bold and centre of the written heading cells; then
    /// the position row cursor is set to 8.
    void styleHeadings();
    /// The three steps in a row, for callers that guard them as one.
    void writeHeadings();
    /// Whether G and H carry "Basispreis" and "Faktor".
    bool hasCalcColumns() const;
    /// The phase that carries the bidder's prices.
    bool isBid() const { return phase_ == 84; }

    // A position row. The readers hand a position over in two steps: its OZ first, then
    // the cells beside it. A value of the bill that cannot be read stops the reader's step
    // between the two, and the row keeps its OZ; the next row-writing step takes the same
    // row. A GAEB 90 bid gets its prices in the record after its OZ.

    /// The OZ in column A of the position row, on the selected positions sheet; the row
    /// cursor stays.
    void beginPosition(std::string_view oz);
    /// A tender position's cells beside its OZ, in the position row; then the next row.
    void completePosition(const TenderPositionCells& cells);
    /// A bid position's cells beside its OZ, in the position row; then the next row.
    void completePosition(const BidPositionCells& cells);
    /// A unit price the file carries for a tender row written before: into G with
    /// calculation columns, else E; the cell keeps its input style.
    void writeKnownUnitPrice(int row, double unitPrice);
    /// A text in column B of the position row, then the next row.
    void appendTextRow(std::string_view text);
    /// Texts in column B, one per row, from the position row on.
    void appendTextRows(const std::vector<std::string>& texts);
    /// A text of the bill in column B of `row`; the row cursor stays.
    void writeText(int row, std::string_view text);
    /// Column B of `row`; nullptr while nothing was written there.
    const host::Cell* textAt(int row) const;
    /// Groups a position's long text, from `firstRow` to the last row written, so that it
    /// folds away. Area titles at its end that hold `areaTitle` (any case) open the next
    /// area; they stay out of the group.
    void groupLongText(int firstRow, std::string_view areaTitle);
    /// "=ROUND($C$n*$E$n,2)" or "=$C$n*$E$n".
    std::string totalFormula(int row) const;
    /// "=ROUND($G$n*$H$n,2)" or "=$G$n*$H$n".
    std::string unitPriceFormula(int row) const;
    /// "=ROUND($F$n/$E$n,3)" or, for XML, "=$F$n/$E$n".
    std::string bidQuantityFormula(int row) const;

    /// A subtotal row: the area's label and "=SUM(Positionsteil!$F$first:$F$last)".
    void writeSubtotal(const std::string& label, int firstRow, int lastRow);
    /// "=SUM(Positionsteil!$F$" + first + ":$F$" + last + ")".
    static std::string subtotalFormula(int firstRow, int lastRow);

    /// A reading starts its rows afresh: positions at row 1 until the headings place
    /// them, notes and faulty lines at 1, subtotals below their heading. The rules read
    /// before the bill keep their rows.
    void restartRows();
    /// Positions continue in the row below the heading row, also when writing the
    /// headings failed.
    void startPositionsBelowHeadings();
    /// The row of `positionRow()` is written: the next position row is the one below.
    void advancePositionRow();
    /// A coloured label in column B of the position row (an area, a group, a
    /// sub-description), then the next row.
    void writePositionLabel(std::string_view text, int fontColor);

    /// The label of the subtotal row under way, column A; the row stays open.
    void labelSubtotal(const std::string& label);
    /// The label of the subtotal row written last, column A.
    void labelPreviousSubtotal(const std::string& label);
    /// The sum of the positions' totals from `firstRow` to `lastRow` in column B of the
    /// subtotal row under way; the row stays open.
    void sumIntoSubtotal(int firstRow, int lastRow);
    /// The subtotal row under way is complete: the next one is below it.
    void closeSubtotalRow();
    /// Takes the subtotal row under way for a sum written later; returns its number.
    int reserveSubtotalRow();
    /// A sum formula into column B of a reserved subtotal row.
    void writeSubtotalFormula(int row, const std::string& formula);

    /// A line of the notes sheet, column A; the notes row moves one down.
    void appendNote(std::string_view line);
    /// A bold heading line of the notes sheet, column A; the notes row moves one down.
    void appendNoteHeading(const std::string& line);
    /// An empty row on the notes sheet.
    void skipNoteRow();
    /// A faulty source line, whole, in column A of "Fehlerhafte Zeilen". The line takes
    /// its row even when writing it fails.
    void appendFaultyLine(const std::string& line);
    /// A contractual-rule line in column A of "Regelungen". The line takes its row even
    /// when writing it fails.
    void appendRule(const std::string& line);

private:
    host::Worksheet& addNamedSheet(const char* name);
    /// An input cell: the value, colour index 34 and a hairline box.
    void writeInputCell(int row, int column, double value);
    /// The bidder's input cells: E, or with calculation columns the base price in G and
    /// the factor 1 in H with E's formula. A price the file already carries goes into the
    /// input cell (G or E).
    void writePriceInputs(int row, std::optional<double> knownUnitPrice);
    /// The position's kind label ("*** Normalposition"), red in column B.
    void writeKindLabel(int row, std::string_view label);
    ConversionContext& ctx_;
    LayoutVariant variant_;
    host::Worksheet* positionsSheet_ = nullptr;
    host::Worksheet* subtotalsSheet_ = nullptr;
    host::Worksheet* notesSheet_ = nullptr;
    host::Worksheet* faultySheet_ = nullptr;
    host::Worksheet* rulesSheet_ = nullptr;
    int phase_ = 0;
    std::string ozMask_;
    std::vector<std::string> positionNotes_;
    int positionRow_ = 8;  // 7 while the headings are written
    int subtotalRow_ = 2;
    int notesRow_ = 1;
    int faultyRow_ = 1;
    int rulesRow_ = 1;
};

}  // namespace converter
