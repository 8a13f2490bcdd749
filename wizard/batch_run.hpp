// bietvaro without windows: the same path as the wizard's four steps, with the step-2
// entries from options, the same checks and messages on standard error.
//
//     bietvaro --batch angebot.xlsx -o angebot.d84 --tender "Kita" --client "Stadt" --bidder "Bau GmbH"
//     bietvaro --batch angebot.xlsx -o angebot.x84 --tender-file kita.x83 ...   // into the XML tender
#pragma once

#include "wizard/bid_data.hpp"
#include "wizard/bid_writer.hpp"

#include "common/ui.hpp"

#include <string>

namespace wizard {

/// The exit statuses of batch mode, one meaning each.
enum ExitStatus : int {
    ExitComplete = 0,         ///< the bid file was written whole, and the check found nothing
    ExitCompleteWithNotes = 1,  ///< the bid file was written whole; the check's notes were printed
    ExitStopped = 2,          ///< the workbook could not be opened, the check found errors (or notes,
                              ///< with --strict) or the writing stopped; no bid file
    ExitUsageError = 3,       ///< wrong options, missing entries, or an output name with the other ending
    ExitNoFirstPosition = 4,  ///< the first position row holds no ordinal number
};

/// What batch mode was asked to do.
struct BatchRequest {
    std::string workbookPath;
    std::string outputPath;
    /// --tender-file: the tender the bid is checked against, and the X83 an X84 is written
    /// into; without it the workbook's recorded source is looked for beside the workbook
    /// and at its recorded place.
    std::string tenderPath;
    /// --strict: notes of the check stop the run before anything is written.
    bool strict = false;
    BidData data;
    /// --first-row was given; without it the first position of the sheet is taken.
    bool firstRowGiven = true;
};

/// Runs the checks of steps 2 and 3 and writes the bid file. Messages go to `ui`.
ExitStatus runBatchBid(const BatchRequest& request, const WriterSettings& settings, common::Ui& ui);

}  // namespace wizard
