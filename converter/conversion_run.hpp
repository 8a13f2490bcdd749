// One conversion, from the file the user named to the saved workbook: the source check,
// the reader of the recognised kind, the finishing and the saving. The window and the
// batch mode both run exactly this; they differ only in their Ui.
//
//     host::Application app(locale);
//     common::ConsoleUi ui;
//     converter::ConversionRun run(app, ui, options, codePages);
//     run.setOutputPath("out/school.xlsx");        // optional; default beside the source
//     converter::RunOutcome outcome = run.run("bills/school.d83");
//     return outcome.exitStatus();
#pragma once

#include "converter/conversion.hpp"
#include "converter/readers.hpp"

#include <functional>
#include <string>

namespace converter {

/// The exit statuses of batch mode, one meaning each.
enum ExitStatus : int {
    ExitComplete = 0,             ///< a complete workbook was written
    ExitConvertedWithErrors = 1,  ///< a workbook was written, but errors were reported on the way
    ExitStopped = 2,              ///< stopped: unreadable source, refused phase, fatal error, or not saved
    ExitUsageError = 3,           ///< the command line was wrong
    ExitUnrecognised = 4,         ///< the file is none of GAEB 90, GAEB 2000, GAEB DA XML
};

/// How a run ended, one value each; `exitStatusOf` and `readerRan` tell what follows from it.
enum class RunEnd {
    Complete,             ///< the workbook was written in full
    CompletedWithErrors,  ///< written, but faulty lines or failed steps were reported
    StoppedAndKept,       ///< a fatal error stopped the reader; what was read is saved
    Discarded,            ///< the reader stopped with the host still hidden; nothing is saved
    HoldsNoBill,          ///< the reader wrote no row of a bill, so nothing is saved
    NotSaved,             ///< the workbook could not be saved, nor where the user chose instead
    SourceUnreadable,     ///< the source could not be read
    PhaseRefused,         ///< a GAEB 90 record 00 named a phase that is not read
    Unrecognised,         ///< the file is none of the three kinds
};

/// The batch mode's exit status for a run's end.
int exitStatusOf(RunEnd end);
/// Whether a reader ran (and the run took its time reading).
bool readerRan(RunEnd end);

/// How a run ended, and where its workbook was saved (empty when nowhere). The user has
/// been told of every end but a complete one.
struct RunOutcome {
    RunEnd end = RunEnd::SourceUnreadable;
    std::string savedPath;

    int exitStatus() const { return exitStatusOf(end); }
};

/// One conversion run. Not reusable across threads; one run at a time.
class ConversionRun {
public:
    /// The run reads and writes in the host's locale.
    ConversionRun(host::Application& app, common::Ui& ui, ConversionOptions options, common::CodePages codePages);

    /// -o: where the workbook goes (a file, or a folder to put it in); empty = beside the
    /// source with the ending ".xlsx".
    /// An existing file is never overwritten either way ("NAME (2).xlsx" is taken).
    void setOutputPath(std::string path) { outputPath_ = std::move(path); }

    /// The reader of a kind, given the layout and what the source check read. The default
    /// calls readGaeb90, readGaeb2000 or readGaebXml.
    using Reader = std::function<ReaderEnd(WorkbookLayout&, ReaderSource&)>;
    /// Replaces the readers, for example by a scripted one in a test of the frame.
    void setReader(Reader reader) { reader_ = std::move(reader); }
    /// Told the kind as soon as the source check recognised it, before the reader starts:
    /// the window shows the progress of an XML run, which has no record count, differently.
    void setKindListener(std::function<void(SourceKind)> listener) { kindListener_ = std::move(listener); }

    /// Runs check -> reader -> finishing -> save for the file; returns the outcome.
    /// Nothing is saved when the source is refused, the reader stops with the host
    /// still hidden or the reader wrote no row of a bill; after a fatal error that
    /// leaves the workbook shown, what was read is saved as it stands. The saved
    /// workbook is shown (Ui::showWorkbook) before the closing message.
    RunOutcome run(const std::string& sourcePath);

    /// The workbook of the last run, while the host holds it; null when the run made
    /// none, the reader stopped with the host still hidden or wrote no row of a bill.
    host::Workbook* workbook() const { return workbook_; }

private:
    static ReaderEnd runReader(WorkbookLayout& layout, ReaderSource& source);
    /// Saves under the first free name from `target` on; when that fails, tells the user
    /// and tries the place they choose instead, until it is saved or they cancel.
    /// Returns the saved path, empty when nothing was saved.
    std::string saveWhereTheUserCan(host::Workbook& book, std::string target);
    host::Application& app_;
    common::Ui& ui_;
    ConversionOptions options_;
    common::CodePages codePages_;
    std::string outputPath_;
    host::Workbook* workbook_ = nullptr;
    Reader reader_ = &ConversionRun::runReader;
    std::function<void(SourceKind)> kindListener_;
};

}  // namespace converter
