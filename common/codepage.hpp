// Conversions between the Windows code pages that GAEB files are written in and the
// UTF-8 used everywhere inside the programs.
#pragma once

#include <string>
#include <string_view>

namespace common {

/// The two code-page settings: OEM for GAEB 90 text fields, ANSI for GAEB 2000 files and RTF.
struct CodePages {
    std::string oem = "CP850";
    std::string ansi = "CP1252";
};

/// Bytes in `codePage` (an iconv name such as "CP850") to UTF-8. A byte the code page does
/// not define becomes U+FFFD. Throws EConvertError for an unknown code page.
///
///     toUtf8("\x84", "CP850")  // "ä"
std::string toUtf8(std::string_view bytes, const std::string& codePage);

/// As toUtf8, but the text is converted where it lies: a whole file is not held twice.
/// Room reserved beyond the text takes what the conversion adds.
void toUtf8InPlace(std::string& text, const std::string& codePage);

/// UTF-8 to bytes in `codePage`. A character the code page lacks becomes "?", never a
/// silent drop. Invalid UTF-8 is first repaired as by validUtf8.
std::string fromUtf8(std::string_view text, const std::string& codePage);

/// The text with every invalid UTF-8 sequence replaced by U+FFFD.
std::string validUtf8(std::string_view text);
bool isValidUtf8(std::string_view text);

/// Appends one code point as UTF-8. A surrogate, a negative value or one beyond U+10FFFF
/// becomes U+FFFD, so the text stays valid whatever the source claimed.
///
///     std::string s; appendCodePoint(s, 0xE4);  // "ä"
void appendCodePoint(std::string& out, long codePoint);

/// Number of code points in valid UTF-8 text.
std::size_t codePointCount(std::string_view text);
/// The first `count` code points (the whole text when it is shorter); never splits one.
std::string_view utf8Prefix(std::string_view text, std::size_t count);
/// From code point `start`, at most `count` code points.
std::string_view utf8Substr(std::string_view text, std::size_t start, std::size_t count = std::string_view::npos);

/// Upper case for ASCII letters and the German umlauts, for case-insensitive searches.
std::string upperCase(std::string_view text);

}  // namespace common
