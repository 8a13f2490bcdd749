// The GAEB 2000 keyword format: how markers and keys are found in a line, how a field's
// value is cut out of its line, how bare ordinal numbers get their dots, how numbers of
// the file are read, and how a file becomes a list of UTF-8 lines.
//
//     holdsKey("  [bez]Haus A[END]", "[Bez]")        // true
//     fieldValue("[bez]Haus A[END]", "[Bez]")         // "Haus A"
//     formatBereich("0102", "224")                    // "01.02."
//     formatPosition("01020010", "224")               // "01.02.0010"
//     readFileNumber("1,000") == readFileNumber("1.000")  // both 1
#pragma once

#include "common/text.hpp"  // the trims and cuts the reader uses beside these rules

#include <string>
#include <string_view>
#include <vector>

namespace converter::gaeb2000 {

/// Byte position of the first occurrence of `key` in `text`, letter case ignored, or npos.
std::size_t findNoCase(std::string_view text, std::string_view key, std::size_t from = 0);

/// Whether the line holds the marker or key anywhere, letter case ignored.
bool holdsKey(std::string_view line, std::string_view key);

/// The line without the first occurrence of the key (letter case
/// ignored); the line unchanged when the key is absent.
std::string deleteLineKey(std::string_view key, std::string_view line);

/// The value of a one-line field: the key removed, then the first "[end]" removed.
/// Not trimmed.
std::string fieldValue(std::string_view line, std::string_view key);

/// An area number dotted by the mask ("01" with "224" gives "01.").
/// Empty when number or mask is empty. Throws EConvertError for a mask character that is
/// not a digit.
std::string formatBereich(std::string_view number, std::string_view mask);
/// A position number dotted by the mask ("01020010" with "224" gives
/// "01.02.0010"). Same failures as formatBereich.
std::string formatPosition(std::string_view number, std::string_view mask);

/// A [Menge], [EP] or [GB] value. Files write the decimal separator as "." or "," and no
/// thousands separators, so either character is taken as the decimal separator and a file
/// gives the same number under every locale. Blanks around the number are ignored.
/// Throws EConvertError ("'x' ist kein gültiger Gleitkommawert") for anything else,
/// the empty text included.
double readFileNumber(std::string_view text);

/// Splits at CR LF, LF and a lone CR. A final line break adds no empty line.
std::vector<std::string> splitLines(std::string_view text);
/// As splitLines, the lines as views into `text`.
std::vector<std::string_view> splitLineViews(std::string_view text);

/// The file's bytes as UTF-8: a byte-order mark selects UTF-8 or UTF-16 (LE or BE),
/// otherwise the bytes are read in the ANSI code page. Invalid sequences become U+FFFD.
std::string decodeKeywordFile(std::string bytes, const std::string& ansiCodePage);

}  // namespace converter::gaeb2000
