/*
 * Splits fixed-width GAEB 90 lines into a two-byte record type and a body, and reads their fields
 * by 1-based column. It also turns the OZ mask's letter counts into dotted position and group
 * numbers, maps position kinds to labels and to whether they carry a total, and converts digit
 * fields into checked numbers. Fields are cut through copyOf, which gives a shorter or empty view
 * past a line's end instead of failing. Every number passes strictNumber, so a malformed field
 * surfaces as common::EConvertError.
 */
#include "converter/gaeb90/record_format.hpp"

#include "common/errors.hpp"

#include <algorithm>

namespace converter::gaeb90 {

namespace {

/// The n bytes of `text` from byte `start` on (1-based); shorter or empty at the end.
std::string_view copyOf(std::string_view text, std::size_t start, std::size_t count)
{
    // Start 0 or past the end gives empty; substr clamps the count, so "abc" from 2 for 5 gives
    // "bc".
    if (start == 0 || start > text.size()) return {};
    return text.substr(start - 1, count);
}

struct KindLabel {
    std::string_view code;
    std::string_view label;
};

// The position kinds the converter labels and the bid wizard recognises again.
constexpr KindLabel kKindLabels[] = {
    {"NNN", "*** Normalposition, Typ NNN"},
    {"NEN", "*** Bedarfsposition ohne G-Preis, Typ NEN"},
    {"NMN", "*** Bedarfsposition mit G-Preis, Typ NMN"},
    {"ANN", "*** Alternativposition, Typ ANN"},
    {"GNN", "*** Grundposition, Typ GNN"},
    {"NNL", "*** Leitende Position, Typ NNL"},
};

/// A letter at one place of the 3-letter kind (0 is the first).
struct KindLetter {
    std::size_t place;
    char letter;
};

// The kind letters that leave a position without a total, so that no sum counts it: an
// alternative ("A" first, as in ANN) is priced in place of its base position, not
// beside it, and a provisional position without total ("E" second, as in NEN) is priced
// only for the case that it is ordered.
constexpr KindLetter kWithoutTotal[] = {
    {0, 'A'},
    {1, 'E'},
};

// The message quotes the field as given, before trimming.
[[noreturn]] void notANumber(std::string_view text)
{
    throw common::EConvertError("'" + std::string(text) + "' ist kein gültiger Gleitkommawert");
}

}  // namespace

RecordLine RecordLine::fromRaw(std::string_view raw)
{
    RecordLine line;
    // Bytes beyond kLineWidth are dropped before the type and body are split.
    raw = raw.substr(0, kLineWidth);
    line.type = std::string(raw.substr(0, 2));
    if (raw.size() > 2) line.body = std::string(raw.substr(2));
    return line;
}

std::string RecordLine::field(std::size_t column, std::size_t width) const
{
    // Columns count from the line's start, so body byte 1 is column 3; columns 1 and 2 belong to
    // the type and give an empty field.
    if (column < 3) return {};
    return std::string(copyOf(body, column - 2, width));
}

std::optional<int> recordNumber(std::string_view type)
{
    // Leading blanks are skipped, so " 1" gives 1 and "21" gives 21; an all-blank type, a trailing
    // blank as in "1 ", or any other non-digit gives nullopt.
    std::size_t i = 0;
    while (i < type.size() && type[i] == ' ') ++i;
    if (i == type.size()) return std::nullopt;
    int value = 0;
    for (; i < type.size(); ++i) {
        if (type[i] < '0' || type[i] > '9') return std::nullopt;
        value = value * 10 + (type[i] - '0');
    }
    return value;
}

OzMask::OzMask(std::string_view mask) : text_(mask)
{
    static constexpr std::string_view letters = "1234PI";
    for (char c : mask.substr(0, 9)) {
        auto at = letters.find(c);
        if (at != std::string_view::npos) ++widths_[at];
    }
}

std::string OzMask::displayedOz(std::string_view f) const
{
    const std::size_t w1 = static_cast<std::size_t>(widths_[0]), w2 = static_cast<std::size_t>(widths_[1]),
                      w3 = static_cast<std::size_t>(widths_[2]), w4 = static_cast<std::size_t>(widths_[3]),
                      wP = static_cast<std::size_t>(widths_[4]), wI = static_cast<std::size_t>(widths_[5]);
    std::string oz;
    // Each level's digits are cut in turn and joined with dots. With w1 = 2, w2 = 1 and wP = 4,
    // the field "0110010" gives "01.1.0010".
    if (w1 > 0) {
        oz.append(copyOf(f, 1, w1));
        oz += '.';
    }
    if (w1 > 0 && w2 == 0 && w3 == 0 && wP > 0) oz.append(copyOf(f, w1 + 1, wP));
    if (w2 > 0 && w3 == 0) {
        oz.append(copyOf(f, w1 + 1, w2));
        oz += '.';
        oz.append(copyOf(f, w1 + w2 + 1, wP));
    }
    if (w2 > 0 && w3 > 0 && w4 == 0) {
        oz.append(copyOf(f, w1 + 1, w2));
        oz += '.';
        oz.append(copyOf(f, w1 + w2 + 1, w3));
        oz += '.';
        oz.append(copyOf(f, w1 + w2 + w3 + 1, wP));
    }
    if (w2 > 0 && w3 > 0 && w4 > 0) {
        oz.append(copyOf(f, w1 + 1, w2));
        oz += '.';
        oz.append(copyOf(f, w1 + w2 + 1, w3));
        oz += '.';
        oz.append(copyOf(f, w1 + w2 + w3 + 1, w4));
        oz += '.';
        oz.append(copyOf(f, w1 + w2 + w3 + w4 + 1, wP));
    }
    // With no level digits, the position part alone replaces whatever was built above.
    if (w1 == 0 && w2 == 0 && w3 == 0 && w4 == 0) oz = std::string(copyOf(f, 1, wP));
    if (wI > 0) {
        const std::size_t lastIndexColumn = w1 + w2 + w3 + w4 + wP + wI;
        // An index column beyond the field's end (a line that ended early) is blank.
        if (lastIndexColumn <= f.size() && f[lastIndexColumn - 1] != ' ') {
            oz += '.';
            oz.append(copyOf(f, w1 + w2 + w3 + w4 + wP + 1, wI));
        }
    }
    // The displayed OZ is cut to at most 15 bytes.
    if (oz.size() > 15) oz.resize(15);
    return oz;
}

std::string OzMask::groupOz(std::string_view oz) const
{
    const std::size_t w1 = static_cast<std::size_t>(widths_[0]), w2 = static_cast<std::size_t>(widths_[1]),
                      w3 = static_cast<std::size_t>(widths_[2]), w4 = static_cast<std::size_t>(widths_[3]);
    // A group OZ is dotted only when its length equals the sum of a level's widths. With w1 = 2
    // and w2 = 1, "01" gives "01", "011" gives "01.1", and "0" gives an empty text.
    const std::size_t n = oz.size();
    auto part = [&](std::size_t start, std::size_t width) { return std::string(copyOf(oz, start, width)); };
    std::string dotted;
    if (w1 > 0 && n == w1) dotted = part(1, w1);
    if (w2 > 0 && n == w1 + w2) dotted = part(1, w1) + "." + part(w1 + 1, w2);
    if (w3 > 0 && n == w1 + w2 + w3) dotted = part(1, w1) + "." + part(w1 + 1, w2) + "." + part(w1 + w2 + 1, w3);
    if (w4 > 0 && n == w1 + w2 + w3 + w4)
        dotted = part(1, w1) + "." + part(w1 + 1, w2) + "." + part(w1 + w2 + 1, w3) + "." + part(w1 + w2 + w3 + 1, w4);
    return dotted;
}

std::string_view positionKindLabel(std::string_view kind)
{
    for (const KindLabel& k : kKindLabels)
        if (k.code == kind) return k.label;
    // A kind missing from kKindLabels gives an empty label.
    return {};
}

bool positionKindHasTotal(std::string_view kind)
{
    // A record 21 that ends before its kind says nothing of a total: none is written.
    if (kind.empty()) return false;
    // The place check lets a short kind pass, so "N" has a total, while "ANN" and "NEN" have none.
    for (const KindLetter& k : kWithoutTotal)
        if (k.place < kind.size() && kind[k.place] == k.letter) return false;
    return true;
}

std::string tabsToBlanks(std::string_view text)
{
    std::string out(text);
    std::replace(out.begin(), out.end(), '\t', ' ');
    return out;
}

double strictNumber(std::string_view text, const common::LocaleSettings& locale)
{
    std::string_view s = common::trimSpaces(text);
    std::size_t i = 0;
    // A single leading minus is allowed; after it, only digits and one decimal separator may
    // follow. A second separator, an inner blank, or a field with no digit (such as "-" or ",")
    // throws.
    if (i < s.size() && s[i] == '-') ++i;
    bool digit = false, separator = false;
    for (; i < s.size(); ++i) {
        if (s[i] >= '0' && s[i] <= '9') {
            digit = true;
        } else if (s[i] == locale.decimalSeparator && !separator) {
            separator = true;
        } else {
            notANumber(text);
        }
    }
    if (!digit) notANumber(text);
    return locale.strToFloat(s);
}

double readQuantity(std::string_view digits, const common::LocaleSettings& locale)
{
    // The first 8 digits are the integer part and digits 9 to 11 the decimals: "00001250500" gives
    // "00001250,500", which is 1250.5. An all-blank field leaves only the separator and throws.
    std::string text(copyOf(digits, 1, 8));
    text += locale.decimalSeparator;
    text.append(copyOf(digits, 9, 3));
    return common::roundHalfAwayFromZero(strictNumber(text, locale), 3);
}

std::string amountText(char sign, std::string_view digits, std::size_t integerDigits, char separator)
{
    // The field is split after integerDigits, so with 8 integer digits, "0001234500" and sign '-'
    // give "-00012345,00".
    std::string text(copyOf(digits, 1, integerDigits));
    text += separator;
    text.append(copyOf(digits, integerDigits + 1, digits.size()));
    if (sign == '-') text.insert(text.begin(), '-');
    std::string_view trimmed = common::trimSpaces(text);
    // A field that was blank except for the inserted separator gives an empty text, not a number.
    if (trimmed.size() == 1 && trimmed[0] == separator) return {};
    return std::string(trimmed);
}

double amountValue(std::string_view text, int decimals, const common::LocaleSettings& locale)
{
    // strictNumber throws on malformed text before any rounding takes place.
    return common::roundHalfAwayFromZero(strictNumber(text, locale), decimals);
}

}  // namespace converter::gaeb90
