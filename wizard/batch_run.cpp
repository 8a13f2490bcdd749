#include "wizard/batch_run.hpp"

#include "wizard/bid_file.hpp"
#include "wizard/entry_checks.hpp"
#include "wizard/priced_workbook.hpp"

#include "common/codepage.hpp"
#include "common/errors.hpp"

#include <filesystem>
#include <memory>

namespace wizard {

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
    BidFormat format = check.LongOz ? BidFormat::P84 : BidFormat::D84;
    std::string wanted = std::string(".") + fileEnding(format);
    if (lowerEnding(request.outputPath) != wanted) {
        ui.message("Die Ordnungszahl " + FirstOz + " verlangt eine " + (format == BidFormat::P84 ? "P84" : "D84") +
                       "-Datei.\nBitte eine Ausgabedatei mit der Endung " + wanted + " angeben (-o).",
                   common::Icon::Error);
        return ExitUsageError;
    }
    if (check.LongOz) ui.message(kP84Notice, common::Icon::Information);

    BidOutcome outcome = writeBidFile(*book, data, format, request.outputPath, settings, ui);
    if (outcome.end != BidEnd::Complete) {
        ui.message("Es wurde keine Angebotsdatei geschrieben.", common::Icon::Error);
        return ExitStopped;
    }
    ui.message("fertig: " + outcome.path, common::Icon::Information);
    return ExitComplete;
}

}  // namespace wizard
