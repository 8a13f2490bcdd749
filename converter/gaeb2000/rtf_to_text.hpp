// `RTFtoText`: the plain text of a rich-text document, one line per paragraph, as the
// texts of a GAEB 2000 bill need it. Text that is not rich text comes back unchanged,
// split at its line breaks.
//
//     RTFtoText("{\\rtf1{\\fonttbl{\\f0 Arial;}}Gr\\'fc\\'dfe\\par Zeile 2\\par}", "CP1252")
//         // {"Grüße", "Zeile 2"}
//     RTFtoText("eins\r\nzwei", "CP1252")   // {"eins", "zwei"}
//
// Understood: \'xx (a byte in the ANSI code page), \uN with its fallback characters
// skipped (\ucN, default 1), \par, \line, \sect and \row as line ends, \tab and \cell as
// tabs, the escaped characters \\ \{ \} \~ \_ \- and the typographic quotes, dashes and
// bullets. Skipped with all they hold: the font, colour and style tables, the document
// information, pictures, bookmarks, headers and footers, and every {\* ...} destination.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace converter::gaeb2000 {

/// Whether the text is a rich-text document: after leading blanks it begins "{\rtf".
bool isRichText(std::string_view text);

/// The plain text of a rich-text document, paragraphs separated by "\n".
std::string rtfPlainText(std::string_view rtf, const std::string& ansiCodePage);

/// The lines of the text's plain form. A final line break adds no empty line.
std::vector<std::string> RTFtoText(std::string_view text, const std::string& ansiCodePage);

}  // namespace converter::gaeb2000
