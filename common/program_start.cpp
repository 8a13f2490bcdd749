#include "common/program_start.hpp"

#include "common/command_line.hpp"
#include "common/temp_files.hpp"

#include <iostream>

namespace common {

int startProgram(int argc, char** argv, const ProgramEntry& program)
{
    // A run ended by TERM, INT or HUP leaves no private file behind.
    removeTempFilesOnSignals();
    if (!asksForWindows(argc, argv)) return program.runBatch(argc, argv);
    if (!program.runWindows) {
        std::cerr << program.title << ": diese Ausgabe hat keine Fenster.\n" << program.batchUsage << "\n";
        return program.usageError;
    }
    if (!displayAvailable()) {
        // Qt would abort with its own English text; say it in German and end.
        std::cerr << noDisplayMessage(program.name) << "\n";
        return program.usageError;
    }
    return program.runWindows(argc, argv);
}

}  // namespace common
