// The plain text of a rich-text document, one line per paragraph, as the texts of a
// GAEB 2000 bill need it. Text that is not rich text comes back unchanged, split at its
// line breaks.
//
//     RichTextReader richText("CP1252");   // one for the bill, in its ANSI code page
//     richText.lines("{\\rtf1{\\fonttbl{\\f0 Arial;}}Gr\\'fc\\'dfe\\par Zeile 2\\par}")
//         // {"Grüße", "Zeile 2"}
//     richText.lines("eins\r\nzwei")   // {"eins", "zwei"}
//
// Understood: \'xx (a byte in the ANSI code page), \uN with its fallback characters
// skipped (\ucN, default 1), \par, \line, \sect and \row as line ends, \tab and \cell as
// tabs, the escaped characters \\ \{ \} \~ \_ \- and the typographic quotes, dashes and
// bullets. Skipped with all they hold: the font, colour and style tables, the document
// information, pictures, bookmarks, headers and footers, and every {\* ...} destination.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace converter::gaeb2000 {

/// Whether the text is a rich-text document: after leading blanks it begins "{\rtf".
bool isRichText(std::string_view text);

/// Reads the rich texts of one bill. It holds what each byte of the bill's ANSI code page
/// reads as, made once for the bill: opening the code-page conversion for every escaped
/// character (\'f6) of every long text cost more than all the rest of the reading.
class RichTextReader {
public:
    explicit RichTextReader(const std::string& ansiCodePage);

    /// The plain text of a rich-text document, paragraphs separated by "\n".
    std::string plainText(std::string_view rtf) const;
    /// The lines of the text's plain form. A final line break adds no empty line.
    std::vector<std::string> lines(std::string_view text) const;

    /// Each byte of the code page in UTF-8.
    using ByteTexts = std::array<std::string, 256>;

private:
    ByteTexts byteTexts_;
};

}  // namespace converter::gaeb2000
