#include "converter/conversion_run.hpp"

#include "converter/finishing.hpp"
#include "converter/source_check.hpp"
#include "converter/workbook_saving.hpp"

#include "common/errors.hpp"
#include "common/temp_files.hpp"

#include <cstdio>
#include <filesystem>

namespace converter {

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
    workbook_ = &book;

    std::optional<Finishing> finishing;
    if (end == ReaderEnd::Finish) {
        finishing.emplace(layout);
        finishing->run();
    } else {
        app_.visible = true;
        app_.screenUpdating = true;
    }

    const std::string target = workbookTarget(sourcePath, outputPath_);
    try {
        outcome.savedPath = saveWorkbookAsNewFile(book, target);
        ctx.savedWorkbookPath = outcome.savedPath;
    } catch (const std::exception& e) {
        outcome.saveFailed = true;
        ui_.message(common::guardedMessage(
                        "Die Arbeitsmappe kann nicht gespeichert werden:\r" + target + "\n\n", e),
                    common::Icon::Error);
        return outcome;
    }

    if (finishing) {
        ui_.message(finishing->closingMessage(outcome.savedPath));
        bool errors = ctx.errorsReported || runUi.reported();
        outcome.result = errors ? RunResult::CompletedWithErrors : RunResult::Complete;
    }
    return outcome;
}

}  // namespace converter
