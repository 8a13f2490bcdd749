// How a text line is cut into rows of the workbook. Lengths count characters (code
// points), never bytes, and no cut splits a character.
//
//     sliceRows(std::string(300, 'x'), 140)     // 140, 140 and 20 characters
//     wrapAtBlanks("aaa bbb", 4)                 // {"aaa "}, rest "bbb"
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace converter::gaeb2000 {

/// Short-text rows: slices of `width` characters, each with its leading blanks removed;
/// what remains after the full slices comes unchanged. A line of at most `width`
/// characters gives one row with its leading blanks removed (a line of blanks gives an
/// empty row); an empty line gives none.
std::vector<std::string> sliceRows(std::string_view line, std::size_t width);

/// A line wrapped at blanks: while it is longer than `width`, the piece up to the last
/// blank among its first `width` characters (or `width` characters when there is none)
/// with leading blanks removed; the blank stays at the piece's end.
struct WrappedLine {
    std::vector<std::string> pieces;
    std::string rest;  ///< what is left, at most `width` characters, not yet trimmed
};
WrappedLine wrapAtBlanks(std::string_view line, std::size_t width);

}  // namespace converter::gaeb2000
