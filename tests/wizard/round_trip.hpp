// The whole road of a bid in tests: a tender converted, every position priced with three
// decimals, the workbook saved, the bid written, and the bid converted back to compare.
#pragma once

#include "wizard/bid_file.hpp"

#include "common/host/model/workbook.hpp"
#include "converter/conversion_run.hpp"

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace wizardtest {

/// A position's values as the sheet holds them.
struct PricedPosition {
    double unitPrice = 0;
    std::optional<double> total;
    std::optional<double> quantity;
    bool carriesTotal = true;
};
/// By the ordinal number's key (wizard::gaebxml::ozKey), so that "01.0010.A" and the
/// reader's "01.0010A" meet.
using PricedPositions = std::map<std::string, PricedPosition>;

/// A review that writes the bid whatever its notes say, and keeps what it was shown.
struct AcceptNotes : wizard::BidReview {
    std::vector<wizard::BidFinding> shown;
    bool proceed(const wizard::Bid& bid) override
    {
        shown = bid.findings;
        return true;
    }
};

/// Converts a GAEB file with the converter's own run and returns the workbook's path.
/// Prices go into column E (no calculation columns).
std::filesystem::path convert(const std::filesystem::path& source, const std::filesystem::path& folder,
                              const common::LocaleSettings& locale, int* status = nullptr);

/// Puts a price with three decimals into column E of every position row of
/// "Positionsteil" (some of them at 100,000 and more), saves the workbook as `target`, and
/// returns the first position's row.
int priceEveryPosition(const std::filesystem::path& workbook, const std::filesystem::path& target,
                       const common::LocaleSettings& locale);

/// The positions of a workbook's "Positionsteil" from row 8 on, with their values.
PricedPositions pricedPositions(const std::filesystem::path& workbook, const common::LocaleSettings& locale);

/// A bid written from a priced workbook and converted back.
struct BidBack {
    wizard::BidFormat format = wizard::BidFormat::D84;
    PricedPositions positions;  ///< empty when the bid was not written or not read back
    wizard::BidSummary summary;
};

/// Writes the bid of `priced` into `folder` in the format step 2 chooses for the number at
/// `firstRow` (or `format` when given), converts it back and returns its positions. A
/// failure on the way is a test failure that names `priced`.
BidBack writeBidAndConvertBack(const std::filesystem::path& priced, int firstRow, const std::filesystem::path& folder,
                               const common::LocaleSettings& locale,
                               std::optional<wizard::BidFormat> format = std::nullopt);

/// Expects every position of `priced` in `back` with its unit price to all three decimals
/// and, where it carries a total, the total as unit price times quantity to the cent; no
/// other position in `back`; and the bid's net sum the sum of exactly those totals.
/// `what` names the comparison in a failure.
void expectBidCarriesThePrices(const PricedPositions& priced, const BidBack& back, const std::string& what);

}  // namespace wizardtest
