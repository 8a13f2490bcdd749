// Where the user guide lumvadoc.pdf is looked for. In a build tree it stands beside the
// program; an installed program finds it in the data folder of the installation, reached
// from the program's folder (bin/) by a relative path, so that the installation can be
// moved as a whole (/usr, /usr/local, /opt/lumvaro).
//
//     std::optional<std::filesystem::path> guide = converter::findGuide("/usr/bin");
//     if (!guide) ui.message(converter::guideMissingMessage("/usr/bin"));
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace converter {

/// The guide's file name.
inline constexpr const char* kGuideFileName = "lumvadoc.pdf";

/// The places the guide may stand, in the order they are tried: beside the program,
/// then the installation's data folder (for /usr/bin: /usr/share/lumvaro/lumvadoc.pdf).
/// The paths are lexically normal ("bin/../share" becomes "share").
std::vector<std::filesystem::path> guideCandidates(const std::filesystem::path& programFolder);

/// The first candidate that is a regular file; nullopt when there is none.
std::optional<std::filesystem::path> findGuide(const std::filesystem::path& programFolder);

/// The message when the guide is nowhere: its name and every place looked at, one a line.
///
///     "Die Hilfedatei lumvadoc.pdf wurde nicht gefunden. Gesucht wurde in:\n"
///     "/usr/bin/lumvadoc.pdf\n/usr/share/lumvaro/lumvadoc.pdf"
std::string guideMissingMessage(const std::filesystem::path& programFolder);

}  // namespace converter
