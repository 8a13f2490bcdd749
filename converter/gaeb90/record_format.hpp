// The GAEB 90 line: record type in columns 1-2, the record's body in columns 3-80.
// Fields are cut from the raw OEM bytes by their byte columns; only then are text
// fields turned into UTF-8. Number fields are read with the locale's decimal separator.
//
//     RecordLine line = RecordLine::fromRaw("21010010   NNN         00000125500m2  ...");
//     line.field(3, 9);                       // "010010   " (columns 3-11)
//     OzMask mask("11PPPPI00");
//     mask.displayedOz("010010   ");          // "01.0010"
//     readQuantity("00000125500", locale);    // 125.5
#pragma once

#include "common/locale_settings.hpp"
#include "common/text.hpp"  // the trims the reader uses beside these rules

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace converter::gaeb90 {

/// Width of a record line without its line end.
inline constexpr std::size_t kLineWidth = 80;
/// Width of a record's body, the line after its record number (columns 3-80).
inline constexpr std::size_t kBodyWidth = 78;
/// Ctrl-Z where a line would begin ends the data.
inline constexpr char kEndOfFile = '\x1a';

/// One line of the normalised copy, as raw OEM bytes.
struct RecordLine {
    std::string type;  ///< the record number as written: up to 2 bytes
    std::string body;  ///< the rest of the line: up to 78 bytes (columns 3-80)

    /// Splits a line (without its line end); bytes beyond column 80 are dropped.
    static RecordLine fromRaw(std::string_view raw);
    /// The whole line as it stood, record number included.
    std::string whole() const { return type + body; }
    /// The bytes of columns `column` .. `column + width - 1` (1-based line columns,
    /// so 3 is the body's first byte). Shorter or empty when the line ends early.
    std::string field(std::size_t column, std::size_t width) const;
};

/// The record type as a number: optional leading blanks, then decimal digits ("21",
/// " 5"). Nothing for anything else (letters, an empty type, "5 ").
std::optional<int> recordNumber(std::string_view type);

/// The OZ mask of record 00 and the widths of its parts.
class OzMask {
public:
    OzMask() = default;
    /// Counts "1" to "4", "P" and "I" in the 9 mask characters; others count for nothing.
    explicit OzMask(std::string_view mask);

    const std::string& text() const { return text_; }
    int level(int n) const { return widths_[static_cast<std::size_t>(n - 1)]; }  ///< n = 1 … 4
    int positionWidth() const { return widths_[4]; }
    int indexWidth() const { return widths_[5]; }

    /// The displayed OZ of a position from its 9-byte OZ field (not trimmed): the level
    /// parts and the position part joined with ".", then "." + index when the last
    /// index column holds something; at most 15 characters.
    std::string displayedOz(std::string_view field) const;
    /// The dotted OZ of a group, as the sheets show it, from its trimmed OZ: the level parts
    /// joined with "." when its length is exactly the sum of the first 1, 2, 3 or 4
    /// level widths, else empty.
    std::string groupOz(std::string_view trimmedOz) const;

private:
    std::string text_;
    std::array<int, 6> widths_{};
};

/// The label of a position kind ("NNN" -> "*** Normalposition, Typ NNN"); empty for an
/// unknown kind.
std::string_view positionKindLabel(std::string_view kind);
/// Whether a tender position of this kind gets a total price: not an alternative (first
/// letter "A", as in "ANN"), not a provisional position without total (second letter
/// "E", as in "NEN"). Any other kind gets one, a blank or unknown one too; an empty
/// kind (a line that ends before it) gets none.
bool positionKindHasTotal(std::string_view kind);

/// Every tab becomes a blank.
std::string tabsToBlanks(std::string_view text);

/// Quantity 8.3 (11 digits, no sign): first 8 + decimal separator + last 3, converted.
/// Throws EConvertError when it is not a number (a blank field included).
double readQuantity(std::string_view digits, const common::LocaleSettings& locale);

/// The text of a signed amount: the first `integerDigits` digits, the decimal
/// separator, the rest; "-" in front when the sign column holds "-"; blanks on both
/// ends removed. Empty when nothing but the separator is left (a blank field).
///
///     amountText(' ', "00001234500", 8, ',')  // "00001234,500"
std::string amountText(char sign, std::string_view digits, std::size_t integerDigits, char separator);
/// The amount of such a text, rounded half away from zero to `decimals` places.
/// Throws EConvertError when it does not convert.
double amountValue(std::string_view text, int decimals, const common::LocaleSettings& locale);

/// The locale's number conversion for the fixed number layouts: blanks at both ends,
/// an optional "-", digits and at most one decimal separator. Throws EConvertError.
double strictNumber(std::string_view text, const common::LocaleSettings& locale);

}  // namespace converter::gaeb90
