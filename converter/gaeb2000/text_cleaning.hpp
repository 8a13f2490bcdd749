// Cleaning of a long text before it becomes plain text: pictures, tabs, the field
// tokens of text templates and the escaped brackets and euro sign of the format.
//
//     removePictures("{\\rtf1 a{\\pict 0a0b}b}")   // "{\\rtf1 ab}"
//     cleanLongText("TB61x&#91;1&#93;")          // "x[1]"
#pragma once

#include <string>
#include <string_view>

namespace converter::gaeb2000 {

/// Every occurrence of `from` replaced by `to`, in one pass.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);

/// Removes every group that begins "{\pict" up to its matching closing brace; a group
/// that is never closed is removed to the end of the text.
std::string removePictures(std::string_view text);

/// The long-text cleaning in its order: pictures, leading CR LF pairs, "\tab", tab
/// characters, "TB61" to "TB80", "Feld61" to "Feld80", then "&#91;" "&#93;" "&#128;"
/// to "[", "]" and "Euro".
std::string cleanLongText(std::string text);

/// "\tab" and tab characters removed (the notes' cleaning).
std::string removeTabs(std::string_view text);

}  // namespace converter::gaeb2000
