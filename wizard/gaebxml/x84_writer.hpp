// The GAEB DA XML bid (exchange phase 84), built from the tender (X83) the workbook was
// converted from: a new document that keeps the tender's version, project name, currency,
// breakdown, areas, IDs and ordinal numbers, and carries each priced Item's quantity, unit
// price UP and total IT with the text complements the bidder filled in, the totals of every
// BoQCtgy and of the BoQ with VAT, net and gross, and the bidder as the contractor (CTR). The tender's texts, client and the rest are no
// part of a bid. Before it is handed on, the bid is checked against its official schema
// where one is set up.
//
//     wizard::X84Writer(writing).write();   // writing.xmlTender, or writing.data.tenderPath
//
// Items and sheet rows meet by their ordinal numbers. The run stops before writing
// anything when an item that must be priced has no row in the sheet, when a priced sheet
// row has no item, or when the tender is not the one the workbook was made from. The bid
// check has reported optional items left unpriced and rows the tender does not know.
#pragma once

#include "wizard/bid_writer.hpp"

#include <string>
#include <string_view>

namespace wizard {

class X84Writer {
public:
    explicit X84Writer(const BidWriting& writing);

    /// Writes the whole file. Throws BidStop.
    void write();

    /// `units` of 10^-decimals as GAEB DA XML writes a decimal: "-1234.50" for -123450, 2.
    static std::string decimalText(long long units, int decimals);

private:
    const BidWriting& w_;
};

}  // namespace wizard
