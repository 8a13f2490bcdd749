// The whole road of a bid in tests: a tender converted, every position priced, the
// workbook saved, the bid written, and the bid converted back to compare.
#pragma once

#include "wizard/bid_file.hpp"

#include "converter/conversion_run.hpp"
#include "common/host/workbook.hpp"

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

}  // namespace wizardtest
