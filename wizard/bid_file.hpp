// One bid run, from the opened workbook to the finished bid file: the sheet read as
// positions, the bid check, the writer of the chosen format, and the file moved into
// place only when it is complete. The step-4 windows and batch mode both run exactly this;
// they differ only in their Ui and in how they let the person review the findings.
//
//     wizard::PricedWorkbook book("angebot.xlsx", locale);
//     wizard::BidOutcome outcome =
//         wizard::writeBidFile(book, data, wizard::BidFormat::D84, "angebot.d84", settings, ui, review);
//     if (outcome.written()) ...   // angebot.d84 is whole
//
// Before a byte is written the check's findings go to `review`: errors stop the run, notes
// let the person decide. The writer writes into a private file beside the target. A
// stopped run removes it and leaves whatever stood under the target's name (the empty file
// of step 3) untouched, so a truncated bid never carries the chosen name.
#pragma once

#include "wizard/bid_check.hpp"
#include "wizard/bid_data.hpp"
#include "wizard/bid_writer.hpp"
#include "wizard/priced_workbook.hpp"

#include "common/ui.hpp"

#include <string>
#include <vector>

namespace wizard {

/// How a bid run ended.
enum class BidEnd {
    Complete,           ///< the bid file is whole under its name; the check found nothing
    CompleteWithNotes,  ///< the bid file is whole; the check's notes were accepted
    Declined,           ///< the person went back at the findings; nothing was written
    Stopped,            ///< stopped with a message; no bid file was written under the name
};

/// What the bid file carries, for the closing message.
struct BidSummary {
    std::string path;  ///< the bid file, its full path
    int positions = 0;
    int pricedPositions = 0;
    long long netCents = 0;
    long long vatCents = 0;
    long long grossCents = 0;
    VatRate vatPercent;
    std::string currency;
    std::string verdict;  ///< what the writer checked of the file, e.g. the X84's schema check
};

struct BidOutcome {
    BidEnd end = BidEnd::Stopped;
    BidSummary summary;                ///< filled when written
    std::vector<BidFinding> findings;  ///< what the check found

    bool written() const { return end == BidEnd::Complete || end == BidEnd::CompleteWithNotes; }
};

/// Lets the person see the check's findings before anything is written.
class BidReview {
public:
    virtual ~BidReview() = default;
    /// Called only when there are findings. With errors the run stops whatever this
    /// answers; with notes alone, true writes the bid ("Trotzdem erstellen") and false
    /// goes back ("Zurück").
    virtual bool proceed(const Bid& bid) = 0;
};

/// Writes the bid file at `outputPath`. `data.tenderPath`, when set, names the tender the
/// bid is checked against (and, for an X84, written into). Every failure is shown through
/// `ui` with its message; the offending row, when there is one, is selected in the workbook.
BidOutcome writeBidFile(PricedWorkbook& book, const BidData& data, BidFormat format, const std::string& outputPath,
                        const WriterSettings& settings, common::Ui& ui, BidReview& review);

/// Why `outputPath` may not take the bid: it is the workbook itself (the same file, also
/// through a link), which the bid would replace. "" when it may.
std::string workbookAsOutputRefusal(const std::string& workbookPath, const std::string& outputPath);

/// Why `outputPath` may not take the bid: it is the tender, which is only read. "" when it may.
std::string tenderAsOutputRefusal(const std::string& tenderPath, const std::string& outputPath);

/// The closing message: "Angebotsdatei geschrieben: PATH", the positions, net, VAT, gross.
std::string summaryText(const BidSummary& summary, const common::LocaleSettings& locale);

/// The name step 3 takes for the bid before anything is written: the file is made empty
/// under the name, so that the name is known to be writable. An empty file under a bid's
/// name could be sent by mistake, so a run that does not complete leaves none behind:
/// `discard` removes the file when this claim made it and it is still that same empty
/// file. A file that stood there before keeps its content whatever happens.
///
///     wizard::ClaimedBidName name;
///     if (int error = name.take("angebot.d84")) ...   // "kann nicht erstellt werden"
///     ... writeBidFile(..., "angebot.d84", ...) ... name.keep();   // the bid is whole
///     name.discard();   // gone back, stopped or ended: the empty file made here goes
class ClaimedBidName {
public:
    ClaimedBidName() = default;
    ~ClaimedBidName() { discard(); }
    ClaimedBidName(const ClaimedBidName&) = delete;
    ClaimedBidName& operator=(const ClaimedBidName&) = delete;

    /// Makes `path` an empty file, or opens the one there for writing without changing
    /// it; a name taken before is discarded first. The system's error number when the
    /// name cannot be taken, 0 when it is.
    int take(const std::string& path);
    /// The bid stands under the name now: it is no longer this claim's to remove.
    void keep();
    /// Removes the file when this claim made it and it is still empty and the same file;
    /// forgets the name either way.
    void discard();

    /// The name taken; empty before, after `keep` and after `discard`.
    const std::string& path() const { return path_; }
    /// Whether the claim made the file (it did not exist before).
    bool madeFile() const { return made_; }

private:
    std::string path_;
    bool made_ = false;
    unsigned long long device_ = 0;
    unsigned long long inode_ = 0;
};

}  // namespace wizard
