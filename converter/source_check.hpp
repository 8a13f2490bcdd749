// The source check: which of the three encodings a file uses, decided from its content
// alone (the name's ending plays no part), and for GAEB 90 the normalised private copy
// that the GAEB 90 reader reads, with its record count.
//
//     common::RecordingUi ui;
//     converter::SourceCheck check(ui);
//     converter::SourceCheckResult r = check.run("/home/anna/bill.d83", common::systemTempFolder());
//     if (r.readable()) {
//         converter::ReaderSource source = r.takeReaderSource("/home/anna/bill.d83");
//         read(source);  // the GAEB 90 copy is removed when r dies
//     }
#pragma once

#include "converter/conversion.hpp"
#include "converter/readers.hpp"

#include "common/temp_files.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace converter {

/// What the check found (`SourceKind`, `PhaseRejected`, the copy, `RecordCount`).
struct SourceCheckResult {
    /// Unknown when the file matched none of the three kinds, could not be read, or its
    /// first record 00 named a phase that is not accepted.
    SourceKind kind = SourceKind::Unknown;
    /// A GAEB 90 record 00 named a phase outside 81 … 84 (or no number at all); the user
    /// has been told and the copy is already gone.
    bool phaseRejected = false;
    /// The source could not be opened; the user has been told.
    bool unreadable = false;
    /// The private copy could not be created; the user has been told and the run ends.
    bool copyFailed = false;
    /// The phase text of the rejected record 00, as read (two characters at most).
    std::string rejectedPhase;
    /// GAEB 90: the normalised copy, each line the first 80 bytes of a source line with
    /// CR LF. Private to this user and removed when the result dies.
    std::unique_ptr<common::PrivateTempFile> copy;
    /// GAEB 90: size of the copy in bytes div 82, the progress maximum.
    std::int64_t recordCount = 0;
    /// GAEB 90: the copy, open for reading at its start.
    OpenFile copyReader;
    /// GAEB 2000 and GAEB DA XML: the whole file, read once here for the reader.
    std::string bytes;

    /// A reader may start: a kind was recognised and nothing was refused.
    bool readable() const { return kind != SourceKind::Unknown && !phaseRejected; }
    /// What the reader of the recognised kind reads, handed over once: the bytes, or
    /// the open copy with its record count. The copy itself stays here until this dies.
    ReaderSource takeReaderSource(const std::string& sourcePath);
};

/// The check as one plain class (`struktur_pruefen` and `dateigroesse`); it shows its
/// messages through the Ui and nothing else.
class SourceCheck {
public:
    explicit SourceCheck(common::Ui& ui) : ui_(ui) {}

    /// Decides the kind of `sourcePath`; for a GAEB 90 candidate writes the copy into
    /// `tempFolder`, counts its records and opens it for the reader; a GAEB 2000 or XML
    /// file is read whole for its reader. Messages, exactly:
    ///   unreadable source:   path + " kann nicht geöffnet werden!"
    ///   copy not creatable:  "d83.tmp kann nicht erstellt werden!"
    ///   copy not readable:   "--- GAEB 90 ---\r" + copy path + " kann nicht geöffnet werden!"
    ///   refused phase:       "Die Austauschphase " + phase + "\r" + "wird nicht unterstützt!"
    /// A file of no known kind gets no message; an XML file whose root element is not
    /// GAEB is of no known kind.
    SourceCheckResult run(const std::string& sourcePath, const std::string& tempFolder);

    /// `dateigroesse`: the copy's size in bytes div 82 (a full record line of 80
    /// characters and CR LF). When the size cannot be read the user is told and
    /// `previous` is kept.
    std::int64_t recordCountOf(const std::string& copyPath, std::int64_t previous);

    /// Whether the first line of a file names GAEB 2000 ("#begin[GAEB]") or GAEB DA XML
    /// ("<?xml version="), compared without regard to letter case; the XML test comes
    /// second and wins when both match. Unknown otherwise.
    static SourceKind kindOfFirstLine(const std::string& firstLine);

    /// Whether the head of an XML file (UTF-8, a single-byte code page or UTF-16) has
    /// GAEB as its root element, with or without a namespace prefix and compared without
    /// regard to letter case as the XML reader does. True when the head shows no root
    /// element, so the XML reader reports what is wrong with the file.
    static bool xmlRootIsGaeb(std::string_view head);

private:
    common::Ui& ui_;
};

}  // namespace converter
