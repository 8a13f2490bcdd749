// The priced sheet "Positionsteil" read as positions: one typed record per position row,
// built from the cells' values, not from what they show. A unit price of 12.345 shown with
// two decimals is 12.345 here, and a negative price keeps its sign whatever the format.
// Every bid file is written from these records, and the bid check runs over them.
//
//     wizard::PricedSheet sheet = wizard::readPricedSheet(book.positionsSheet(), 8);
//     for (const wizard::BidPosition& p : sheet.positions)
//         p.oz;             // "01.02.0010"
//         p.unitPrice;      // {Number, 12.345}
//
// A position row holds an ordinal number in column A and a quantity, unit, price or kind
// label beside it. The rows under it whose column A is empty are its texts, up to the next
// position or area title.
#pragma once

#include "common/host/model/workbook.hpp"
#include "common/positions_sheet.hpp"

#include <functional>
#include <string>
#include <vector>

namespace wizard {

using common::positions_sheet::PositionKind;

/// What a cell of a number column holds.
struct CellNumber {
    enum class State { Empty, Number, Text, Error };
    State state = State::Empty;
    double value = 0;  ///< Number
    std::string text;  ///< Text: the cell's text; Error: the error value ("#DIV/0!"), or the
                       ///< formula ("=...") when it has no result to read

    bool isEmpty() const { return state == State::Empty; }
    bool isNumber() const { return state == State::Number; }
    /// Empty, or a number that is 0.
    bool isBlankOrZero() const { return isEmpty() || (isNumber() && value == 0); }
};

struct BidPosition {
    int sheetRow = 0;
    std::string oz;  ///< column A as it stands
    PositionKind kind = PositionKind::Normal;
    std::string kindLabel;              ///< column B when the converter's label stands there
    std::string shortText;              ///< column B of the position's row, when it is text of the bill
    std::vector<std::string> textRows;  ///< column B of the rows under it, trimmed
    std::vector<int> textSheetRows;     ///< the sheet row of each of them
    CellNumber quantity;
    std::string unit;  ///< trimmed
    CellNumber unitPrice, total;

    bool carriesTotal() const { return common::positions_sheet::carriesTotal(kind); }
};

/// A row whose content belongs to a position but stands where none can take it.
struct StrayRow {
    enum class Kind {
        PricedWithoutOz,      ///< quantity, unit and unit price, but no ordinal number
        TextUnderNoPosition,  ///< a text that does not stand under its position (a sorted sheet)
    };
    Kind kind;
    int sheetRow;
    std::string text;
};

/// A row of the header block above the positions: "Projektname:" and its value.
struct HeaderRow {
    std::string label;  ///< column A, trimmed
    std::string value;  ///< column B
};

struct PricedSheet {
    int firstRow = 0;                         ///< the row of the first position, as chosen
    std::vector<HeaderRow> headerRows;        ///< labelled rows above the first position row
    std::vector<BidPosition> positions;       ///< from the first row on, in sheet order
    std::vector<BidPosition> aboveFirstRow;   ///< positions above the first row: not in the bid
    std::vector<StrayRow> strayRows;          ///< in sheet order
};

/// Whether a text reads as an ordinal number, as the converter writes one into column A.
bool looksLikeOz(std::string_view text);

/// Reads the sheet from its first row to its last. `progress`, when given, is told each
/// row read.
PricedSheet readPricedSheet(const host::Worksheet& sheet, int firstRow,
                            const std::function<void(int row)>& progress = {});

/// What a number cell holds: its value, the value its formula computed, its text, or the
/// error value it shows.
CellNumber readCellNumber(const host::Worksheet& sheet, int row, int column);

}  // namespace wizard
