#include "converter/guide_location.hpp"

#include <system_error>

// The installation's data folder as seen from its bin/ folder; the build writes it from
// the install layout (GNUInstallDirs), so it follows a changed CMAKE_INSTALL_DATADIR.
#ifndef LUMVARO_GUIDE_FOLDER_FROM_PROGRAM
#define LUMVARO_GUIDE_FOLDER_FROM_PROGRAM "../share/lumvaro"
#endif

namespace converter {

std::vector<std::filesystem::path> guideCandidates(const std::filesystem::path& programFolder)
{
    return {
        (programFolder / kGuideFileName).lexically_normal(),
        (programFolder / LUMVARO_GUIDE_FOLDER_FROM_PROGRAM / kGuideFileName).lexically_normal(),
    };
}

std::optional<std::filesystem::path> findGuide(const std::filesystem::path& programFolder)
{
    for (const std::filesystem::path& candidate : guideCandidates(programFolder)) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

std::string guideMissingMessage(const std::filesystem::path& programFolder)
{
    std::string message = std::string("Die Hilfedatei ") + kGuideFileName + " wurde nicht gefunden. Gesucht wurde in:";
    for (const std::filesystem::path& candidate : guideCandidates(programFolder)) message += "\n" + candidate.string();
    return message;
}

}  // namespace converter
