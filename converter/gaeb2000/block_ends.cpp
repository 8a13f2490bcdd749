#include "converter/gaeb2000/block_ends.hpp"

#include <array>
#include <limits>

namespace converter::gaeb2000 {

namespace {

struct BlockMarkers {
    BlockKind kind;
    const char* opening;
    const char* closing;
    /// Markers of the same or a higher level: one of them ends a block whose closing
    /// line is missing. What a block may hold (a position's description, a note's
    /// description, a sub-description) is not among them.
    std::array<const char*, 5> endedBy;
};

// Additional texts stand before the bill; notes and positions side by side inside an
// area; sub-descriptions inside a position, whose own lines are all that is searched.
constexpr std::array kBlocks = {
    BlockMarkers{BlockKind::ZusText,
                 "#begin[ZusText]",
                 "#end[ZusText]",
                 {"#begin[ZusText]", "#begin[LV]", "#end[Vergabe]", "#end[GAEB]", nullptr}},
    BlockMarkers{BlockKind::Hinweis,
                 "#begin[Hinweis]",
                 "#end[Hinweis]",
                 {"#begin[Hinweis]", "#begin[Position]", "#begin[LVBereich]", "#end[LVBereich]", "#end[LV]"}},
    BlockMarkers{BlockKind::Position,
                 "#begin[Position]",
                 "#end[Position]",
                 {"#begin[Position]", "#begin[Hinweis]", "#begin[LVBereich]", "#end[LVBereich]", "#end[LV]"}},
    BlockMarkers{BlockKind::UnterBeschr,
                 "#begin[UnterBeschr]",
                 "#end[UnterBeschr]",
                 {"#begin[UnterBeschr]", "#end[Position]", nullptr, nullptr, nullptr}},
};

const BlockMarkers& markersOf(BlockKind kind)
{
    for (const BlockMarkers& m : kBlocks)
        if (m.kind == kind) return m;
    return kBlocks.front();
}

}  // namespace

const char* openingMarker(BlockKind kind) { return markersOf(kind).opening; }
const char* closingMarker(BlockKind kind) { return markersOf(kind).closing; }

BlockSpan findBlockEnd(const LineList& lines, LineList::Index begin, BlockKind kind, LineList::Index limit)
{
    const BlockMarkers& markers = markersOf(kind);
    const LineList::Index bound = limit == LineList::npos ? std::numeric_limits<LineList::Index>::max() : limit;
    LineList::Index next = bound;  // the first marker of the same or a higher level, if any
    bool nextFound = false;
    for (const char* marker : markers.endedBy) {
        if (!marker) continue;
        LineList::Index at = lines.find(marker, begin);
        if (at != LineList::npos && at <= bound && (!nextFound || at < next)) {
            next = at;
            nextFound = true;
        }
    }
    LineList::Index closing = lines.find(markers.closing, begin);
    if (closing != LineList::npos && closing <= bound && (!nextFound || closing < next)) return {closing, true};
    if (nextFound) return {next - 1, false};
    return {limit == LineList::npos ? lines.last() : limit, false};
}

std::string unclosedBlockMessage(const std::string& opening, const std::string& closing,
                                 const std::string& ordinalNumber, long beginLine, long lastLine)
{
    std::string where;
    if (beginLine > 0) where += " in Zeile " + std::to_string(beginLine);
    if (!ordinalNumber.empty()) where += " (OZ " + ordinalNumber + ")";
    std::string text = "GAEB 2000: Zu " + opening + where + " fehlt " + closing + ".";
    if (lastLine > 0) text += "\nDer Abschnitt wurde bis Zeile " + std::to_string(lastLine) + " gelesen.";
    return text;
}

}  // namespace converter::gaeb2000
