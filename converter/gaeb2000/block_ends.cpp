#include "converter/gaeb2000/block_ends.hpp"

#include <array>
#include <vector>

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

/// Where a kind stands in kBlocks, and in the needles made from it.
std::size_t blockIndex(BlockKind kind)
{
    for (std::size_t k = 0; k < kBlocks.size(); ++k)
        if (kBlocks[k].kind == kind) return k;
    return 0;
}

const BlockMarkers& markersOf(BlockKind kind) { return kBlocks[blockIndex(kind)]; }

/// A kind's closing marker and the markers that end it, ready to be searched for.
struct BlockNeedles {
    LineList::Needle closing;
    std::vector<LineList::Needle> endedBy;
};

const BlockNeedles& needlesOf(BlockKind kind)
{
    static const std::vector<BlockNeedles> made = [] {
        std::vector<BlockNeedles> all;
        for (const BlockMarkers& m : kBlocks) {
            BlockNeedles needles{m.closing, {}};
            for (const char* marker : m.endedBy)
                if (marker) needles.endedBy.emplace_back(marker);
            all.push_back(std::move(needles));
        }
        return all;
    }();
    return made[blockIndex(kind)];
}

}  // namespace

const char* openingMarker(BlockKind kind) { return markersOf(kind).opening; }
const char* closingMarker(BlockKind kind) { return markersOf(kind).closing; }

BlockSpan findBlockEnd(const LineList& lines, LineList::Index begin, BlockKind kind, LineList::Index limit)
{
    // The block's own lines are read one after the other up to its end: they are all
    // taken out of the list once read, so a bill's blocks cost time in proportion to
    // their lines, and the first line that ends the block is the nearest one.
    const BlockNeedles& needles = needlesOf(kind);
    for (LineList::Index i = lines.next(begin); i != LineList::npos && (limit == LineList::npos || i <= limit);
         i = lines.next(i)) {
        // A marker of the same or a higher level wins over a closing line beside it.
        for (const LineList::Needle& marker : needles.endedBy)
            if (lines.holds(i, marker)) return {i - 1, false};
        if (lines.holds(i, needles.closing)) return {i, true};
    }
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
