// Trimming, cutting and upper-casing texts: the one home of these helpers, so that a file
// format's rule ("a record pads with spaces", "every control byte of a line is a blank")
// picks its helper by name instead of keeping its own copy.
//
// Which blanks a trim takes is in its name:
//
//     trimSpaces("  Beton  ")                        // "Beton"; only the space character
//     trimSpaceAndControls("\t \x01 83 \r\n")          // "83"; every byte up to 32
//     trimSpacesTabsAndTrailingBreaks(" 1,5\t\r\n")  // "1,5"; what typing or pasting leaves
//     asciiUpper("[Bez]")                            // "[BEZ]"
//     cutToChars("Größe", 3)                         // "Grö"
//
// The trims return views into the text they are given: keep that text alive while the
// view is used.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace common {

/// Without the space character (and nothing else) at either end: fixed-width records pad
/// their fields with spaces, and a tab there is data.
std::string_view trimSpaces(std::string_view text);
/// Without the spaces at the end only.
std::string_view trimSpacesRight(std::string_view text);

/// Without the space and every control character (codes 0 to 32: tabs, line breaks, stray
/// control bytes) at either end, as a spreadsheet's TRIM of a pasted text and the keyword
/// lines of a bill file take them.
std::string_view trimSpaceAndControls(std::string_view text);
/// The same at the start only.
std::string_view trimSpaceAndControlsLeft(std::string_view text);
/// The same at the end only.
std::string_view trimSpaceAndControlsRight(std::string_view text);

/// Without spaces and tabs at either end and without line breaks (CR, LF) at the end: the
/// padding a number typed or pasted into a cell may carry. Other control bytes stay, so
/// that such a text is no number.
std::string_view trimSpacesTabsAndTrailingBreaks(std::string_view text);

/// The text with the letters a to z turned into A to Z; every other byte unchanged
/// (umlauts too: for those see upperCase in codepage.hpp).
std::string asciiUpper(std::string_view text);
/// One character so: a to z become A to Z, every other byte stays.
constexpr char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

/// The first `count` characters (code points) of UTF-8 text; all of it when it is shorter.
/// Never splits a character.
std::string cutToChars(std::string_view text, std::size_t count);

}  // namespace common
