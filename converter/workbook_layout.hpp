// The workbook that every reader fills: the sheets and their order, the header block,
// the heading row, the input cells and the price, quantity and subtotal formulas.
// The readers differ in a few switches, all held in LayoutVariant; each step here is
// one guarded step of a reader, so that the reader can report a failure with its own
// title and go on.
#pragma once

#include "converter/conversion.hpp"

#include <optional>
#include <string>

namespace converter {

inline constexpr const char* kPositionsSheet = "Positionsteil";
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
    /// Only GAEB 90 creates "Fehlerhafte Zeilen" (with LogFaultyLines).
    bool hasFaultySheet = true;

    static LayoutVariant forKind(SourceKind kind);
};

/// One run's sheets and row cursors. Each cursor is the next row to write and only grows.
class WorkbookLayout {
public:
    WorkbookLayout(ConversionContext& context, LayoutVariant variant);

    ConversionContext& context() { return ctx_; }
    const LayoutVariant& variant() const { return variant_; }
    const ConversionOptions& options() const { return ctx_.options; }

    host::Worksheet* positionsSheet = nullptr;  ///< `PositionsSheet`
    host::Worksheet* subtotalsSheet = nullptr;  ///< `SubtotalsSheet`
    host::Worksheet* notesSheet = nullptr;      ///< `NotesSheet`
    host::Worksheet* faultySheet = nullptr;     ///< `FaultySheet`
    host::Worksheet* rulesSheet = nullptr;      ///< `RulesSheet`

    int positionRow = 8;  ///< `PositionRow` (7 while the headings are written)
    int subtotalRow = 2;  ///< `SubtotalRow`
    int notesRow = 1;     ///< `NotesRow`
    int faultyRow = 1;    ///< `FaultyRow`
    int rulesRow = 1;     ///< `RulesRow`
    /// Exchange phase as read (81 … 84, 80 for XML descriptions); 0 until known.
    int phase = 0;
    /// The OZ mask as the source gives it (header row 5). The finishing widens column A
    /// for a long XML mask; when a reader leaves this empty, B5 is read instead.
    std::string ozMask;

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

    /// Headings step 1: the texts of row 7 (G and H with UseCalcColumns, except in a
    /// GAEB 90 bid), and G:H grey when written.
    void writeHeadingTexts();
    /// Headings step 2: alignment, widths and number formats of C and E to H.
    void formatPriceColumns();
    /// Headings step 3: colour, box, bold and centre of the written heading cells; then
    /// `PositionRow` = 8.
    void styleHeadings();
    /// The three steps in a row, for callers that guard them as one.
    void writeHeadings();
    /// Whether G and H carry "Basispreis" and "Faktor".
    bool hasCalcColumns() const;
    /// The phase that carries the bidder's prices.
    bool isBid() const { return phase == 84; }

    /// An input cell: the value, colour index 34 and a hairline box.
    void writeInputCell(int row, int column, double value);
    /// The price cells of a tender position row: E (and G, H) as the options say, and
    /// F's total formula unless `withTotal` is false. A price the file already carries
    /// goes into the input cell (G with UseCalcColumns, else E).
    void writeTenderPrices(int row, std::optional<double> knownUnitPrice = std::nullopt, bool withTotal = true);
    /// The cells of a bid position row: the prices from the file and the quantity formula.
    void writeBidPrices(int row, std::optional<double> unitPrice, std::optional<double> totalPrice);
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

    /// A line of the notes sheet, column A, then `NotesRow` + 1.
    void appendNote(const std::string& line);
    /// A faulty source line, whole, in column A of "Fehlerhafte Zeilen".
    void appendFaultyLine(const std::string& line);
    /// A contractual-rule line in column A of "Regelungen".
    void appendRule(const std::string& line);

private:
    host::Worksheet& addNamedSheet(const char* name);
    ConversionContext& ctx_;
    LayoutVariant variant_;
};

}  // namespace converter
