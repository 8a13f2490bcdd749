/*
 * Turns a priced workbook into a bid file. It first refuses an output name that is the workbook,
 * or the tender an X84 is written into, then reads the positions sheet and loads an X84's tender.
 * It checks the bid, lets the person review any findings, and writes through the format's writer
 * into a private temporary file beside the target, which is then renamed onto the chosen name. The
 * outcome carries the findings, how the run ended and a summary that summaryText turns into the
 * closing message. ClaimedBidName holds a name taken ahead of writing and removes it on discard
 * only while it is still the empty file it made.
 */
#include "wizard/bid_file.hpp"

#include "wizard/gaeb2000/p84_writer.hpp"
#include "wizard/gaeb90/d84_writer.hpp"
#include "wizard/gaebxml/xml_tender.hpp"
#include "wizard/gaebxml/x84_writer.hpp"
#include "wizard/priced_sheet.hpp"
#include "wizard/tender_positions.hpp"

#include "common/errors.hpp"
#include "common/temp_files.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace wizard {

namespace {

namespace fs = std::filesystem;

// The writers have one shape; the format only picks which one runs.
template <class Writer> void runWriter(const BidWriting& writing) { Writer(writing).write(); }
// Pairs a format with its writer's entry point; writeBidFile runs each row whose format matches,
// so a format without a row would leave the written file empty.
struct WriterRow {
    BidFormat format;
    void (*run)(const BidWriting&);
};
constexpr WriterRow kWriters[] = {
    {BidFormat::D84, &runWriter<D84Writer>},
    {BidFormat::P84, &runWriter<P84Writer>},
    {BidFormat::X84, &runWriter<X84Writer>},
};

// The tender an X84 is written into is only read: it must be named, and never be the bid.
std::string tenderRefusal(const BidData& data, BidFormat format, const std::string& outputPath)
{
    // D84 and P84 read no tender, so the empty string, meaning no refusal, is returned at once.
    if (format != BidFormat::X84) return {};
    if (data.tenderPath.empty()) return "Für eine X84-Datei fehlt die Ausschreibungsdatei (X83).";
    return tenderAsOutputRefusal(data.tenderPath, outputPath);
}

// The permissions a file newly made by the user would get, so that the finished bid does
// not keep the private file's 0600 unless the name already had narrower ones.
fs::perms finishedFilePermissions(const std::string& target)
{
    std::error_code ec;
    // An existing file keeps its own permissions; the errors of fs::status are swallowed, and the
    // umask path is taken instead.
    fs::file_status status = fs::status(target, ec);
    if (!ec && fs::exists(status)) return status.permissions();
    // umask can only be read by setting it, so it is set to 0 and restored on the next line; with
    // a mask of 022 the result is 0644.
    mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<fs::perms>(0666 & ~mask);
}

// The tender's positions for the check; none, with a note, when it cannot be read.
std::optional<std::vector<TenderPosition>> tenderForCheck(const std::string& path, gaebxml::XmlTender* xmlTender,
                                                          const WriterSettings& settings,
                                                          std::vector<BidFinding>& notes)
{
    // For an X84 the tender already loaded supplies the positions, so the file is not parsed a
    // second time.
    if (xmlTender) return xmlTender->bill().positions();
    // No tender path means the bid is checked against the sheet alone.
    if (path.empty()) return std::nullopt;
    try {
        return readTenderPositions(path, settings.locale, {settings.oemCodePage, settings.ansiCodePage}).positions;
    } catch (const std::exception& e) {
        // A tender that cannot be read only costs the comparison, so it becomes a note and the bid
        // may still be written.
        notes.push_back({BidFinding::Severity::Note, 0, "",
                         "Die Ausschreibung " + path +
                             " kann nicht gelesen werden; die Arbeitsmappe wird nicht mit ihr abgeglichen.\n" +
                             common::describeError(e)});
        return std::nullopt;
    }
}

// Falls back to the path as given when it cannot be made absolute; the empty last member is the
// verdict, which writeBidFile fills in after the writer has run.
BidSummary summaryOf(const Bid& bid, const BidData& data, const std::string& outputPath)
{
    std::error_code ec;
    fs::path full = fs::absolute(outputPath, ec);
    return {ec ? outputPath : full.lexically_normal().string(),
            static_cast<int>(bid.lines.size()),
            bid.pricedCount,
            bid.netCents,
            bid.vatCents,
            bid.grossCents,
            data.vatPercent,
            data.currencyCode,
            {}};
}

}  // namespace

std::string tenderAsOutputRefusal(const std::string& tenderPath, const std::string& outputPath)
{
    std::error_code ec;
    // The one error code is shared by all three calls; beside comparing the normalized paths,
    // fs::equivalent catches a second name for the same file, such as a hard link.
    bool same = fs::weakly_canonical(outputPath, ec) == fs::weakly_canonical(tenderPath, ec) ||
                fs::equivalent(outputPath, tenderPath, ec);
    if (!same) return {};
    return "Die Angebotsdatei darf nicht die Ausschreibungsdatei " + tenderPath +
           " sein:\nsie wird nur gelesen. Bitte einen anderen Namen für das Angebot wählen.";
}

