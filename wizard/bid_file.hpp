// One bid run, from the opened workbook to the finished bid file: the sheet export, the
// writer of the chosen format, and the file moved into place only when it is complete.
// The step-4 windows and batch mode both run exactly this; they differ only in their Ui.
//
//     wizard::PricedWorkbook book("angebot.xlsx", locale);
//     wizard::BidOutcome outcome =
//         wizard::writeBidFile(book, data, wizard::BidFormat::D84, "angebot.d84", settings, ui);
//     if (outcome.end == wizard::BidEnd::Complete) ...   // angebot.d84 is whole
//
// The writer writes into a private file beside the target. A stopped run removes it and
// leaves whatever stood under the target's name (the empty file of step 3) untouched, so
// a truncated bid never carries the chosen name.
#pragma once

#include "wizard/bid_data.hpp"
#include "wizard/bid_run.hpp"
#include "wizard/priced_workbook.hpp"

#include "common/ui.hpp"

#include <string>

namespace wizard {

/// How a bid run ended.
enum class BidEnd {
    Complete,  ///< the bid file is whole under its name
    Stopped,   ///< stopped with a message; no bid file was written under the name
};

struct BidOutcome {
    BidEnd end = BidEnd::Stopped;
    std::string path;  ///< the bid file written; empty when stopped
};

/// Writes the bid file at `outputPath`. Every failure is shown through `ui` with its
/// message; the offending row, when there is one, is selected in the workbook.
BidOutcome writeBidFile(PricedWorkbook& book, const BidData& data, BidFormat format, const std::string& outputPath,
                        const WriterSettings& settings, common::Ui& ui);

}  // namespace wizard
