#include "wizard/batch_run.hpp"

#include "wizard/bid_file.hpp"
#include "wizard/entry_checks.hpp"
#include "wizard/priced_workbook.hpp"
#include "wizard/tender_source.hpp"

#include "common/errors.hpp"

#include <algorithm>
#include <filesystem>
#include <memory>

namespace wizard {

ExitStatus finishBatchBid(PricedWorkbook& book, const BidData& data, BidFormat format, const std::string& outputPath,
                          const WriterSettings& settings, common::Ui& ui, bool strict);

namespace {

// The findings one line each on standard error; notes stop only with --strict.
class ConsoleReview : public BidReview {
public:
    ConsoleReview(common::Ui& ui, bool strict) : ui_(ui), strict_(strict) {}
    bool proceed(const Bid& bid) override
    {
        ui_.message("Angebotsprüfung:", common::Icon::None);
        for (const BidFinding& finding : bid.findings)
            ui_.message(findingLine(finding), finding.isError() ? common::Icon::Error : common::Icon::Warning);
        if (strict_ && !bid.hasErrors())
            ui_.message("--strict: die Hinweise der Angebotsprüfung halten das Angebot an; es wurde keine "
                        "Angebotsdatei geschrieben.",
                        common::Icon::Error);
        return !strict_;
    }

private:
    common::Ui& ui_;
    bool strict_;
};

// The tender a D84 or P84 is checked against: the one named, else the workbook's recorded
// source where it is found, else none.
std::string tenderToCheck(const BatchRequest& request, const PricedWorkbook& book)
{
    if (!request.tenderPath.empty()) return request.tenderPath;
    RecordedSource source = recordedSource(book.workbook());
    if (source.fileName.empty()) return {};
    return locateTender(source, request.workbookPath);
}

// The tender of an X84: the one named, else the workbook's recorded source where it is
// found. Empty after telling the person why there is none.
std::string tenderOf(const BatchRequest& request, const PricedWorkbook& book, common::Ui& ui)
{
    if (!request.tenderPath.empty()) return request.tenderPath;
    RecordedSource source = recordedSource(book.workbook());
    if (source.fileName.empty()) {
        ui.message("Die Arbeitsmappe nennt keine Ausschreibung, aus der sie konvertiert wurde.\n"
                   "Bitte die GAEB-DA-XML-Ausschreibung (X83) angeben (--tender-file).",
                   common::Icon::Error);
        return {};
    }
    std::string found = locateTender(source, request.workbookPath);
    if (found.empty())
        ui.message("Die Ausschreibungsdatei " + source.fileName + " wurde weder neben der Arbeitsmappe noch unter\n" +
                       source.path + " gefunden.\nBitte sie angeben (--tender-file).",
                   common::Icon::Error);
    return found;
}

}  // namespace

ExitStatus runBatchBid(const BatchRequest& request, const WriterSettings& settings, common::Ui& ui)
{
    BidData data = request.data;
    if (std::string missing = emptyEntriesCheck(data); !missing.empty()) {
        ui.message(missing, common::Icon::Error);
        return ExitUsageError;
    }
    if (std::string controls = entryCharactersCheck(data); !controls.empty()) {
        ui.message(controls, common::Icon::Error);
        return ExitUsageError;
    }
    // Refused rather than cut: the bid carries the names and the currency as given.
    if (std::string misfits = entryLimitsCheck(data, true); !misfits.empty()) {
        ui.message(misfits, common::Icon::Error);
        return ExitUsageError;
    }
    if (const VatRate vat = data.vatPercent; vat.tenths() < kVatTenthsMinimum || vat.tenths() > kVatTenthsMaximum) {
        ui.message(vatRateRefusal(vat.text(','), "Mehrwertsteuer in Prozent (--vat)"), common::Icon::Error);
        return ExitUsageError;
    }

    if (std::string refusal = workbookAsOutputRefusal(request.workbookPath, request.outputPath); !refusal.empty()) {
        ui.message(refusal, common::Icon::Error);
        return ExitUsageError;
    }
    std::unique_ptr<PricedWorkbook> book;
    try {
        book = std::make_unique<PricedWorkbook>(request.workbookPath, settings.locale);
    } catch (const std::exception& e) {
        ui.message(common::guardedMessage("Die Arbeitsmappe kann nicht geöffnet werden.\n\n", e), common::Icon::Error);
        return ExitStopped;
    }

    const int firstPosition = book->firstPositionRow();
    if (!request.firstRowGiven && firstPosition) data.firstPositionRow = firstPosition;
    std::string firstOz = book->ozAt(data.firstPositionRow);
    FirstRowCheck check = book->checkFirstRow(data.firstPositionRow);
    if (!check.passed) {
        ui.message("In der Zeile " + std::to_string(data.firstPositionRow) +
                       " steht in Spalte A keine Ordnungszahl" + (firstOz.empty() ? "" : " („" + firstOz + "“)") +
                       ".\nBitte die Zeile der ersten Angebotsposition angeben (--first-row)" +
                       (firstPosition ? ", z.B. " + std::to_string(firstPosition) : std::string()) + ".",
                   common::Icon::Error);
        return ExitNoFirstPosition;
    }
    const BidFormat format = bidFormatFor(request.outputPath, check.hasLongOz);
    if (format == BidFormat::X84) {
        if (std::string problems = bidderAddressCheck(data); !problems.empty()) {
            ui.message(problems, common::Icon::Error);
            return ExitUsageError;
        }
        data.tenderPath = tenderOf(request, *book, ui);
        if (data.tenderPath.empty()) return ExitUsageError;
        return finishBatchBid(*book, data, BidFormat::X84, request.outputPath, settings, ui, request.strict);
    }
    if (!namesFormat(request.outputPath, format)) {
        if (format == BidFormat::P84)
            ui.message("Die Ordnungszahl " + check.longOz + " in der Zeile " + std::to_string(check.longOzRow) +
                           " hat mehr als 9 Stellen oder mehr als vier Stufen\nund verlangt eine P84-Datei "
                           "(GAEB 2000).\nBitte eine Ausgabedatei mit der Endung .p84 angeben (-o).",
                       common::Icon::Error);
        else
            ui.message("Die Ordnungszahlen ab der Zeile " + std::to_string(data.firstPositionRow) + " (" + firstOz +
                           ") passen in eine D84-Datei (GAEB 90).\nBitte eine Ausgabedatei mit der Endung .d84 "
                           "angeben (-o).",
                       common::Icon::Error);
        return ExitUsageError;
    }
    if (check.hasLongOz) ui.message(kP84Notice, common::Icon::Information);
    data.tenderPath = tenderToCheck(request, *book);
    return finishBatchBid(*book, data, format, request.outputPath, settings, ui, request.strict);
}

ExitStatus finishBatchBid(PricedWorkbook& book, const BidData& data, BidFormat format, const std::string& outputPath,
                          const WriterSettings& settings, common::Ui& ui, bool strict)
{
    ConsoleReview review(ui, strict);
    BidOutcome outcome = writeBidFile(book, data, format, outputPath, settings, ui, review);
    if (!outcome.written()) {
        // The check's stop and --strict said so already.
        const bool said = outcome.end == BidEnd::Declined ||
                          std::any_of(outcome.findings.begin(), outcome.findings.end(),
                                      [](const BidFinding& finding) { return finding.isError(); });
        if (!said) ui.message("Es wurde keine Angebotsdatei geschrieben.", common::Icon::Error);
        return ExitStopped;
    }
    std::string text = summaryText(outcome.summary, settings.locale);
    if (outcome.end == BidEnd::CompleteWithNotes)
        text += "\nDie Angebotsprüfung hat " +
                (outcome.findings.size() == 1 ? std::string("einen Hinweis")
                                               : std::to_string(outcome.findings.size()) + " Hinweise") +
                " gegeben (oben); bitte prüfen.";
    ui.message(text, common::Icon::Information);
    return outcome.end == BidEnd::Complete ? ExitComplete : ExitCompleteWithNotes;
}

}  // namespace wizard