std::string workbookAsOutputRefusal(const std::string& workbookPath, const std::string& outputPath)
{
    std::error_code ec;
    // When the output does not exist yet, fs::equivalent reports an error, and any error counts as
    // "not the workbook".
    if (!fs::equivalent(workbookPath, outputPath, ec) || ec) return {};
    return "Die Angebotsdatei darf nicht die Arbeitsmappe " + workbookPath +
           " sein:\nsie würde sie überschreiben. Bitte einen anderen Namen für das Angebot wählen.";
}

BidOutcome writeBidFile(PricedWorkbook& book, const BidData& data, BidFormat format, const std::string& outputPath,
                        const WriterSettings& settings, common::Ui& ui, BidReview& review)
{
    BidOutcome outcome;
    // Both refusals come before anything is read, so a bad name costs no work.
    if (std::string refusal = workbookAsOutputRefusal(book.workbookPath(), outputPath); !refusal.empty()) {
        ui.message(refusal, common::Icon::Error);
        return outcome;
    }
    if (std::string refusal = tenderRefusal(data, format, outputPath); !refusal.empty()) {
        ui.message(refusal, common::Icon::Error);
        return outcome;
    }
    const host::Worksheet& sheet = book.positionsSheet();
    // The callback updates the progress and pumps messages only every 256 rows, keeping the window
    // responsive without slowing the read.
    ui.setProgressMaximum(sheet.lastRow());
    PricedSheet positions;
    try {
        positions = readPricedSheet(sheet, data.firstPositionRow, [&](int row) {
            if (row % 256 == 0) {
                ui.setProgress(row);
                ui.pumpMessages();
            }
        });
    } catch (const std::exception& e) {
        // The run cannot go on without the positions; say why instead of stopping silently.
        ui.message(common::guardedMessage("Das Tabellenblatt „Positionsteil“ kann nicht gelesen werden.\n\n", e),
                   common::Icon::Error);
        return outcome;
    }

    // The X84 is built from its tender: one that cannot be read stops the run before the check.
    std::unique_ptr<gaebxml::XmlTender> xmlTender;
    if (format == BidFormat::X84) {
        try {
            xmlTender = std::make_unique<gaebxml::XmlTender>(data.tenderPath);
        } catch (const BidStop& stop) {
            ui.message(stop.what(), common::Icon::Error);
            return outcome;
        } catch (const std::exception& e) {
            ui.message(common::describeError(e) + "\n\nProgrammabbruch!", common::Icon::Error);
            return outcome;
        }
    }
    // The tender's notes are appended after checkBid's own findings, so the first finding, whose
    // row is selected on error, comes from the sheet's check.
    std::vector<BidFinding> tenderNotes;
    std::optional<std::vector<TenderPosition>> tender =
        tenderForCheck(data.tenderPath, xmlTender.get(), settings, tenderNotes);
    Bid bid = checkBid(positions, format, data, settings.locale, tender ? &*tender : nullptr);
    bid.findings.insert(bid.findings.end(), tenderNotes.begin(), tenderNotes.end());
    outcome.findings = bid.findings;
    if (!bid.findings.empty()) {
        // The review is shown even when there are errors, so the person sees all of them; errors
        // then end the run whatever the review returned.
        const bool proceed = review.proceed(bid);
        if (bid.hasErrors()) {
            const BidFinding& first = bid.findings.front();
            // The row is 0 when the first finding concerns no row of the sheet.
            book.selectRow(first.sheetRow);
            ui.message("Die Angebotsprüfung hat Fehler gefunden (zuerst " + findingLine(first) +
                           ").\nEs wurde keine Angebotsdatei geschrieben.\n\nProgrammabbruch!",
                       common::Icon::Error);
            return outcome;
        }
        if (!proceed) {
            outcome.end = BidEnd::Declined;
            return outcome;
        }
    }

    // Progress now counts the bid's lines, which the writers advance.
    ui.setProgressMaximum(static_cast<std::int64_t>(bid.lines.size()));
    std::string verdict;
    std::vector<BidFinding> writerNotes;
    fs::path target(outputPath);
    // The temporary file is made in the target's own folder so that std::rename can move it onto
    // the name.
    std::string folder = target.has_parent_path() ? target.parent_path().string() : std::string(".");
    // What a run killed outright left here a day ago goes now.
    common::removeStaleTempFiles(folder);
    try {
        std::optional<common::PrivateTempFile> claimed;
        try {
            // The private name is the chosen file name with a leading dot and a ".tmp" ending.
            claimed.emplace(folder, "." + target.filename().string(), ".tmp");
        } catch (const common::EFileError& e) {
            // Named by the file the person chose, not by the private name beside it.
            throw common::EFileError(outputPath + " kann nicht geschrieben werden.\n" + e.what());
        }
        common::PrivateTempFile& part = *claimed;
        {
            std::ofstream out(part.path(), std::ios::binary | std::ios::trunc);
            if (!out)
                throw common::EFileError(outputPath + " kann nicht geschrieben werden.\n" +
                                         common::systemErrorText(errno));
            BidWriting writing{bid, data, settings, ui, out, &verdict, xmlTender.get(), &writerNotes};
            for (const WriterRow& row : kWriters)
                if (row.format == format) row.run(writing);
            // Flushing and testing the stream catches a failed write before the rename replaces
            // anything under the name.
            out.flush();
            if (!out)
                throw common::EFileError(outputPath + " kann nicht geschrieben werden.\n" +
                                         common::systemErrorText(errno));
        }
        std::error_code ec;
        // A failure here is ignored: the bid is still written, only with the private file's
        // permissions.
        fs::permissions(part.path(), finishedFilePermissions(outputPath), ec);
        if (std::rename(part.path().c_str(), outputPath.c_str()) != 0)
            throw common::EFileError(outputPath + " kann nicht geschrieben werden.\n" +
                                     common::systemErrorText(errno));
        // Reached only after a successful rename; every throw before it leaves the part
        // unreleased.
        part.release();
    } catch (const BidStop& stop) {
        // A BidStop thrown by a writer names the sheet row to select, so the person lands on the
        // cause.
        ui.setBusy(false);
        book.selectRow(stop.sheetRow());
        ui.message(stop.what(), common::Icon::Error);
        return outcome;
    } catch (const std::exception& e) {
        ui.setBusy(false);
        ui.message(common::describeError(e) + "\n\nProgrammabbruch!", common::Icon::Error);
        return outcome;
    }
    outcome.findings.insert(outcome.findings.end(), writerNotes.begin(), writerNotes.end());
    // Any finding at all, including notes the review already showed, makes the end
    // CompleteWithNotes.
    outcome.end = outcome.findings.empty() ? BidEnd::Complete : BidEnd::CompleteWithNotes;
    outcome.summary = summaryOf(bid, data, outputPath);
    outcome.summary.verdict = verdict;
    // Found only while writing, so the review before never showed them: the end says them.
    for (const BidFinding& note : writerNotes)
        outcome.summary.verdict += (outcome.summary.verdict.empty() ? "" : "\n") + findingLine(note);
    return outcome;
}

