// One conversion, from the file the user named to the saved workbook: the source check,
// the reader of the recognised kind, the finishing and the saving. The window and the
// batch mode both run exactly this; they differ only in their Ui.
//
//     host::Application app(locale);
//     common::ConsoleUi ui;
//     converter::ConversionRun run(app, ui, options, locale, codePages);
//     run.setOutputPath("out/school.xlsx");        // optional; default beside the source
//     converter::RunOutcome outcome = run.run("bills/school.d83");
//     return outcome.exitStatus();
#pragma once

#include "converter/conversion.hpp"
#include "converter/readers.hpp"

#include <functional>
#include <optional>
#include <string>

namespace converter {

/// The exit statuses of batch mode, one meaning each.
enum ExitStatus : int {
    ExitComplete = 0,           ///< a complete workbook was written
    ExitConvertedWithErrors = 1,///< a workbook was written, but errors were reported on the way
    ExitStopped = 2,            ///< stopped: unreadable source, refused phase, fatal error, or not saved
    ExitUsageError = 3,         ///< the command line was wrong
    ExitUnrecognised = 4,       ///< the file is none of GAEB 90, GAEB 2000, GAEB DA XML
};

/// How a run ended.
struct RunOutcome {
    SourceKind kind = SourceKind::Unknown;
    /// The source check recognised one of the three kinds (a refused phase counts as
    /// recognised; an unreadable file does not).
    bool recognised = false;
    RunResult result = RunResult::Stopped;
    /// The saved workbook; empty when nothing was saved.
    std::string savedPath;

    /// The source could not be read (the user has been told).
    bool sourceUnreadable = false;
    /// A GAEB 90 record 00 named a phase that is not read (the user has been told).
    bool phaseRejected = false;
    /// The private GAEB 90 copy could not be written (the user has been told).
    bool copyFailed = false;
    /// The workbook should have been saved but could not be, nor where the user chose
    /// instead (the user has been told).
    bool saveFailed = false;
    /// The reader wrote no row of a bill, so nothing was saved (the user has been told).
    bool holdsNoBill = false;
    /// How the reader ended, when one ran.
    std::optional<ReaderEnd> readerEnd;

    /// The batch mode's exit status for this outcome.
    int exitStatus() const;
};

/// Where the workbook goes: `outputPath` (-o) when given, inside it when it names a
/// folder, else beside the source with the source's name and ".xlsx". The next free name
/// is taken from there on when saving.
///
///     workbookTarget("/bills/a.d83", "")        // "/bills/a.xlsx"
///     workbookTarget("/bills/a.d83", "/out/")   // "/out/a.xlsx"
std::string workbookTarget(const std::string& sourcePath, const std::string& outputPath);

/// One conversion run. Not reusable across threads; one run at a time.
class ConversionRun {
public:
    ConversionRun(host::Application& app, common::Ui& ui, ConversionOptions options,
                  common::LocaleSettings locale, common::CodePages codePages);

    /// -o: where the workbook goes (a file, or a folder to put it in); empty = beside the
    /// source with the ending ".xlsx".
    /// An existing file is never overwritten either way ("NAME (2).xlsx" is taken).
    void setOutputPath(std::string path) { outputPath_ = std::move(path); }
    /// Where the GAEB 90 copy is written; default the user's temp folder.
    void setTempFolder(std::string folder) { tempFolder_ = std::move(folder); }

    /// The reader of a kind, given the layout and the path it reads (the GAEB 90 copy, or
    /// the source itself). The default calls readGaeb90, readGaeb2000 or readGaebXml.
    using Reader = std::function<ReaderEnd(SourceKind, WorkbookLayout&, const std::string&)>;
    /// Replaces the readers, for example by a scripted one in a test of the frame.
    void setReader(Reader reader) { reader_ = std::move(reader); }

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
    static ReaderEnd runReader(SourceKind kind, WorkbookLayout& layout, const std::string& readerPath);
    /// Saves under the first free name from `target` on; when that fails, tells the user
    /// and tries the place they choose instead, until it is saved or they cancel.
    /// Returns the saved path, empty when nothing was saved.
    std::string saveWhereTheUserCan(host::Workbook& book, std::string target);
    host::Application& app_;
    common::Ui& ui_;
    ConversionOptions options_;
    common::LocaleSettings locale_;
    common::CodePages codePages_;
    std::string outputPath_;
    std::string tempFolder_;
    host::Workbook* workbook_ = nullptr;
    Reader reader_ = &ConversionRun::runReader;
};

}  // namespace converter
