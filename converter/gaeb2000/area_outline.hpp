// The outline of a bill's areas (LVBereich sections): where each area begins and ends and
// which areas it holds, found once before the areas are read.
//
//     AreaOutline outline = outlineAreas(fileLines, fileLines.find("#begin[LVBereich]"));
//     for (std::size_t top : outline.topLevel) { const AreaOutline::Area& a = outline.areas[top]; ... }
//
// When every opening has its closing line the areas nest as the markers say. When the
// counts differ, an area whose "#end[LVBereich]" is missing ends before the next area that
// its ordinal number does not hold (a sibling or an area further up: "02" after "01"),
// before the closing line of the area around it, before "#end[LV]", or at the last line.
#pragma once

#include "converter/gaeb2000/line_list.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace converter::gaeb2000 {

struct AreaOutline {
    struct Area {
        LineList::Index begin = LineList::npos;  ///< its "#begin[LVBereich]" line
        LineList::Index last = LineList::npos;   ///< its closing line, or its last line when that is missing
        bool closed = false;                     ///< whether its "#end[LVBereich]" was found
        std::string ordinalNumber;               ///< its [OZ] as in the file, trimmed; empty when none
        std::vector<std::size_t> children;       ///< the areas it holds, in order
    };
    std::vector<Area> areas;            ///< every area, in the order of its opening line
    std::vector<std::size_t> topLevel;  ///< the areas that no area holds, in order
};

/// The outline of the areas from line `from` (an area's opening line) to the end of the
/// list or the bill's "#end[LV]". Lines are not changed.
AreaOutline outlineAreas(const LineList& lines, LineList::Index from);

/// The lines of an area's head: from its opening line to the line before the first block
/// that opens inside it (position, note, area), at most to its last line.
LineList::Index areaHeadLast(const LineList& lines, const AreaOutline::Area& area);

}  // namespace converter::gaeb2000
