/*
 * Implements the row-level services the bid writers share: lookups in the CSV table, progress and
 * status through the Ui, and turning failures into BidStop with the sheet row named. A stop names
 * table row r as sheet row r + 1 + the removed heading count, and that number also travels in the
 * BidStop. The free helpers turn a price cell's text into integer units and fixed-width fields.
 * negativeAmount reads the sign, cleanAmount keeps only digits and the decimal separator,
 * amountUnits scales and rounds, and zeroPadded and padChars lay out the result.
 */
#include "wizard/bid_run.hpp"

#include "common/codepage.hpp"
#include "common/errors.hpp"
#include "common/text.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace wizard {

// localtime_r fills a tm owned by the caller, so concurrent callers do not share the static buffer
// that std::localtime returns.
std::tm WriterSettings::currentTime()
{
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

// Column A is compared by exact text, so " 01.02.0010" or "1.2.10" does not match "01.02.0010";
// when the number repeats, the first row wins.
int BidRun::findFirstOz(std::string_view FirstOz) const
{
    for (int row = 0; row < table_.rowCount(); ++row)
        if (table_.cell(0, row) == FirstOz) return row;
    return -1;
}

void BidRun::writeprogress(int TableRow) const
{
    ui_.setProgress(TableRow);
    ui_.pumpMessages();
}

void BidRun::showRow(int TableRow) const { ui_.setStatus(std::to_string(TableRow)); }

// Example: with two heading records removed, table row 5 is named as sheet row 8, and the same 8
// goes into the BidStop.
void BidRun::stopAt(int TableRow, const std::string& lead) const
{
    int row = sheetRow(TableRow);
    throw BidStop(lead + std::to_string(row) + "\n\nProgrammabbruch!", row);
}

// A BidStop from the step is rethrown unchanged, so an inner stop keeps its own message and row;
// any other std::exception becomes a stop with message, ending in the sheet row when TableRow is 0
// or more.
void BidRun::stopOnFailure(int TableRow, const std::string& message, const std::function<void()>& step) const
{
    try {
        step();
    } catch (const BidStop&) {
        throw;
    } catch (const std::exception&) {
        if (TableRow < 0) throw BidStop(message);
        stopAt(TableRow, message);
    }
}

// Only the unit price decides the sign: a negative total beside a positive unit price stops, while
// a negative unit price beside a positive total is reported as negative. Error values are
// recognised by a leading '#' on the raw cell text.
bool BidRun::negativePrices(int TableRow) const
{
    std::string_view unitPrice = table_.cell(4, TableRow), total = table_.cell(5, TableRow);
    bool negative = negativeAmount(unitPrice);
    if (negativeAmount(total) && !negative)
        stopAt(TableRow, "E-Preis und G-Preis mit verschiedenen Vorzeichen in der Zeile ");
    for (auto [text, label] : {std::pair{unitPrice, "E-Preis"}, std::pair{total, "G-Preis"}})
        if (text.starts_with('#'))
            stopAt(TableRow,
                   std::string("Der ") + label + " zeigt den Fehlerwert " + std::string(text) + ",\nin der Zeile ");
    return negative;
}

bool BidRun::reportOnFailure(const std::string& title, const std::function<void()>& step) const
{
    try {
        step();
        return true;
    } catch (const BidStop&) {
        throw;
    } catch (const std::exception& e) {
        ui_.message(common::guardedMessage(title, e), common::Icon::Error);
        return false;
    }
}

// Example: "01.02.0010" gives part lengths {2,2,4}; "03.11.0250.A" gives {2,2,4,1}, loses its
// one-character last part and matches; "3.11.0250" gives {1,2,4} and fails. Lengths count code
// points, not bytes.
bool sameOzShape(std::string_view oz, std::string_view FirstOz)
{
    // A line break or another control character would break the bid file's lines.
    if (std::any_of(oz.begin(), oz.end(), [](char c) { return static_cast<unsigned char>(c) < ' '; })) return false;
    auto partLengths = [](std::string_view text) {
        std::vector<std::size_t> lengths;
        for (;;) {
            std::size_t dot = text.find('.');
            lengths.push_back(common::codePointCount(text.substr(0, dot)));
            if (dot == std::string_view::npos) return lengths;
            text.remove_prefix(dot + 1);
        }
    };
    std::vector<std::size_t> first = partLengths(FirstOz), parts = partLengths(oz);
    // A number ending in a dot has a last part of length 0, which is not dropped, so "01.02.0010."
    // fails.
    if (parts.size() == first.size() + 1 && parts.back() == 1) parts.pop_back();
    return parts == first;
}

void BidRun::checkOzShape(int TableRow, std::string_view FirstOz) const
{
    std::string_view oz = table_.cell(0, TableRow);
    if (!sameOzShape(oz, FirstOz))
        stopAt(TableRow, "Die Positionsnummer " + std::string(oz) + " ist anders gegliedert als die erste (" +
                             std::string(FirstOz) + ")\nund käme in der Angebotsdatei als andere Nummer an.\nZeile ");
}

bool holdsMarker(std::string_view text, std::span<const std::string_view> markers)
{
    return std::any_of(markers.begin(), markers.end(),
                       [&](std::string_view marker) { return text.find(marker) != std::string_view::npos; });
}

// A parenthesis counts only when both ends of the trimmed text carry one; "(12,50" is not
// negative.
bool negativeAmount(std::string_view text)
{
    text = common::trimSpaceAndControls(text);
    return text.starts_with('-') || (text.starts_with('(') && text.ends_with(')'));
}

// The minus and parentheses go too, so the sign must be read with negativeAmount first; with ','
// as separator, "-1.234,50 €" becomes "1234,50".
std::string cleanAmount(std::string_view text, char decimalSeparator)
{
    std::string cleaned;
    for (char c : text)
        if ((c >= '0' && c <= '9') || c == decimalSeparator) cleaned += c;
    return cleaned;
}

std::optional<long long> amountUnits(std::string_view cleaned, const common::LocaleSettings& locale, int decimals)
{
    if (cleaned.empty()) return std::nullopt;
    double value = locale.strToFloat(cleaned);
    double rounded = common::roundHalfAwayFromZero(value, decimals);
    // Example: "12,5" with decimals 3 gives 12500 units, and with decimals 0 it rounds to 13. The
    // test below is written as !(units < 9.2e18) so that a NaN, for which every comparison is
    // false, is refused too.
    double units = std::round(rounded * std::pow(10.0, decimals));
    // Beyond 18 digits no field could take it; say so rather than overflow.
    if (!(units < 9.2e18)) throw common::EConvertError("'" + std::string(cleaned) + "' ist zu groß");
    return static_cast<long long>(units);
}

// The sign is left to the caller and a longer number is never cut: -42 at width 5 gives "00042",
// and 1234567 at width 5 stays "1234567".
std::string zeroPadded(long long units, int width)
{
    std::string digits = std::to_string(units < 0 ? -units : units);
    if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    return digits;
}

// Cuts and pads by code points, not bytes: "Müller" at count 8 gives "Müller" plus two blanks, 8
// characters in 9 bytes of UTF-8.
std::string padChars(std::string_view text, std::size_t count)
{
    std::string out(common::utf8Prefix(text, count));
    std::size_t have = common::codePointCount(out);
    if (have < count) out.append(count - have, ' ');
    return out;
}

}  // namespace wizard
