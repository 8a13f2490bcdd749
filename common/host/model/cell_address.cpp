/*
 * Converts between column letters and numbers and reads one side of a cell address ("$C$12", "C",
 * "7") from the start of a text, keeping columns and rows within the sheet's bounds.
 * scanAddressPart stops at the first character that cannot continue the address and reports how
 * many it took; parseAddressPart accepts only a text that is that address and nothing more.
 */
#include "common/host/model/cell_address.hpp"

namespace host {

namespace {

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// More digits than the last row has can never be a row, and would overflow the sum.
constexpr std::size_t kMaxRowDigits = 7;

}  // namespace

// Bijective base 26: subtracting 1 before each step makes 26 give "Z" rather than a zero digit; 28
// gives rem 1 ("B"), then column 1 gives rem 0 ("A"), so "AB". A column below 1 gives "".
std::string columnName(int column)
{
    std::string name;
    while (column > 0) {
        int rem = (column - 1) % 26;
        name.insert(name.begin(), static_cast<char>('A' + rem));
        column = (column - 1) / 26;
    }
    return name;
}

int columnNumber(std::string_view letters)
{
    int n = 0;
    for (char c : letters) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        if (c < 'A' || c > 'Z') return 0;
        // Checked after each letter, so n stays small: "XFD" is 16384 and passes, while "XFE"
        // returns 0.
        n = n * 26 + (c - 'A' + 1);
        if (n > kMaxColumns) return 0;
    }
    return n;
}

std::optional<ScannedAddress> scanAddressPart(std::string_view text)
{
    ScannedAddress scanned;
    AddressPart& part = scanned.part;
    std::size_t i = 0;

    part.columnFixed = i < text.size() && text[i] == '$';
    if (part.columnFixed) ++i;
    const std::size_t letters = i;
    while (i < text.size() && isAsciiLetter(text[i])) ++i;
    if (i > letters) {
        part.column = columnNumber(text.substr(letters, i - letters));
        if (part.column == 0) return std::nullopt;
    } else if (part.columnFixed && (i >= text.size() || text[i] == '$')) {
        return std::nullopt;  // "$" before nothing, or "$$8"
    }

    // A "$" after letters fixes the row; with no letters the leading "$" was taken as the column's
    // and is moved to the row below.
    part.rowFixed = i < text.size() && text[i] == '$' && part.column != 0;
    if (part.rowFixed) ++i;
    if (part.columnFixed && part.column == 0) {
        part.rowFixed = true;  // "$7": with no column, the "$" fixes the row
        part.columnFixed = false;
    }
    const std::size_t digits = i;
    while (i < text.size() && isDigit(text[i])) ++i;
    if (i > digits) {
        if (i - digits > kMaxRowDigits) return std::nullopt;
        long row = 0;
        for (std::size_t k = digits; k < i; ++k) row = row * 10 + (text[k] - '0');
        if (row < 1 || row > kMaxRows) return std::nullopt;
        part.row = static_cast<int>(row);
    } else if (part.rowFixed) {
        return std::nullopt;  // "$C$"
    }

    // Neither letters nor digits, as in "" or "+1".
    if (part.column == 0 && part.row == 0) return std::nullopt;
    scanned.length = i;
    return scanned;
}

std::optional<AddressPart> parseAddressPart(std::string_view text)
{
    auto scanned = scanAddressPart(text);
    if (!scanned || scanned->length != text.size()) return std::nullopt;
    return scanned->part;
}

}  // namespace host
