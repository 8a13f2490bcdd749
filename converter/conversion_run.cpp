#include "converter/conversion_run.hpp"

#include "converter/finishing.hpp"
#include "converter/source_check.hpp"
#include "converter/workbook_saving.hpp"

#include "common/errors.hpp"
#include "common/temp_files.hpp"

#include <cstdio>
#include <filesystem>

namespace converter {

namespace {

// The status line while the workbook is written, and after it the finishing's last word
// again, which the window keeps when the run is over.
constexpr const char* kSavingStatus = "Die Arbeitsmappe wird gespeichert..";
constexpr const char* kFinishedStatus = "Konvertierung abgeschlossen..";

// The rows of a bill (area headings, positions, their texts) stand below the heading
// row of "Positionsteil"; the header block above it is written before anything is read.
constexpr int kHeadingRow = 7;

bool holdsABillRow(const WorkbookLayout& layout)
{
    const host::Worksheet* positions = layout.positionsSheet;
    if (!positions) return false;
    for (int row = kHeadingRow + 1; row <= positions->lastRow(); ++row)
        for (int column = 1; column <= positions->lastColumn(); ++column) {
            const host::Cell* cell = positions->cellAt(row, column);
            if (cell && cell->kind != host::CellKind::Empty) return true;
        }
    return false;
}

}  // namespace

std::string workbookTarget(const std::string& sourcePath, const std::string& outputPath)
{
    namespace fs = std::filesystem;
    if (outputPath.empty()) return defaultWorkbookPath(sourcePath);
    std::error_code ec;
    if (fs::is_directory(outputPath, ec) || outputPath.back() == '/')
        return (fs::path(outputPath) / fs::path(defaultWorkbookPath(sourcePath)).filename()).string();
    return outputPath;
}

int RunOutcome::exitStatus() const
{
    switch (result) {
    case RunResult::Complete: return ExitComplete;
    case RunResult::CompletedWithErrors: return ExitConvertedWithErrors;
    case RunResult::Stopped: break;
    }
    if (!recognised && !sourceUnreadable && !copyFailed) return ExitUnrecognised;
    return ExitStopped;
}

ConversionRun::ConversionRun(host::Application& app, common::Ui& ui, ConversionOptions options,
                             common::LocaleSettings locale, common::CodePages codePages)
    : app_(app), ui_(ui), options_(options), locale_(std::move(locale)), codePages_(std::move(codePages))
{
}

ReaderEnd ConversionRun::runReader(SourceKind kind, WorkbookLayout& layout, const std::string& readerPath)
{
    switch (kind) {
    case SourceKind::Gaeb90: return readGaeb90(layout, readerPath);
    case SourceKind::Gaeb2000: return readGaeb2000(layout, readerPath);
    case SourceKind::GaebXml: return readGaebXml(layout, readerPath);
    case SourceKind::Unknown: break;
    }
    return ReaderEnd::StopAndDiscard;
}

RunOutcome ConversionRun::run(const std::string& sourcePath)
{
    RunOutcome outcome;
    workbook_ = nullptr;
    if (sourcePath.empty()) {
        outcome.sourceUnreadable = true;
        return outcome;
    }

    SourceCheck check(ui_);
    SourceCheckResult checked =
        check.run(sourcePath, tempFolder_.empty() ? common::GetTempFolder() : tempFolder_);
    outcome.kind = checked.phaseRejected ? SourceKind::Gaeb90 : checked.kind;
    outcome.recognised = checked.kind != SourceKind::Unknown || checked.phaseRejected;
    outcome.sourceUnreadable = checked.unreadable;
    outcome.phaseRejected = checked.phaseRejected;
    outcome.copyFailed = checked.copyFailed;

    // Whatever the check found, the host works hidden from here on.
    try {
        app_.screenUpdating = false;
        app_.visible = false;
    } catch (const std::exception& e) {
        ui_.message(common::guardedMessage("GAEB90-Modul, WindowState\n\n", e));
    }
    if (!checked.readable()) return outcome;

    // Readers and the finishing talk through this, so that any failure they show makes
    // the run one "with reported errors", even one a reader shows without reportFailure.
    common::ReportNotingUi runUi(ui_);
    ConversionContext ctx(app_, runUi);
    ctx.options = options_;
    ctx.setLocale(locale_);
    ctx.codePages = codePages_;
    ctx.sourcePath = sourcePath;
    ctx.recordCount = checked.recordCount;
    ctx.outputPath = outputPath_;

    std::string readerPath = sourcePath;
    if (checked.kind == SourceKind::Gaeb90) {
        readerPath = checked.copy->path().string();
        std::FILE* probe = std::fopen(readerPath.c_str(), "rb");
        if (!probe) {
            ui_.message("--- GAEB 90 ---\r" + readerPath + " kann nicht geöffnet werden!", common::Icon::Error);
            return outcome;
        }
        std::fclose(probe);
        ui_.setProgressMaximum(checked.recordCount);
    } else {
        ui_.setProgressMaximum(0);
    }
    ui_.setProgress(0);
    ui_.setStatus("Konvertierung läuft. Bitte warten..");
    ui_.pumpMessages();

    // The reader finds one new workbook, active, with a single sheet.
    app_.sheetsInNewWorkbook = 1;
    host::Workbook& book = app_.addWorkbook();
    WorkbookLayout layout(ctx, LayoutVariant::forKind(checked.kind));

    ReaderEnd end;
    try {
        end = reader_(checked.kind, layout, readerPath);
    } catch (const std::exception& e) {
        // A failure no step of the reader caught: stop, but keep what was read.
        ctx.errorsReported = true;
        ui_.message("Die Konvertierung wurde abgebrochen.\r\r" + common::describeError(e), common::Icon::Error);
        end = ReaderEnd::StopAndKeep;
    }
    // The GAEB 90 copy is done with once the reader has returned.
    checked.copy.reset();
    outcome.readerEnd = end;

    if (end == ReaderEnd::StopAndDiscard) return outcome;
    if (!holdsABillRow(layout)) {
        // Malformed XML and the like: the reader has said why it read nothing, and an
        // empty workbook beside the source would only look like a converted bill.
        outcome.holdsNoBill = true;
        ui_.message("Die Datei " + sourcePath + " enthält kein lesbares Leistungsverzeichnis.\r"
                    "Es wurde keine Arbeitsmappe gespeichert.",
                    common::Icon::Error);
        return outcome;
    }
    workbook_ = &book;

    std::optional<Finishing> finishing;
    if (end == ReaderEnd::Finish) {
        finishing.emplace(layout);
        finishing->run();
    } else {
        app_.visible = true;
        app_.screenUpdating = true;
    }

    ui_.setStatus(kSavingStatus);
    outcome.savedPath = saveWhereTheUserCan(book, workbookTarget(sourcePath, outputPath_));
    if (outcome.savedPath.empty()) {
        outcome.saveFailed = true;
        return outcome;
    }
    ctx.savedWorkbookPath = outcome.savedPath;
    ui_.setStatus(finishing ? kFinishedStatus : "");
    ui_.showWorkbook(outcome.savedPath);

    if (finishing) {
        ui_.message(finishing->closingMessage(outcome.savedPath));
        bool errors = ctx.errorsReported || runUi.reported();
        outcome.result = errors ? RunResult::CompletedWithErrors : RunResult::Complete;
    }
    return outcome;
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
            ui_.message(common::guardedMessage(
                            "Die Arbeitsmappe kann nicht gespeichert werden:\r" + target + "\n\n", e),
                        common::Icon::Error);
        }
        // A read-only folder, a full disk, a CD: the person may know a better place.
        std::optional<std::string> other = ui_.chooseOtherWorkbookPath(target);
        if (!other || other->empty()) return {};
        target = *other;
    }
}

}  // namespace converter
