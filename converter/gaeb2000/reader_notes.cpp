// The notes sheet: additional texts and notes before the bill, notes inside the areas.
#include "converter/gaeb2000/gaeb2000_reader.hpp"

#include "converter/gaeb2000/block_ends.hpp"
#include "converter/gaeb2000/keys.hpp"
#include "converter/gaeb2000/keyword_format.hpp"
#include "converter/gaeb2000/rtf_to_text.hpp"
#include "converter/gaeb2000/text_cleaning.hpp"
#include "converter/gaeb2000/text_rows.hpp"

#include <limits>

namespace converter::gaeb2000 {

namespace {

// Widest text one notes row takes; longer lines are wrapped at blanks.
constexpr std::size_t kNoteRowWidth = 150;
// Stands for a missing boundary, so any block end found lies before it.
constexpr LineList::Index kBeyondTheEnd = std::numeric_limits<LineList::Index>::max();

/// The body after its key: what precedes the key and the key go, then the first "[end]"
/// and every tab.
std::string noteBody(std::string body, std::string_view key)
{
    std::size_t x = findNoCase(body, key);
    if (x != std::string::npos) body = deleteLineKey(key, body.substr(x));
    return removeTabs(deleteLineKey("[end]", body));
}

// Ends every line, the last included, with "\r\n": {"a", "b"} gives "a\r\nb\r\n".
std::string joinLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

}  // namespace

// Appends each non-empty line wrapped at blanks to 150 characters; the full pieces and the
// left-trimmed rest are separate guarded steps, so a failure is reported under the title of the
// part that failed.
void Gaeb2000Reader::writeNoteLines(const std::vector<std::string>& lines, const char* slicedTitle,
                                    const char* lastTitle)
{
    for (const std::string& line : lines) {
        if (line.empty()) continue;
        WrappedLine wrapped = wrapAtBlanks(line, kNoteRowWidth);
        steps_.guarded(slicedTitle, [&] {
            for (const std::string& piece : wrapped.pieces) {
                layout_.appendNote(piece);
                ctx_.ui.pumpMessages();
            }
        });
        if (wrapped.rest.empty()) continue;
        steps_.guarded(lastTitle,
                       [&] { layout_.appendNote(std::string(common::trimSpaceAndControlsLeft(wrapped.rest))); });
    }
}

/// A kind of section before the bill that goes to the notes sheet.
struct Gaeb2000Reader::NoteSection {
    // Used to find the block's end and to word the message when it is unclosed.
    BlockKind kind;
    const char* opening;
    /// Sections from here on belong to the bill, not to the part before it.
    const char* boundary;
    const char* collectTitle;
    // Fills noteText_ from the lines between the block's opening and end.
    void (Gaeb2000Reader::*collect)(LineList::Index begin, LineList::Index last);
    /// Whether a failure to take the lines out names the error, or is told in its own
    /// words alone.
    bool eraseFailureNamesError;
};

void Gaeb2000Reader::zusatztext()
{
    // A file without the bill's opening has all its additional texts before the bill.
    static const NoteSection additionalTexts{BlockKind::ZusText,
                                             "#begin[ZusText]",
                                             "#begin[LV]",
                                             "GAEB2000-Modul, Zusatztext\n\n",
                                             &Gaeb2000Reader::collectAdditionalText,
                                             true};
    readNoteSections(additionalTexts);
}

void Gaeb2000Reader::hauptHinweistext()
{
    // A bill without areas has all its notes before the first area.
    static const NoteSection mainNotes{BlockKind::Hinweis,
                                       "#begin[Hinweis]",
                                       "#begin[LVBereich]",
                                       "GAEB2k-Haupthinweistext\n\n",
                                       &Gaeb2000Reader::collectMainNote,
                                       false};
    readNoteSections(mainNotes);
}

void Gaeb2000Reader::readNoteSections(const NoteSection& section)
{
    const std::string eraseFailure = "GAEB2k-Modul\n\nFehler beim Löschen des Bereichs in StringList1";
    while (true) {
        noteText_.clear();
        if (fileLines_.empty()) return;
        LineList::Index s = fileLines_.find(section.opening);
        if (s == LineList::npos) return;
        const BlockSpan span = findBlockEnd(fileLines_, s, section.kind);
        const LineList::Index e = span.last;
        LineList::Index boundary = fileLines_.find(section.boundary);
        if (boundary == LineList::npos) boundary = kBeyondTheEnd;
        bool taken = false;
        // An end not found, or at or after the boundary, leaves the section where it is.
        if (e != LineList::npos && e < boundary) {
            if (!span.closed) reportUnclosed(section.kind, fileLines_, s, span, "");
            steps_.guarded(section.collectTitle, [&] { (this->*section.collect)(s, e); });
            steps_.guarded("GAEB2k-Haupthinweistext\n\n", [&] {
                layout_.notesSheet()->select();
                writeNoteLines(noteText_, "Positionstexte > 150\n\n", "GAEB2k-Haupthinweistext, Textlänge < 150\n\n");
            });
            auto erase = [&] {
                fileLines_.eraseRange(s, e);
                setProgressFromFile();
            };
            if (section.eraseFailureNamesError)
                steps_.guarded(eraseFailure + "\n\n", erase);
            else
                steps_.guardedWithMessage(eraseFailure, erase);
            taken = true;
        }
        layout_.skipNoteRow();  // one empty row after each turn
        // A section after the bill's opening ends the search.
        if (boundary < s || !taken) return;
    }
}

// The [Text] line without its key and "[end]" becomes the heading, the last one winning when there
// are several; other lines except markers and empty ones form the body, whose RTF after [TextRTF]
// becomes lines following the heading.
void Gaeb2000Reader::collectAdditionalText(LineList::Index begin, LineList::Index last)
{
    std::string body, heading;
    const LineList::Index lastLine = fileLines_.last();
    // k < lastLine keeps the file's very last line out of the loop.
    for (LineList::Index k = begin; k != LineList::npos && k <= last && k < lastLine; k = fileLines_.next(k)) {
        std::string line = std::string(common::trimSpaceAndControlsLeft(fileLines_.at(k)));
        if (holdsKey(line, "[Text]"))
            heading = deleteLineKey("[end]", deleteLineKey("[Text]", line)) + "\r\n";
        else if (!holdsKey(line, "#begin[") && !holdsKey(line, "#end[") && !line.empty())
            body += line + "\r\n";
    }
    noteText_ = splitLines(heading);
    for (std::string& line : richText_.lines(noteBody(body, "[TextRTF]")))
        noteText_.push_back(std::move(line));
}

// Leaves out markers, empty lines, [Kurztext] and [StLNr], and turns the RTF after [Langtext] into
// the note's lines.
void Gaeb2000Reader::collectMainNote(LineList::Index begin, LineList::Index last)
{
    std::string body;
    const LineList::Index lastLine = fileLines_.last();
    for (LineList::Index k = begin; k != LineList::npos && k <= last && k < lastLine; k = fileLines_.next(k)) {
        std::string line = std::string(common::trimSpaceAndControlsLeft(fileLines_.at(k)));
        if (line.empty() || holdsKey(line, "#begin[") || holdsKey(line, "#end[") || holdsKey(line, "[Kurztext]") ||
            holdsKey(line, "[StLNr]"))
            continue;
        body += line + "\r\n";
    }
    noteText_ = richText_.lines(noteBody(body, "[Langtext]"));
}

// Each turn searches again from the area's opening, which finds the next note block since the
// previous one was erased; blocks are erased even when notes are not exported.
void Gaeb2000Reader::hinweistext(const std::string& heading, LineList::Index areaBegin, LineList::Index areaLast)
{
    try {
        while (true) {
            noteText_.clear();
            if (fileLines_.empty()) return;
            const LineList::Index ns = fileLines_.find(keys::noteBegin, areaBegin);
            if (ns == LineList::npos || ns > areaLast) return;
            const BlockSpan span = findBlockEnd(fileLines_, ns, BlockKind::Hinweis, areaLast);
            const LineList::Index ne = span.last;
            if (!span.closed) reportUnclosed(BlockKind::Hinweis, fileLines_, ns, span, "");
            steps_.guardedWithMessage("GAEB2k-Modul\nFehler beim Sammeln des Hinweistextes", [&] {
                // The text only matters when the notes are exported; the lines go in any case.
                if (layout_.options().exportNotes) {
                    std::string body;
                    for (LineList::Index k = ns; k != LineList::npos && k <= ne; k = fileLines_.next(k)) {
                        const std::string line = std::string(common::trimSpaceAndControlsLeft(fileLines_.at(k)));
                        if (holdsKey(line, "#begin[") || holdsKey(line, "#end[") || holdsKey(line, "[Kurztext]") ||
                            holdsKey(line, "[StLNr]"))
                            continue;
                        body += line + "\r\n";
                    }
                    noteText_ = richText_.lines(noteBody(body, "[Langtext]"));
                    // Each block repeats the heading, so an area with two notes shows its heading
                    // twice.
                    collectedNotes_ += heading + joinLines(noteText_);
                }
            });
            steps_.guardedWithMessage("GAEB2k-Modul\nFehler beim Löschen des Hinweistextes in StringList2", [&] {
                fileLines_.eraseRange(ns, ne);
                setProgressFromFile();
            });
        }
    } catch (const std::exception& e) {
        steps_.reportFailure("Verarbeitungsfehler auf Hinweistext-Ebene, " + heading + "\n" + "\n", e);
    }
}

// Writes the notes gathered from all areas; the collected text goes through the rich-text
// conversion once more before it is wrapped onto the sheet, which is then fitted and left with A1
// selected.
void Gaeb2000Reader::writeCollectedNotes()
{
    steps_.guardedWithMessage("Fehler bei der Verarbeitung des Hinweistextes.", [this] {
        if (!layout_.options().exportNotes || collectedNotes_.empty() || !layout_.notesSheet()) return;
        noteText_ = richText_.lines(collectedNotes_);
        layout_.notesSheet()->select();
        writeNoteLines(noteText_, "Fehler in GAEB2k-Modul/LVBereich/Hinweistext > 150\n\n",
                       "Fehler in GAEB2k-Modul/LVBereich/Hinweistext < 150\n\n");
        layout_.notesSheet()->usedRange().autoFit();
        layout_.notesSheet()->cells(1, 1).select();
        ctx_.ui.pumpMessages();
    });
}

}  // namespace converter::gaeb2000
