// How both programs start: the batch mode for a command line with options, the windows
// for one without, and a clear German answer where no window can be shown.
//
//     int main(int argc, char** argv)
//     {
//         return common::startProgram(argc, argv, {"bietvaro", "Bietvaro 2.20", runBatch, runWindows, 2,
//                                                  "Aufruf: bietvaro --batch ARBEITSMAPPE -o DATEI ..."});
//     }
#pragma once

namespace common {

struct ProgramEntry {
    const char* name;   ///< the command: "lumvaro"
    const char* title;  ///< the program with its version, as its messages begin
    int (*runBatch)(int argc, char** argv);
    /// The windows; null in a build without them.
    int (*runWindows)(int argc, char** argv);
    /// The exit status of a call that cannot be served as asked.
    int usageError;
    /// How the batch mode is called, said when a build without windows is asked for them.
    const char* batchUsage;
};

/// Removes the program's private files when TERM, INT or HUP ends it, then runs the
/// batch mode or the windows as the command line asks, and returns the exit status.
int startProgram(int argc, char** argv, const ProgramEntry& program);

}  // namespace common
