// Cell addresses as formulas, ranges and files write them: a column of letters and a row
// of digits, each fixed by a "$" before it, within the sheet's bounds of 1,048,576 rows and
// 16,384 columns (XFD).
//
//     parseAddressPart("$C$12")   // column 3, row 12, both fixed
//     parseAddressPart("C")       // column 3, no row (one side of "C:E")
//     parseAddressPart("7")       // row 7, no column (one side of "7:9")
//     scanAddressPart("B2+1")     // column 2, row 2, two characters long
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace host {

inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxColumns = 16384;

/// Column letters for a number from 1 ("A", "Z", "AA").
std::string columnName(int column);
/// The number of column letters ("A" and "a" are 1); 0 when they are not letters or lie
/// past the last column.
int columnNumber(std::string_view letters);

/// One side of an address: a column, a row or both. An absent part is 0.
struct AddressPart {
    int column = 0;
    int row = 0;
    bool columnFixed = false;  ///< "$C"
    bool rowFixed = false;     ///< "C$12"

    bool isCell() const { return column != 0 && row != 0; }
};

struct ScannedAddress {
    AddressPart part;
    std::size_t length = 0;  ///< the characters the address takes
};

/// The address part at the start of `text`, up to the first character that cannot
/// continue it. Nothing when there is neither column nor row, when a "$" stands before
/// nothing ("$C$", "$$8"), or when the letters or digits lie outside the sheet.
std::optional<ScannedAddress> scanAddressPart(std::string_view text);

/// `text` as one address part and nothing else; nothing as scanAddressPart, or when
/// characters follow the part.
std::optional<AddressPart> parseAddressPart(std::string_view text);

}  // namespace host
