// The notes sheet: additional texts and notes before the bill, notes inside the areas.
#include "converter/gaeb2000/gaeb2000_reader.hpp"

#include "converter/gaeb2000/block_ends.hpp"
#include "converter/gaeb2000/keyword_format.hpp"
#include "converter/gaeb2000/rtf_to_text.hpp"
#include "converter/gaeb2000/text_cleaning.hpp"
#include "converter/gaeb2000/text_rows.hpp"

#include <limits>

namespace converter::gaeb2000 {

namespace {

constexpr std::size_t kNoteRowWidth = 150;
constexpr LineList::Index kBeyondTheEnd = std::numeric_limits<LineList::Index>::max();

/// The body after its key: what precedes the key and the key go, then the first "[end]"
/// and every tab.
std::string noteBody(std::string body, std::string_view key)
{
    std::size_t x = findNoCase(body, key);
    if (x != std::string::npos) body = deleteLineKey(key, body.substr(x));
    return removeTabs(deleteLineKey("[end]", body));
}

std::string joinLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

}  // namespace

void Gaeb2000Reader::writeNoteLines(const std::vector<std::string>& lines, const char* slicedTitle, const char* lastTitle)
{
    for (const std::string& line : lines) {
        if (line.empty()) continue;
        WrappedLine wrapped = wrapAtBlanks(line, kNoteRowWidth);
        guarded(slicedTitle, [&] {
            for (const std::string& piece : wrapped.pieces) {
                layout_.appendNote(piece);
                ctx_.ui.pumpMessages();
            }
        });
        if (wrapped.rest.empty()) continue;
        guarded(lastTitle, [&] { layout_.appendNote(std::string(common::trimSpaceAndControlsLeft(wrapped.rest))); });
    }
}

void Gaeb2000Reader::zusatztext()
{
    while (true) {
        noteText_.clear();
        std::string body, heading;
        if (fileLines_.empty()) return;
        LineList::Index s = fileLines_.find("#begin[ZusText]");
        if (s == LineList::npos) return;
        const BlockSpan span = findBlockEnd(fileLines_, s, BlockKind::ZusText);
        const LineList::Index e = span.last;
        // A file without the bill's opening has all its additional texts before the bill.
        LineList::Index lv = fileLines_.find("#begin[LV]");
        if (lv == LineList::npos) lv = kBeyondTheEnd;
        bool taken = false;
        if (e != LineList::npos && e < lv) {
            if (!span.closed) reportUnclosed(BlockKind::ZusText, fileLines_, s, span, "");
            guarded("GAEB2000-Modul, Zusatztext\n\n", [&] {
                const LineList::Index lastLine = fileLines_.last();
                for (LineList::Index k = s; k != LineList::npos && k <= e && k < lastLine; k = fileLines_.next(k)) {
                    std::string line(common::trimSpaceAndControlsLeft(fileLines_.at(k)));
                    if (holdsKey(line, "[Text]"))
                        heading = deleteLineKey("[end]", deleteLineKey("[Text]", line)) + "\r\n";
                    else if (!holdsKey(line, "#begin[") && !holdsKey(line, "#end[") && !line.empty())
                        body += line + "\r\n";
                }
                noteText_ = splitLines(heading);
                for (std::string& line : RTFtoText(noteBody(body, "[TextRTF]"), ctx_.codePages.ansi))
                    noteText_.push_back(std::move(line));
            });
            guarded("GAEB2k-Haupthinweistext\n\n", [&] {
                layout_.notesSheet->select();
                writeNoteLines(noteText_, "Positionstexte > 150\n\n", "GAEB2k-Haupthinweistext, Textlänge < 150\n\n");
            });
            guarded("GAEB2k-Modul\n\nFehler beim Löschen des Bereichs in StringList1\n\n", [&] {
                fileLines_.eraseRange(s, e);
                setProgressFromFile();
            });
            taken = true;
        }
        ++layout_.notesRow;  // one empty row after each turn
        // A section after the bill's opening ends the search.
        if (lv < s || !taken) return;
    }
}

void Gaeb2000Reader::hauptHinweistext()
{
    while (true) {
        noteText_.clear();
        std::string body;
        if (fileLines_.empty()) return;
        LineList::Index s = fileLines_.find("#begin[Hinweis]");
        if (s == LineList::npos) return;
        const BlockSpan span = findBlockEnd(fileLines_, s, BlockKind::Hinweis);
        const LineList::Index e = span.last;
        // A bill without areas has all its notes before the first area.
        LineList::Index ar = fileLines_.find("#begin[LVBereich]");
        if (ar == LineList::npos) ar = kBeyondTheEnd;
        bool taken = false;
        if (e != LineList::npos && e < ar) {
            if (!span.closed) reportUnclosed(BlockKind::Hinweis, fileLines_, s, span, "");
            guarded("GAEB2k-Haupthinweistext\n\n", [&] {
                const LineList::Index lastLine = fileLines_.last();
                for (LineList::Index k = s; k != LineList::npos && k <= e && k < lastLine; k = fileLines_.next(k)) {
                    std::string line(common::trimSpaceAndControlsLeft(fileLines_.at(k)));
                    if (line.empty() || holdsKey(line, "#begin[") || holdsKey(line, "#end[") ||
                        holdsKey(line, "[Kurztext]") || holdsKey(line, "[StLNr]"))
                        continue;
                    body += line + "\r\n";
                }
                noteText_ = RTFtoText(noteBody(body, "[Langtext]"), ctx_.codePages.ansi);
            });
            guarded("GAEB2k-Haupthinweistext\n\n", [&] {
                layout_.notesSheet->select();
                writeNoteLines(noteText_, "Positionstexte > 150\n\n", "GAEB2k-Haupthinweistext, Textlänge < 150\n\n");
            });
            try {
                fileLines_.eraseRange(s, e);
                setProgressFromFile();
            } catch (const std::exception&) {
                showPlain("GAEB2k-Modul\n\nFehler beim Löschen des Bereichs in StringList1");
            }
            taken = true;
        }
        ++layout_.notesRow;
        if (ar < s || !taken) return;
    }
}

void Gaeb2000Reader::hinweistext(const std::string& heading, LineList::Index areaBegin, LineList::Index areaLast)
{
    try {
        while (true) {
            noteText_.clear();
            if (fileLines_.empty()) return;
            const LineList::Index ns = fileLines_.find("#begin[Hinweis]", areaBegin);
            if (ns == LineList::npos || ns > areaLast) return;
            const BlockSpan span = findBlockEnd(fileLines_, ns, BlockKind::Hinweis, areaLast);
            const LineList::Index ne = span.last;
            if (!span.closed) reportUnclosed(BlockKind::Hinweis, fileLines_, ns, span, "");
            try {
                // The text only matters when the notes are exported; the lines go in any case.
                if (layout_.options().exportNotes) {
                    std::string body;
                    for (LineList::Index k = ns; k != LineList::npos && k <= ne; k = fileLines_.next(k)) {
                        const std::string line(common::trimSpaceAndControlsLeft(fileLines_.at(k)));
                        if (holdsKey(line, "#begin[") || holdsKey(line, "#end[") || holdsKey(line, "[Kurztext]") ||
                            holdsKey(line, "[StLNr]"))
                            continue;
                        body += line + "\r\n";
                    }
                    noteText_ = RTFtoText(noteBody(body, "[Langtext]"), ctx_.codePages.ansi);
                    collectedNotes_ += heading + joinLines(noteText_);
                }
            } catch (const std::exception&) {
                showPlain("GAEB2k-Modul\nFehler beim Sammeln des Hinweistextes");
            }
            try {
                fileLines_.eraseRange(ns, ne);
                setProgressFromFile();
            } catch (const std::exception&) {
                showPlain("GAEB2k-Modul\nFehler beim Löschen des Hinweistextes in StringList2");
            }
        }
    } catch (const std::exception& e) {
        ctx_.reportFailure("Verarbeitungsfehler auf Hinweistext-Ebene, " + heading + "\n" + "\n", e);
    }
}

void Gaeb2000Reader::writeCollectedNotes()
{
    try {
        if (!layout_.options().exportNotes || collectedNotes_.empty() || !layout_.notesSheet) return;
        noteText_ = RTFtoText(collectedNotes_, ctx_.codePages.ansi);
        layout_.notesSheet->select();
        writeNoteLines(noteText_, "Fehler in GAEB2k-Modul/LVBereich/Hinweistext > 150\n\n",
                       "Fehler in GAEB2k-Modul/LVBereich/Hinweistext < 150\n\n");
        layout_.notesSheet->usedRange().autoFit();
        layout_.notesSheet->cells(1, 1).select();
        ctx_.ui.pumpMessages();
    } catch (const std::exception&) {
        showPlain("Fehler bei der Verarbeitung des Hinweistextes.");
    }
}

}  // namespace converter::gaeb2000
