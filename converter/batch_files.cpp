/*
 * Turns the paths of a batch run into entries, plans one workbook target per entry, converts the
 * entries one after another and logs a summary. collectBatchSources comes first, then
 * planWorkbookTargets fills the targets, then runBatchFiles hands each entry to the caller's
 * converter. Every exit status is worded and weighed through the one table kStatusesInSummary.
 */
#include "converter/batch_files.hpp"

#include "converter/workbook_saving.hpp"

#include "common/errors.hpp"

#include <algorithm>
#include <cctype>
#include <map>
#include <ostream>
#include <set>
#include <system_error>

namespace converter {

namespace {

namespace fs = std::filesystem;

// The endings of the three kinds: a letter and two digits in a range.
struct GaebEnding {
    char letter;
    int first;
    int last;
};
// An ending matches an entry when its lowercased letter is the entry's letter and its two-digit
// number lies in first..last inclusive, e.g. ".p84" matches the second entry.
constexpr GaebEnding kGaebEndings[] = {
    {'d', 81, 86},  // GAEB 90
    {'p', 81, 86},  // GAEB 2000
    {'x', 80, 89},  // GAEB DA XML
};

// Each exit status in the summary: its words and its weight when the worst is chosen.
struct StatusInSummary {
    int status;
    int severity;
    const char* words;
};
// Severity, not the status number, decides the worst: stopped (2) outweighs not recognised (4).
constexpr StatusInSummary kStatusesInSummary[] = {
    {ExitComplete, 0, "vollständig"},
    {ExitConvertedWithErrors, 1, "konvertiert, mit gemeldeten Fehlern"},
    {ExitUnrecognised, 2, "nicht erkannt"},
    {ExitStopped, 3, "abgebrochen"},
};

const StatusInSummary& statusInSummary(int status)
{
    for (const StatusInSummary& entry : kStatusesInSummary)
        if (entry.status == status) return entry;
    // A status missing from the table, such as ExitUsageError, is shown and weighed as stopped,
    // the last and heaviest entry.
    return kStatusesInSummary[std::size(kStatusesInSummary) - 1];
}

// The same file reached twice (by two spellings of its path) is one file.
std::string identityOf(const fs::path& path)
{
    std::error_code ec;
    // weakly_canonical resolves the existing part of the path, so "bills/../bills/X.d83" and
    // "bills/X.d83" give one key; when it fails, the absolute, lexically normalised path is used
    // instead.
    fs::path canonical = fs::weakly_canonical(path, ec);
    return ec ? fs::absolute(path, ec).lexically_normal().string() : canonical.string();
}

std::vector<fs::path> gaebFilesIn(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code ec;
    // With the error_code overload, a folder that cannot be opened yields no entries instead of
    // throwing; only the folder's own regular files are listed, not those of subfolders.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        std::error_code typeError;
        if (entry.is_regular_file(typeError) && hasGaebEnding(entry.path())) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

bool hasGaebEnding(const fs::path& path)
{
    const std::string ending = path.extension().string();  // ".d83"
    // Anything but a dot and three characters, such as ".xml" or ".d8", is rejected before the
    // characters are indexed.
    if (ending.size() != 4) return false;
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(ending[1])));
    if (!std::isdigit(static_cast<unsigned char>(ending[2])) || !std::isdigit(static_cast<unsigned char>(ending[3])))
        return false;
    // The two ASCII digits become one number, e.g. ".D83" gives the letter 'd' and 83, which falls
    // in 81..86.
    const int number = (ending[2] - '0') * 10 + (ending[3] - '0');
    return std::any_of(std::begin(kGaebEndings), std::end(kGaebEndings), [&](const GaebEnding& kind) {
        return kind.letter == letter && number >= kind.first && number <= kind.last;
    });
}

std::vector<BatchSource> collectBatchSources(const std::vector<std::string>& paths)
{
    std::vector<BatchSource> sources;
    std::set<std::string> taken;
    auto add = [&](const fs::path& file) {
        // insert reports false for an identity already taken, so a file reached again through a
        // folder or by another spelling adds no second entry.
        if (taken.insert(identityOf(file)).second) sources.push_back({file.string(), {}, false});
    };
    for (const std::string& path : paths) {
        std::error_code ec;
        // Anything that is not a directory, including a path that does not exist, becomes an entry
        // of its own.
        if (!fs::is_directory(path, ec)) {
            add(path);
            continue;
        }
        const std::vector<fs::path> files = gaebFilesIn(path);
        // A folder without a matching file still gets one entry, so the summary lists it as not
        // recognised.
        if (files.empty()) sources.push_back({path, {}, true});
        for (const fs::path& file : files) add(file);
    }
    return sources;
}

void planWorkbookTargets(std::vector<BatchSource>& sources, const std::string& outputFolder)
{
    auto folderOf = [&](const BatchSource& source) {
        return outputFolder.empty() ? fs::path(source.sourcePath).parent_path() : fs::path(outputFolder);
    };
    // How many sources of each name without its ending go into each folder.
    std::map<std::pair<std::string, std::string>, int> sameStem;
    // Counting first lets the second loop see a clash before any target is set: "X.d83" and
    // "X.x83" going into "out" count 2 under ("out", "X"), so both workbooks keep their source's
    // ending.
    for (const BatchSource& source : sources)
        if (!source.emptyFolder)
            ++sameStem[{folderOf(source).lexically_normal().string(), fs::path(source.sourcePath).stem().string()}];

    for (BatchSource& source : sources) {
        if (source.emptyFolder) continue;
        const fs::path file(source.sourcePath);
        const bool shared = sameStem[{folderOf(source).lexically_normal().string(), file.stem().string()}] > 1;
        // The trailing separator makes the folder a folder, also one not made yet.
        source.workbookTarget = workbookTarget(source.sourcePath, (folderOf(source) / "").string(),
                                               shared ? WorkbookNaming::KeepEnding : WorkbookNaming::ReplaceEnding);
    }
}

int BatchFileResult::exitStatus() const { return emptyFolder ? ExitUnrecognised : outcome.exitStatus(); }

int worstExitStatus(const std::vector<BatchFileResult>& results)
{
    // Starting at complete makes an empty list return 0; e.g. statuses 1, 4, 2 end at 2, since
    // stopped has the highest severity.
    int worst = ExitComplete;
    for (const BatchFileResult& result : results)
        if (statusInSummary(result.exitStatus()).severity > statusInSummary(worst).severity)
            worst = result.exitStatus();
    return worst;
}

std::string summaryLine(const BatchFileResult& result)
{
    const int status = result.exitStatus();
    if (result.emptyFolder)
        return result.sourcePath + ": keine GAEB-Datei im Ordner (Status " + std::to_string(status) + ")";
    std::string line =
        result.sourcePath + ": " + statusInSummary(status).words + " (Status " + std::to_string(status) + ")";
    if (!result.outcome.savedPath.empty()) line += ", Arbeitsmappe " + result.outcome.savedPath;
    return line;
}

std::string runEndNotice(const std::string& sourcePath, const RunOutcome& outcome)
{
    if (outcome.exitStatus() == ExitUnrecognised)
        return "Die Datei " + sourcePath +
               " wurde nicht erkannt: sie ist weder eine GAEB-90-,\n"
               "eine GAEB-2000- noch eine GAEB-DA-XML-Datei. Es wurde nichts umgewandelt.\n";
    if (outcome.end == RunEnd::StoppedAndKept)
        return "Die bis zum Abbruch gelesene Arbeitsmappe ist gespeichert: " + outcome.savedPath + "\n";
    return {};
}

std::vector<BatchFileResult> runBatchFiles(const std::vector<BatchSource>& sources, const ConvertOne& convertOne,
                                           std::ostream& log)
{
    std::vector<BatchFileResult> results;
    const std::string count = std::to_string(sources.size());
    for (const BatchSource& source : sources) {
        // Flushed so the line appears before a possibly long conversion starts.
        log << "Datei " << results.size() + 1 << " von " << count << ": " << source.sourcePath << "\n" << std::flush;
        BatchFileResult result{source.sourcePath, {}, source.emptyFolder};
        if (source.emptyFolder) {
            log << "Im Ordner " << source.sourcePath << " steht keine GAEB-Datei (.d81 bis .d86, .p81 bis .p86, "
                << ".x80 bis .x89).\n";
        } else {
            try {
                result.outcome = convertOne(source);
            } catch (const std::exception& e) {
                // Whatever went wrong with this file, the next one is still converted.
                log << "Die Konvertierung wurde abgebrochen.\n" << common::describeError(e) << "\n";
                // Only std::exception is caught here; the entry counts as discarded, and so as
                // stopped (2).
                result.outcome = {RunEnd::Discarded, {}};
            }
            log << runEndNotice(source.sourcePath, result.outcome);
        }
        results.push_back(std::move(result));
    }
    log << "\nZusammenfassung (" << count << (sources.size() == 1 ? " Eintrag" : " Einträge") << "):\n";
    for (const BatchFileResult& result : results) log << "  " << summaryLine(result) << "\n";
    log << "Exit-Status: " << worstExitStatus(results) << " (der schwerste der einzelnen)\n" << std::flush;
    return results;
}

}  // namespace converter
