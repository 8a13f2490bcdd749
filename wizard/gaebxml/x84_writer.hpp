// The GAEB DA XML bid (exchange phase 84): the tender (X83) the workbook was converted
// from, with the bidder's prices filled in. The tender is read whole with its namespaces,
// version, IDs, texts and quantities, and written out again with DP 84, each priced Item's
// unit price UP and total IT, the totals of every BoQCtgy and of the BoQ with VAT, net and
// gross, and the bidder as the contractor (CTR). Nothing else of the tender changes.
//
//     wizard::BidRun run(table, removedLineCount, ui);
//     wizard::X84Writer writer(data, settings, run, out);   // data.TenderPath names the X83
//     writer.write("01.02.0010");
//
// Items and sheet rows meet by their ordinal numbers. The run stops before writing
// anything when an item that must be priced has no price, when a priced sheet row has no
// item, or when the tender is not the one the workbook was made from; optional items left
// unpriced and unpriced rows the tender does not know are reported, and the run goes on.
#pragma once

#include "wizard/bid_data.hpp"
#include "wizard/bid_run.hpp"

#include <ostream>
#include <string>
#include <string_view>

namespace wizard {

class X84Writer {
public:
    X84Writer(const BidData& data, const WriterSettings& settings, const BidRun& run, std::ostream& out);

    /// Writes the whole file for the first position's ordinal number. Throws BidStop.
    void write(const std::string& FirstOz);

    /// `units` of 10^-decimals as GAEB DA XML writes a decimal: "-1234.50" for -123450, 2.
    static std::string decimalText(long long units, int decimals);

    /// Net total of the priced items that count, in cents.
    long long netTotalCents() const { return netTotalCents_; }

private:
    const BidData& data_;
    const WriterSettings& settings_;
    const BidRun& run_;
    std::ostream& out_;
    long long netTotalCents_ = 0;
};

}  // namespace wizard
