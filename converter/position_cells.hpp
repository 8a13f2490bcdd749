// The cells of a position row beside its OZ, as a reader hands them to the positions
// sheet. The reader says what a position carries; the layout alone knows which column
// takes each value, which cells are the bidder's input cells and which formulas go with
// them.
//
//     converter::TenderPositionCells cells;
//     cells.quantity = 12.5;
//     cells.unit = "m2";
//     cells.kindLabel = "*** Normalposition, Typ NNN";
//     layout.beginPosition("01.02.0010");   // the OZ first: a value that cannot be read
//     layout.completePosition(cells);       // leaves the row with its OZ
#pragma once

#include <optional>
#include <string>

namespace converter {

/// A position of a bill to be priced: what the bill says of it, and the input cells the
/// bidder fills.
struct TenderPositionCells {
    std::optional<double> quantity;  ///< none: still to be measured, its cell stays empty
    std::string unit;
    std::optional<double> knownUnitPrice;  ///< a price the bill already carries, into the input cell
    bool withTotal = true;                 ///< the total formula; none for a position never summed
    std::optional<std::string> kindLabel;  ///< red in the text column; none leaves it to the short text
};

/// A position of a bid read back: the prices the bidder offered.
struct BidPositionCells {
    std::optional<double> unitPrice;
    std::optional<double> total;
    /// The quantity as total / unit price; a bid carries no quantity of its own.
    bool quantityFromPrices = true;
    /// The unit price stays in the bidder's input cells (with the calculation columns the
    /// base price and factor 1), so that the bid can be priced anew.
    bool unitPriceAsInput = false;
    std::optional<std::string> kindLabel;  ///< red in the text column, as for a tender
};

}  // namespace converter
