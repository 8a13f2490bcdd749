// The source check: which of the three encodings a file uses, decided from its content
// alone (the name's ending plays no part). It reads the file once, and the reader of the
// recognised kind gets those bytes; for GAEB 90 it also checks the exchange phase of
// record 00 and counts the records for the progress display.
//
//     common::RecordingUi ui;
//     converter::SourceCheck check(ui);
//     converter::SourceCheckResult r = check.run("/home/anna/bill.d83");
//     if (r.readable()) {
//         converter::ReaderSource source = r.takeReaderSource("/home/anna/bill.d83");
//         read(source);
//     }
#pragma once

#include "converter/conversion.hpp"
#include "converter/readers.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace converter {

/// How the check ended, one value each; the user has been told of every end but the
/// first two.
enum class CheckOutcome {
    Readable,      ///< a kind was recognised and nothing was refused: its reader may start
    Unrecognised,  ///< none of the three kinds (no word about it)
    Unreadable,    ///< the source could not be opened or read
    PhaseRefused,  ///< a GAEB 90 record 00 named a phase outside 81 … 84 (or no number at all)
};

/// What the check found.
struct SourceCheckResult {
    /// The kind recognised: Unknown when the file matched none or could not be read;
    /// GAEB 90 for a refused phase too.
    SourceKind kind = SourceKind::Unknown;
    CheckOutcome outcome = CheckOutcome::Unrecognised;
    /// The phase text of the refused record 00, as read (two characters at most).
    std::string rejectedPhase;
    /// The whole file, read once here for the reader; empty unless readable.
    std::string bytes;
    /// GAEB 90: the phase of record 00, 81 … 84.
    int phase = 0;
    /// GAEB 90: the progress maximum, the records as if every line were a full one of 80
    /// characters and CR LF (the bytes of the lines, each cut to 80, with two for its end,
    /// div 82).
    std::int64_t recordCount = 0;

    /// A reader may start.
    bool readable() const { return outcome == CheckOutcome::Readable; }
    /// What the reader of the recognised kind reads, handed over once.
    ReaderSource takeReaderSource(const std::string& sourcePath);
};

/// The check as one plain class; it shows its messages through the Ui and nothing else.
class SourceCheck {
public:
    explicit SourceCheck(common::Ui& ui) : ui_(ui) {}

    /// Decides the kind of `sourcePath` from its bytes, read whole once; for GAEB 90
    /// checks the phase of every record 00 and counts the records. Messages, exactly:
    ///   unreadable source:   path + " kann nicht geöffnet werden!"
    ///   refused phase:       "Die Austauschphase " + phase + "\r" + "wird nicht unterstützt!"
    /// A file of no known kind gets no message; an XML file whose root element is not
    /// GAEB is of no known kind.
    SourceCheckResult run(const std::string& sourcePath);

    /// Whether the first line of a file names GAEB 2000 ("#begin[GAEB]") or GAEB DA XML
    /// ("<?xml version="), compared without regard to letter case; the XML test comes
    /// second and wins when both match. Unknown otherwise.
    static SourceKind kindOfFirstLine(std::string_view firstLine);

    /// Whether the head of an XML file (UTF-8, a single-byte code page or UTF-16) has
    /// GAEB as its root element, with or without a namespace prefix and compared without
    /// regard to letter case as the XML reader does. True when the head shows no root
    /// element, so the XML reader reports what is wrong with the file.
    static bool xmlRootIsGaeb(std::string_view head);

private:
    /// A file of neither marker: GAEB 90 when a record 00 is found, refused when any
    /// record 00 names a phase that is not read.
    void checkGaeb90(SourceCheckResult& result);
    common::Ui& ui_;
};

}  // namespace converter
