// Several GAEB files in one batch run (`lumvaro --batch FILE… | FOLDER`): which files a
// folder stands for, where each workbook goes, the run of each file in turn, and the
// summary at the end with one exit status for all.
//
//     std::vector<converter::BatchSource> sources = converter::collectBatchSources({"bills/"});
//     converter::planWorkbookTargets(sources, "out");
//     auto results = converter::runBatchFiles(sources, convertOne, std::cerr);
//     return converter::worstExitStatus(results);
//
// A single file named alone is no batch of files: main runs it as it always has.
#pragma once

#include "converter/conversion_run.hpp"

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace converter {

/// Whether the name ends as a file of one of the three kinds does, in any letter case:
/// GAEB 90 .d81 to .d86, GAEB 2000 .p81 to .p86, GAEB DA XML .x80 to .x89.
bool hasGaebEnding(const std::filesystem::path& path);

/// One entry of a batch run: a source file, or a folder named that held no GAEB file.
struct BatchSource {
    std::string sourcePath;
    /// Where its workbook goes; saving takes the next free name from there on.
    /// Filled by `planWorkbookTargets`.
    std::string workbookTarget;
    /// A folder without a file with a GAEB ending: nothing is converted for it, and it
    /// counts as a file that was not recognised.
    bool emptyFolder = false;
};

/// The entries for the paths named, in their order: a folder stands for its files with a
/// GAEB ending (not those of its subfolders), sorted by name; any other path stands for
/// itself, whatever its ending, so that a file named by the user is never passed over.
/// A file named twice (alone and through its folder) is taken once.
std::vector<BatchSource> collectBatchSources(const std::vector<std::string>& paths);

/// Fills each source's `workbookTarget`: inside `outputFolder` when given, else beside
/// the source. The workbook takes the source's name with ".xlsx" for its ending
/// ("X.d83" -> "X.xlsx"); when another source of the same name without its ending goes
/// into the same folder, it keeps its ending as well ("X.d83" -> "X.d83.xlsx",
/// "X.x83" -> "X.x83.xlsx"), so that the two workbooks tell which is which.
void planWorkbookTargets(std::vector<BatchSource>& sources, const std::string& outputFolder);

/// How one entry of a batch run ended.
struct BatchFileResult {
    std::string sourcePath;
    RunOutcome outcome;
    bool emptyFolder = false;

    /// The entry's exit status, as a run of that file alone would end with.
    int exitStatus() const;
};

/// The worst of the single statuses, by how much of the input was lost:
/// complete (0) < converted with errors (1) < not recognised (4) < stopped (2).
/// A stopped run lost a bill that was recognised; an unrecognised file is at least none
/// of the kinds. 0 when there is no result.
int worstExitStatus(const std::vector<BatchFileResult>& results);

/// One line of the summary, for example
///   "bills/X.d83: vollständig (Status 0), Arbeitsmappe out/X.d83.xlsx"
///   "bills/leer.txt: nicht erkannt (Status 4)"
std::string summaryLine(const BatchFileResult& result);

/// What a run's end adds for the console beyond the messages of the run itself; empty
/// for most ends. A single run and a batch of files print the same.
std::string runEndNotice(const std::string& sourcePath, const RunOutcome& outcome);

/// Converts one source into its target; the batch run makes a fresh run for each.
using ConvertOne = std::function<RunOutcome(const BatchSource& source)>;

/// Runs every entry in turn. Before each: "Datei 2 von 5: PATH"; after each, its notice.
/// A failure of one (even an exception out of `convertOne`) does not stop the others.
/// At the end the summary, one line per entry. All of it goes to `log`.
std::vector<BatchFileResult> runBatchFiles(const std::vector<BatchSource>& sources, const ConvertOne& convertOne,
                                           std::ostream& log);

}  // namespace converter
