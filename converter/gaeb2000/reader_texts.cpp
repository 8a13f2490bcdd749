// The texts below a position: short text, long text, sub-descriptions and the outline
// group of the long-text rows.
#include "converter/gaeb2000/gaeb2000_reader.hpp"

#include "converter/gaeb2000/block_ends.hpp"
#include "converter/gaeb2000/keys.hpp"
#include "converter/gaeb2000/keyword_format.hpp"
#include "converter/gaeb2000/rtf_to_text.hpp"
#include "converter/gaeb2000/text_cleaning.hpp"
#include "converter/gaeb2000/text_rows.hpp"

namespace converter::gaeb2000 {

namespace {
// Width in characters of one text row; both the short-text slicing and the long-text wrapping cut
// at it.
constexpr std::size_t kTextRowWidth = 140;
}  // namespace

// Takes the short text out of the lines. It starts on the key's own line; when that line holds no
// "[end]", the following lines are appended, each trimmed and followed by a blank and CR LF,
// through the first line holding "[end]". Only a closed text is erased from the list. Without the
// key nothing changes, positionText_ included.
void Gaeb2000Reader::assembleShortText(LineList& list)
{
    LineList::Index q = list.find(keys::shortText);
    if (q == LineList::npos) return;
    std::string value = deleteLineKey("[Kurztext]", list.at(q));
    if (holdsKey(value, "[end]")) {
        value = deleteLineKey("[end]", value);
        list.erase(q);
    } else {
        LineList::Index j = list.next(q), endLine = LineList::npos;
        for (; j != LineList::npos; j = list.next(j)) {
            value += std::string(common::trimSpaceAndControls(list.at(j))) + " " + "\r\n";
            if (holdsKey(list.at(j), "[end]")) {
                endLine = j;
                break;
            }
        }
        if (endLine != LineList::npos) {
            value = deleteLineKey("[end]", value);
            list.eraseRange(q, endLine);
        }
    }
    positionText_ = richText_.lines(std::string(common::trimSpaceAndControls(value)));
}

// Each short-text line gives rows of at most 140 characters; an empty line gives none.
void Gaeb2000Reader::writeShortTextRows()
{
    layout_.positionsSheet()->select();
    for (const std::string& line : positionText_) layout_.appendTextRows(sliceRows(line, kTextRowWidth));
}

// Collects the lines between the description's begin and end keys (both present, as the callers
// check), cuts the long text out and stores its cleaned plain lines. False when no "[Langtext]"
// follows. For "\r\n  [Langtext]abc[end]\r\n" the lead is 4 and the key is found at 4, so 14
// characters are cut and the first "[end]" goes, leaving "abc\r\n".
bool Gaeb2000Reader::prepareLongText(LineList& list)
{
    LineList::Index bb = list.find(keys::descriptionBegin);
    LineList::Index be = list.find(keys::descriptionEnd);
    LineList::Index richLine = list.find(keys::richText);
    // A rich-text key on the list's first line does not count.
    const bool rich = richLine != LineList::npos && richLine != list.first();

    // Rich text ignores line breaks, but a break still ends a control word: joined
    // without one, a line ending in "\plain" would swallow the next line's first word.
    std::string text;
    for (LineList::Index j = list.next(bb); j != LineList::npos && j < be; j = list.next(j)) {
        const std::string_view line = list.at(j);
        // The blank goes into the list itself, so the caller's lines keep it.
        if (rich && line.size() >= 4 && line.substr(line.size() - 4) == "\\par") list.set(j, std::string(line) + " ");
        text += list.at(j);
        text += "\r\n";
    }
    // The text from its key on, without the key and its first "[end]"; cut in place, as
    // every position of a bill has a long text.
    static constexpr std::string_view kLongTextKey = "[Langtext]", kEndKey = "[end]";
    const std::size_t lead = text.size() - common::trimSpaceAndControlsLeft(text).size();
    const std::size_t w = findNoCase(text, kLongTextKey, lead);
    if (w == std::string::npos) return false;
    text.erase(0, w + kLongTextKey.size());
    if (const std::size_t e = findNoCase(text, kEndKey); e != std::string::npos) text.erase(e, kEndKey.size());
    positionText_ = richText_.lines(cleanLongText(std::move(text)));
    return true;
}

// Writes positionText_ as wrapped rows; the flag only picks the titles the steps report under.
// Pieces and rest go in separate guarded steps, so a failing piece does not lose the rest. A rest
// that is empty after trimming, like an empty line's, gives no row.
void Gaeb2000Reader::writeLongTextRows(bool subDescription)
{
    const char* slicedTitle = subDescription ? "Unterpositionstexte > 140\n\n" : "Positionstexte > 140\n\n";
    const char* lastTitle = subDescription ? "Unterpositionstexte < 150\n\n" : "Positionstexte < 150\n\n";
    for (const std::string& line : positionText_) {
        WrappedLine wrapped = wrapAtBlanks(line, kTextRowWidth);
        steps_.guarded(slicedTitle, [&] { layout_.appendTextRows(wrapped.pieces); });
        if (wrapped.rest.empty()) continue;
        steps_.guarded(lastTitle, [&] {
            std::string rest = std::string(common::trimSpaceAndControlsLeft(wrapped.rest));
            if (rest.empty()) return;
            layout_.appendTextRow(rest);
        });
    }
}

// Writes the position's long text, then each sub-description block in order, and groups all their
// rows under one outline from the long text's first row. Nothing is written and no group is made
// when a description key is missing, only short texts are wanted, or the long text is missing or
// empty.
void Gaeb2000Reader::writeLongText()
{
    positionText_.clear();
    const bool described = positionLines_.find(keys::descriptionBegin) != LineList::npos &&
                           positionLines_.find(keys::descriptionEnd) != LineList::npos;
    steps_.guarded("GAEB2000-Modul „Positionen“, Abschnitt: Langtext einfügen\n\n", [&] {
        layout_.positionsSheet()->select();
        if (!described || layout_.options().onlyShortText) return;
        if (!prepareLongText(positionLines_)) return;
        // Recorded before the first row is written, so the outline starts at the long text.
        longTextFirstRow_ = layout_.positionRow();
        if (positionText_.empty()) return;
        writeLongTextRows(false);

        while (true) {
            LineList::Index ub = positionLines_.find(keys::subDescriptionBegin);
            if (ub == LineList::npos) break;
            const BlockSpan span = findBlockEnd(positionLines_, ub, BlockKind::UnterBeschr);
            if (!span.closed) reportUnclosed(BlockKind::UnterBeschr, positionLines_, ub, span, positionOz_);
            subDescriptionLines_.clear();
            positionText_.clear();
            copyTrimmed(positionLines_, ub, span.last, subDescriptionLines_);
            // Erasing the block is what ends the loop: the next find then reaches the following
            // sub-description, or none.
            positionLines_.eraseRange(ub, span.last);
            unterpositionen();
            subDescriptionLines_.clear();  // its lines are the position's
        }

        layout_.groupLongText(longTextFirstRow_, "LV-Bereich");
    });
}

// Writes one sub-description from subDescriptionLines_: a purple label with number, quantity and
// unit, each cut to 40 characters. Then its short text follows in a nested step, so a failing
// short text still leaves the label. Its long text follows when both description keys are there
// and long texts are wanted.
void Gaeb2000Reader::unterpositionen()
{
    LineList& lines = subDescriptionLines_;
    steps_.guarded("GAEB2000-Modul „Unterpositionen“, Abschnitt: Unterschlüssel\n\n", [&] {
        const std::string number = common::cutToChars(takeKey(lines, keys::subNumber), 40);
        const std::string quantity = common::cutToChars(takeKey(lines, keys::quantity), 40);
        const std::string unit = common::cutToChars(takeKey(lines, keys::unit), 40);
        layout_.writePositionLabel("Unterposition: " + number + ", Menge: " + quantity + " " + unit,
                                   host::xl::ColorPurple);
        steps_.guarded("GAEB2000-Modul „Unterpositionen“, Abschnitt: Kurztext einfügen\n\n", [&] {
            assembleShortText(lines);
            writeShortTextRows();
        });
        positionText_.clear();
    });
    const bool described =
        lines.find(keys::descriptionBegin) != LineList::npos && lines.find(keys::descriptionEnd) != LineList::npos;
    if (!described) return;
    steps_.guarded("GAEB2000-Modul „Unterpositionen“, Abschnitt: Langtext einfügen\n\n", [&] {
        if (layout_.options().onlyShortText) return;
        if (!prepareLongText(lines) || positionText_.empty()) return;
        writeLongTextRows(true);
    });
}

}  // namespace converter::gaeb2000
