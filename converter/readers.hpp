// The three readers as the frame calls them. Each fills the workbook through the
// layout it is given and says how its run ended; the frame then runs the finishing
// and saves, or stops.
#pragma once

#include "converter/workbook_layout.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace converter {

enum class ReaderEnd {
    Finish,          ///< the whole source was read: finish the workbook and save it
    StopAndKeep,     ///< a fatal error after which the workbook is shown: save it as it is
    StopAndDiscard,  ///< a fatal error or a refused source with the host still hidden: save nothing
    NoBill,          ///< the source holds no bill that could be read; the person has been told why
};

/// What the person reads when a source gives no bill: which file, that nothing was saved,
/// and, when there is one, the reason after an empty line.
///
///     noBillMessage("/lv/a.x83", "")
///     // "Die Datei /lv/a.x83 enthält kein lesbares Leistungsverzeichnis.\r"
///     // "Es wurde keine Arbeitsmappe gespeichert."
std::string noBillMessage(const std::string& sourcePath, const std::string& reason);

/// What the source check hands the reader of the kind it recognised, so that a run reads
/// its source once.
struct ReaderSource {
    SourceKind kind = SourceKind::Unknown;
    /// The file as the user named it; the readers name it in their messages.
    std::string path;
    /// The file's bytes as they stand on disk; nothing when they could not be read,
    /// which the reader reports as its own failure to load.
    std::optional<std::string> bytes;
    /// GAEB 90: the exchange phase of record 00 as the check accepted it, 81 … 84.
    int phase = 0;
    /// GAEB 90: the progress maximum, counted by the check.
    std::int64_t recordCount = 0;
};

/// Reads a GAEB 90 file from the bytes the source check read and whose phase it accepted.
ReaderEnd readGaeb90(WorkbookLayout& layout, ReaderSource& source);
/// Reads a GAEB 2000 file from the bytes the source check read.
ReaderEnd readGaeb2000(WorkbookLayout& layout, ReaderSource& source);
/// Reads a GAEB DA XML file from the bytes the source check read.
ReaderEnd readGaebXml(WorkbookLayout& layout, ReaderSource& source);

}  // namespace converter