std::string summaryText(const BidSummary& summary, const common::LocaleSettings& locale)
{
    // The currency is joined with a leading space, or left out when it is empty.
    const std::string currency = summary.currency.empty() ? std::string() : " " + summary.currency;
    return "Angebotsdatei geschrieben: " + summary.path + "\n" + std::to_string(summary.positions) +
           " Positionen, davon " + std::to_string(summary.pricedPositions) + " bepreist\n" +
           "Nettosumme: " + amountText(summary.netCents, 2, locale) + currency + "\n" + "Mehrwertsteuer " +
           summary.vatPercent.text(locale.decimalSeparator) + " %: " + amountText(summary.vatCents, 2, locale) +
           currency + "\n" + "Bruttosumme: " + amountText(summary.grossCents, 2, locale) + currency +
           (summary.verdict.empty() ? std::string() : "\n" + summary.verdict);
}

// Returns 0 on success, otherwise the errno of the failed open; any earlier claim is discarded
// first.
int ClaimedBidName::take(const std::string& path)
{
    discard();
    // Made here only when nothing stood under the name; what stood there is opened for
    // writing to learn that the bid may replace it, and is left as it is.
    bool made = true;
    // O_EXCL makes the file only when nothing stood under the name, so made stays true only for a
    // file created here.
    int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (file < 0 && errno == EEXIST) {
        made = false;
        file = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    }
    if (file < 0) return errno;
    struct stat status {};
    const bool known = ::fstat(file, &status) == 0;
    ::close(file);
    path_ = path;
    // Without fstat's device and inode, discard could not recognize the file, so such a file is
    // never counted as made.
    made_ = made && known;
    device_ = status.st_dev;
    inode_ = status.st_ino;
    return 0;
}

// After keep, discard removes nothing, because it finds neither a path nor a made file.
void ClaimedBidName::keep()
{
    path_.clear();
    made_ = false;
}

void ClaimedBidName::discard()
{
    // Only a name whose file was made by take and not yet kept is considered for removal.
    if (made_ && !path_.empty()) {
        struct stat status {};
        // Only the empty file made here: a finished bid moved onto the name is another
        // file, and one that something has written into since is no longer empty.
        if (::lstat(path_.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size == 0 &&
            static_cast<unsigned long long>(status.st_dev) == device_ &&
            static_cast<unsigned long long>(status.st_ino) == inode_)
            ::unlink(path_.c_str());
    }
    path_.clear();
    made_ = false;
}

}  // namespace wizard
