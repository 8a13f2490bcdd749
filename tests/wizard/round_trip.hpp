// The whole road of a bid in tests: a tender converted, every position priced, the
// workbook saved, the bid written, and the bid converted back to compare.
#pragma once

#include "wizard/bid_file.hpp"

#include "common/host/workbook.hpp"
#include "converter/conversion_run.hpp"

#include <filesystem>
#include <map>
#include <string>

namespace wizardtest {

/// Unit price and total of a position as the sheet shows them, by its ordinal number.
struct PricedPosition {
    std::string unitPrice;
    std::string total;
    bool operator==(const PricedPosition&) const = default;
};
using PricedPositions = std::map<std::string, PricedPosition>;

/// Converts a GAEB file with the converter's own run and returns the workbook's path.
/// Prices go into column E (no calculation columns).
std::filesystem::path convert(const std::filesystem::path& source, const std::filesystem::path& folder,
                              const common::LocaleSettings& locale, int* status = nullptr);

/// Puts a price into column E of every position row (number in A and quantity in C) of
/// "Positionsteil", saves the workbook as `target`, and returns the first position's row.
int priceEveryPosition(const std::filesystem::path& workbook, const std::filesystem::path& target,
                       const common::LocaleSettings& locale);

/// The positions of a workbook's "Positionsteil" that carry a quantity: OZ → prices as shown.
PricedPositions pricedPositions(const std::filesystem::path& workbook, const common::LocaleSettings& locale);

/// A bid written from a priced workbook and converted back.
struct BidBack {
    wizard::BidFormat format = wizard::BidFormat::D84;
    PricedPositions positions;  ///< empty when the bid was not written or not read back
};

/// Writes the bid of `priced` into `folder` in the format step 2 chooses for the number at
/// `firstRow`, converts it back and returns its positions. A failure on the way is a test
/// failure that names `priced`.
BidBack writeBidAndConvertBack(const std::filesystem::path& priced, int firstRow, const std::filesystem::path& folder,
                               const common::LocaleSettings& locale);

/// Expects every position of `priced` in `back` with the same unit price and total as
/// shown, and no other position in `back`. A total left empty (a kind without one) reads
/// back as zero. `what` names the comparison in a failure.
void expectSamePositionPrices(const PricedPositions& priced, const PricedPositions& back, const std::string& what,
                              const common::LocaleSettings& locale);

}  // namespace wizardtest
