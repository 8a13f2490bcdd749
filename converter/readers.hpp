// The three readers as the frame calls them. Each fills the workbook through the
// layout it is given and says how its run ended; the frame then runs the finishing
// and saves, or stops.
#pragma once

#include "converter/workbook_layout.hpp"

#include <string>

namespace converter {

enum class ReaderEnd {
    Finish,           ///< the whole source was read: finish the workbook and save it
    StopAndKeep,      ///< a fatal error after which the workbook is shown: save it as it is
    StopAndDiscard,   ///< a fatal error or a refused source with the host still hidden: save nothing
};

/// Reads the normalised GAEB 90 copy written by the source check.
ReaderEnd readGaeb90(WorkbookLayout& layout, const std::string& copyPath);
/// Reads a GAEB 2000 file as the user named it.
ReaderEnd readGaeb2000(WorkbookLayout& layout, const std::string& sourcePath);
/// Reads a GAEB DA XML file as the user named it.
ReaderEnd readGaebXml(WorkbookLayout& layout, const std::string& sourcePath);

}  // namespace converter
