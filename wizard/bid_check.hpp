// The bid as it will go out, and its check before a byte is written (Angebotsprüfung).
// From the sheet's positions it computes what every bid file carries: each position's unit
// price rounded to the field's three decimals, its total as that unit price times the
// quantity rounded to cents, and the net, VAT and gross sums, which count no alternative
// and no position without a total. On the way it notes what the bidder should know.
//
//     wizard::Bid bid = wizard::checkBid(sheet, BidFormat::D84, data, locale, &tender);
//     if (bid.hasErrors()) ...          // stop: nothing may be written
//     for (const wizard::BidLine& line : bid.lines) line.unitPriceMills;   // 12345 for 12,345
//
// Errors stop the run: text or an error value in a number cell, the same ordinal number
// twice, an ordinal number or amount the format cannot hold. Notes let the bid be written.
#pragma once

#include "wizard/bid_data.hpp"
#include "wizard/priced_sheet.hpp"
#include "wizard/tender_positions.hpp"

#include "common/locale_settings.hpp"

#include <optional>
#include <string>
#include <vector>

namespace wizard {

struct BidFinding {
    enum class Severity { Error, Note };
    Severity severity = Severity::Note;
    int sheetRow = 0;  ///< 0 when no row of the sheet is concerned
    std::string oz;    ///< empty when no position is concerned
    std::string text;  ///< German, one sentence or two

    bool isError() const { return severity == Severity::Error; }
};

/// One position as the bid carries it.
struct BidLine {
    const BidPosition* position = nullptr;
    long long unitPriceMills = 0;         ///< the unit price in thousandths, signed
    std::optional<long long> totalCents;  ///< none for a position without total or quantity
};

struct Bid {
    const PricedSheet* sheet = nullptr;  ///< the positions the bid was read from
    std::string firstOz;  ///< the first position's number: the mask of a D84 or P84
    std::vector<BidLine> lines;
    long long netCents = 0;
    long long vatCents = 0;
    long long grossCents = 0;
    int pricedCount = 0;  ///< positions with a unit price other than 0
    std::vector<BidFinding> findings;

    bool hasErrors() const;
    bool hasNotes() const;
};

/// Reads the bid from the sheet's positions for `format` and checks it; against `tender`
/// too when it is given. The positions must outlive the bid.
Bid checkBid(const PricedSheet& sheet, BidFormat format, const BidData& data, const common::LocaleSettings& locale,
             const std::vector<TenderPosition>* tender = nullptr);

/// Whether an ordinal number needs a GAEB 2000 file rather than a D84: more than 9
/// characters besides its dots, or more than four area levels.
bool needsLongFormat(std::string_view oz);

/// A finding as one line: "Zeile 12, OZ 01.0010: Fehler: ...".
std::string findingLine(const BidFinding& finding);

/// `units` of 10^-decimals with the locale's separators: "1.549,30" for 154930, 2.
std::string amountText(long long units, int decimals, const common::LocaleSettings& locale);

/// A value rounded half away from zero to `decimals`, in units of 10^-decimals. Nothing
/// when it is too large to count in.
std::optional<long long> roundedUnits(double value, int decimals);

/// Rounds `units` × `numerator` / `denominator` half away from zero; nothing when the
/// result does not fit a long long.
std::optional<long long> roundedProduct(long long units, long long numerator, long long denominator);

}  // namespace wizard
