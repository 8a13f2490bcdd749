#include "wizard/batch_run.hpp"

#include "wizard/bid_file.hpp"
#include "wizard/entry_checks.hpp"
#include "wizard/priced_workbook.hpp"
#include "wizard/tender_source.hpp"

#include "common/codepage.hpp"
#include "common/errors.hpp"

#include <filesystem>
#include <memory>

namespace wizard {

ExitStatus finishBatchBid(PricedWorkbook& book, const BidData& data, BidFormat format, const std::string& outputPath,
                          const WriterSettings& settings, common::Ui& ui);

namespace {

// The window's fields cannot take more; batch mode refuses what they would not take
// rather than cut a name in the bid.
struct EntryLimit {
    const char* label;
    const std::string BidData::*field;
    std::size_t maxChars;
};
constexpr EntryLimit kEntryLimits[] = {
    {"Bezeichnung der Ausschreibung (--tender)", &BidData::TenderName, 60},
    {"Name des Auftraggebers (--client)", &BidData::ClientName, 60},
    {"Name des Auftragnehmers (--bidder)", &BidData::BidderName, 60},
    {"Kurzbezeichnung der Währung (--currency)", &BidData::CurrencyCode, 4},
};

std::string lowerEnding(const std::string& path)
{
    std::string ending = std::filesystem::path(path).extension().string();
    for (char& c : ending)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ending;
}

// The tender of an X84: the one named, else the workbook's recorded source where it is
// found. Empty after telling the person why there is none.
std::string tenderOf(const BatchRequest& request, const PricedWorkbook& book, common::Ui& ui)
{
    if (!request.tenderPath.empty()) return request.tenderPath;
    RecordedSource source = recordedSource(book.Workbook());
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
    if (std::string missing = entry_check(data); !missing.empty()) {
        ui.message(missing, common::Icon::Error);
        return ExitUsageError;
    }
    for (const EntryLimit& limit : kEntryLimits) {
        if (common::codePointCount(common::validUtf8(data.*limit.field)) > limit.maxChars) {
            ui.message(std::string(limit.label) + ": höchstens " + std::to_string(limit.maxChars) + " Zeichen.",
                       common::Icon::Error);
            return ExitUsageError;
        }
    }
    if (data.VatPercent < 0 || data.VatPercent > 30) {
        ui.message("Mehrwertsteuer in Prozent (--vat): 0 bis 30.", common::Icon::Error);
        return ExitUsageError;
    }

    std::unique_ptr<PricedWorkbook> book;
    try {
        book = std::make_unique<PricedWorkbook>(request.workbookPath, settings.locale);
    } catch (const std::exception& e) {
        ui.message(common::guardedMessage("Starten von Excel\n\n", e), common::Icon::Error);
        return ExitStopped;
    }

    const int firstPosition = book->firstPositionRow();
    if (!request.firstRowGiven && firstPosition) data.FirstPositionRow = firstPosition;
    std::string FirstOz = book->cellText(data.FirstPositionRow, 1);
    FirstRowCheck check = book->checkFirstRow(data.FirstPositionRow);
    if (!check.passed) {
        ui.message("In der Excel-Zeile " + std::to_string(data.FirstPositionRow) +
                       " steht in Spalte A keine Ordnungszahl" + (FirstOz.empty() ? "" : " (\"" + FirstOz + "\")") +
                       ".\nBitte die Zeile der ersten Angebotsposition angeben (--first-row)" +
                       (firstPosition ? ", z.B. " + std::to_string(firstPosition) : std::string()) + ".",
                   common::Icon::Error);
        return ExitNoFirstPosition;
    }
    if (lowerEnding(request.outputPath) == ".x84") {
        data.TenderPath = tenderOf(request, *book, ui);
        if (data.TenderPath.empty()) return ExitUsageError;
        return finishBatchBid(*book, data, BidFormat::X84, request.outputPath, settings, ui);
    }
    if (!request.tenderPath.empty()) {
        ui.message("Die Ausschreibungsdatei (--tender-file) gilt nur für eine X84-Datei (-o DATEI.x84).",
                   common::Icon::Error);
        return ExitUsageError;
    }
    BidFormat format = check.LongOz ? BidFormat::P84 : BidFormat::D84;
    std::string wanted = std::string(".") + fileEnding(format);
    if (lowerEnding(request.outputPath) != wanted) {
        ui.message("Die Ordnungszahl " + FirstOz + " verlangt eine " + (format == BidFormat::P84 ? "P84" : "D84") +
                       "-Datei.\nBitte eine Ausgabedatei mit der Endung " + wanted + " angeben (-o).",
                   common::Icon::Error);
        return ExitUsageError;
    }
    if (check.LongOz) ui.message(kP84Notice, common::Icon::Information);
    return finishBatchBid(*book, data, format, request.outputPath, settings, ui);
}

ExitStatus finishBatchBid(PricedWorkbook& book, const BidData& data, BidFormat format, const std::string& outputPath,
                          const WriterSettings& settings, common::Ui& ui)
{
    BidOutcome outcome = writeBidFile(book, data, format, outputPath, settings, ui);
    if (outcome.end != BidEnd::Complete) {
        ui.message("Es wurde keine Angebotsdatei geschrieben.", common::Icon::Error);
        return ExitStopped;
    }
    ui.message("fertig: " + outcome.path, common::Icon::Information);
    return ExitComplete;
}

}  // namespace wizard
