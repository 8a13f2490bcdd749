/*
 * Moves the relative references of a formula text by a row and column distance, as filling a
 * formula does. The text is scanned once, left to right. Quoted text and bracketed references are
 * copied unchanged. Function and sheet names are copied unchanged. Any other run of word
 * characters that parses as a cell, a whole column or a whole row is moved, or replaced by "#REF!"
 * when it leaves the sheet.
 */
#include "common/host/xlsx/xlsx_shared_formulas.hpp"

#include "common/host/formulas/quoted_text.hpp"
#include "common/host/model/workbook.hpp"
#include "common/host/xlsx/xlsx_nodes.hpp"

#include <algorithm>
#include <cctype>

namespace host::xlsx {

std::string shiftFormula(std::string_view f, int rows, int columns)
{
    std::string out;
    out.reserve(f.size() + 8);
    // "$", ".", "\" and bytes of UTF-8 sequences belong to a token, so that a name like "A1.B" or
    // a non-ASCII name is never split into a reference.
    auto isWordChar = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '$' || c == '_' || c == '.' || c == '\\' ||
               static_cast<unsigned char>(c) >= 0x80;
    };
    // The last non-blank character already written tells whether a ":" precedes the token, as in
    // "C :E".
    auto lastSignificant = [&]() -> char {
        for (std::size_t k = out.size(); k-- > 0;)
            if (out[k] != ' ') return out[k];
        return 0;
    };
    std::size_t i = 0;
    while (i < f.size()) {
        char ch = f[i];
        if (ch == '"' || ch == '\'') {  // string literal or quoted sheet name, kept as is
            const std::size_t close = closingQuote(f, i);
            // An unclosed quote keeps the rest of the text as it is.
            const std::size_t j = close == std::string_view::npos ? f.size() : close + 1;
            out.append(f.substr(i, j - i));
            i = j;
            continue;
        }
        if (ch == '[') {  // structured or external reference, kept as is
            std::size_t j = i;
            int depth = 0;
            // Depth counts nested brackets, as in "[Table1[[#Data],[Amount]]]". An unclosed
            // bracket copies to the end.
            while (j < f.size()) {
                if (f[j] == '[') ++depth;
                if (f[j] == ']' && --depth == 0) break;
                ++j;
            }
            j = std::min(j + 1, f.size());
            out.append(f.substr(i, j - i));
            i = j;
            continue;
        }
        if (!isWordChar(ch)) {
            out += ch;
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < f.size() && isWordChar(f[j])) ++j;
        std::string_view token = f.substr(i, j - i);
        char next = j < f.size() ? f[j] : 0;
        // A bare column or row number counts as a reference only beside ":". So "7" in
        // "ROUND(E8,7)" stays, while "7:9" moves.
        bool rangeSide = next == ':' || lastSignificant() == ':';
        i = j;
        if (next == '(' || next == '!') {  // a function's or a sheet's name
            out.append(token);
            continue;
        }
        // A token that is no address takes a default part and falls through to being copied as is.
        const AddressPart part = parseAddressPart(token).value_or(AddressPart{});
        const bool absColumn = part.columnFixed, absRow = part.rowFixed;
        const int column = part.column;
        const long long row = part.row;

        // A moved value below 1 or past the sheet's last row or column returns 0. The piece then
        // stays empty and becomes "#REF!": "E1" moved by -1 row gives "#REF!".
        auto moved = [](long long value, bool fixed, int by, long long max) -> long long {
            if (fixed) return value;
            value += by;
            return value < 1 || value > max ? 0 : value;
        };
        std::string piece;
        bool ref = false;
        if (column && row >= 1) {  // a cell: C8, $C8, C$8, $C$8
            long long c = moved(column, absColumn, columns, kMaxColumns);
            long long r = moved(row, absRow, rows, kMaxRows);
            ref = true;
            if (c && r)
                piece =
                    (absColumn ? "$" : "") + columnName(static_cast<int>(c)) + (absRow ? "$" : "") + std::to_string(r);
        } else if (rangeSide && column && !row) {  // a whole column: C:E
            long long c = moved(column, absColumn, columns, kMaxColumns);
            ref = true;
            if (c) piece = (absColumn ? "$" : "") + columnName(static_cast<int>(c));
        } else if (rangeSide && !column && row >= 1) {  // whole rows: 7:9
            long long r = moved(row, absRow, rows, kMaxRows);
            ref = true;
            if (r) piece = (absRow ? "$" : "") + std::to_string(r);
        }
        if (!ref)
            out.append(token);
        else
            out += piece.empty() ? "#REF!" : piece;
    }
    return out;
}

}  // namespace host::xlsx
