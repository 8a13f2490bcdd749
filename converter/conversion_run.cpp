#include "converter/conversion_run.hpp"

#include "converter/finishing.hpp"
#include "converter/reader_steps.hpp"
#include "converter/run_setup.hpp"
#include "converter/source_check.hpp"
#include "converter/workbook_saving.hpp"

#include "common/errors.hpp"

#include <filesystem>
#include <optional>

namespace converter {

namespace {

// The status line while the workbook is written, and after it the finishing's last word
// again, which the window keeps when the run is over.
constexpr const char* kSavingStatus = "Die Arbeitsmappe wird gespeichert..";
constexpr const char* kFinishedStatus = "Konvertierung abgeschlossen..";

// The rows of a bill (area headings, positions, their texts) stand below the heading
// row of "Positionsteil"; the header block above it is written before anything is read.
using common::positions_sheet::kHeadingRow;

// What each end of a run means outside it: the batch mode's exit status, and whether a
// reader ran.
struct RunEndTraits {
    RunEnd end;
    int exitStatus;
    bool readerRan;
};
constexpr RunEndTraits kRunEnds[] = {
    {RunEnd::Complete, ExitComplete, true},         {RunEnd::CompletedWithErrors, ExitConvertedWithErrors, true},
    {RunEnd::StoppedAndKept, ExitStopped, true},    {RunEnd::Discarded, ExitStopped, true},
    {RunEnd::HoldsNoBill, ExitStopped, true},       {RunEnd::NotSaved, ExitStopped, true},
    {RunEnd::SourceUnreadable, ExitStopped, false}, {RunEnd::PhaseRefused, ExitStopped, false},
    {RunEnd::Unrecognised, ExitUnrecognised, false},
};

// How a run ends when the source check lets no reader start.
struct RefusedSource {
    CheckOutcome outcome;
    RunEnd end;
};
constexpr RefusedSource kRefusedSources[] = {
    {CheckOutcome::Unreadable, RunEnd::SourceUnreadable},
    {CheckOutcome::PhaseRefused, RunEnd::PhaseRefused},
    {CheckOutcome::Unrecognised, RunEnd::Unrecognised},
};

bool holdsABillRow(const WorkbookLayout& layout)
{
    const host::Worksheet* positions = layout.positionsSheet();
    if (!positions) return false;
    const int lastRow = positions->lastRow(), lastColumn = positions->lastColumn();
    for (int row = kHeadingRow + 1; row <= lastRow; ++row)
        for (int column = 1; column <= lastColumn; ++column) {
            const host::Cell* cell = positions->cellAt(row, column);
            if (cell && cell->kind != host::CellKind::Empty) return true;
        }
    return false;
}

}  // namespace

int exitStatusOf(RunEnd end)
{
    for (const RunEndTraits& traits : kRunEnds)
        if (traits.end == end) return traits.exitStatus;
    return ExitStopped;
}

bool readerRan(RunEnd end)
{
    for (const RunEndTraits& traits : kRunEnds)
        if (traits.end == end) return traits.readerRan;
    return false;
}

ConversionRun::ConversionRun(host::Application& app, common::Ui& ui, ConversionOptions options,
                             common::CodePages codePages)
    : app_(app), ui_(ui), options_(options), codePages_(std::move(codePages))
{
}

ReaderEnd ConversionRun::runReader(WorkbookLayout& layout, ReaderSource& source)
{
    switch (source.kind) {
    case SourceKind::Gaeb90: return readGaeb90(layout, source);
    case SourceKind::Gaeb2000: return readGaeb2000(layout, source);
    case SourceKind::GaebXml: return readGaebXml(layout, source);
    case SourceKind::Unknown: break;
    }
    return ReaderEnd::StopAndDiscard;
}

RunOutcome ConversionRun::run(const std::string& sourcePath)
{
    workbook_ = nullptr;
    if (sourcePath.empty()) return {RunEnd::SourceUnreadable, {}};

    SourceCheck check(ui_);
    SourceCheckResult checked = check.run(sourcePath);
    for (const RefusedSource& refused : kRefusedSources)
        if (checked.outcome == refused.outcome) return {refused.end, {}};
    if (kindListener_) kindListener_(checked.kind);

    ReaderSource source = checked.takeReaderSource(sourcePath);
    // GAEB 90 counts its records in the check; the other kinds show no maximum.
    ui_.setProgressMaximum(source.recordCount);
    ui_.setProgress(0);
    ui_.setStatus("Konvertierung läuft. Bitte warten..");
    ui_.pumpMessages();

    // Readers and the finishing talk through the setup's Ui, so that any failure they
    // show makes the run one "with reported errors".
    RunSetup setup(app_, ui_, checked.kind, options_, codePages_);
    WorkbookLayout& layout = setup.layout();

    ReaderEnd end;
    try {
        end = reader_(layout, source);
    } catch (const std::exception& e) {
        // A failure no step of the reader caught: stop, but keep what was read.
        ui_.message("Die Konvertierung wurde abgebrochen.\r\r" + common::describeError(e), common::Icon::Error);
        end = ReaderEnd::StopAndKeep;
    }
    // The source's bytes are done with once the reader has returned.
    source.bytes.reset();

    if (end == ReaderEnd::StopAndDiscard) return {RunEnd::Discarded, {}};
    // The reader has told why its source holds no bill.
    if (end == ReaderEnd::NoBill) return {RunEnd::HoldsNoBill, {}};
    if (!holdsABillRow(layout)) {
        // An empty workbook beside the source would only look like a converted bill.
        ui_.message(noBillMessage(sourcePath, ""), common::Icon::Error);
        return {RunEnd::HoldsNoBill, {}};
    }
    workbook_ = &setup.book();

    std::optional<Finishing> finishing;
    if (end == ReaderEnd::Finish) {
        finishing.emplace(layout);
        finishing->run();
    }

    ui_.setStatus(kSavingStatus);
    recordSource(setup.book(), sourcePath, checked.kind, layout.phase());
    const std::string savedPath = saveWhereTheUserCan(setup.book(), workbookTarget(sourcePath, outputPath_));
    if (savedPath.empty()) return {RunEnd::NotSaved, {}};
    ui_.setStatus(finishing ? kFinishedStatus : "");
    const bool opened = ui_.showWorkbook(savedPath);
    // The notes about single positions, all in one list, while the workbook is open
    // beside it to look them up.
    if (!layout.positionNotes().empty()) ui_.message(notesMessage(layout.positionNotes()), common::Icon::Warning);

    if (!finishing) return {RunEnd::StoppedAndKept, savedPath};
    ui_.message(finishing->closingMessage(savedPath, setup.reportCount(), opened));
    return {setup.errorsReported() ? RunEnd::CompletedWithErrors : RunEnd::Complete, savedPath};
}

std::string ConversionRun::saveWhereTheUserCan(host::Workbook& book, std::string target)
{
    for (;;) {
        std::string saved;
        try {
            // A large workbook takes a while to write; the windows stay live meanwhile.
            ui_.runLongStep([&] { saved = saveWorkbookAsNewFile(book, target); });
            return saved;
        } catch (const std::exception& e) {
            ui_.message(
                common::guardedMessage("Die Arbeitsmappe kann nicht gespeichert werden:\r" + target + "\n\n", e),
                common::Icon::Error);
        }
        // A read-only folder, a full disk, a CD: the person may know a better place.
        std::optional<std::string> other = ui_.chooseOtherWorkbookPath(target);
        if (!other || other->empty()) return {};
        target = *other;
    }
}

}  // namespace converter
